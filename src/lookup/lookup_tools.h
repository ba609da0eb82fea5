#pragma once
// What the commands use of the controller's: the services, the in-run cache and the form
// pages prepared ahead of a search.

#include "lookup/lru_cache.h"
#include "lookup/prepared_form.h"
#include "lookup/search_result.h"
#include "pages/lemma_page.h"
#include "services/declension_service.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QString>

#include <functional>

namespace velmora::lookup {

struct LookupTools {
    static constexpr std::size_t cache_capacity = 200;

    const services::ServiceConfig &config;
    services::HttpClient &client;
    const services::DeclensionService &declension;
    LruCache<QString, pages::LemmaPage> lemma_cache{cache_capacity};  // by query word
    LruCache<QString, SearchResult> search_cache{cache_capacity};      // by lemma
    // A form page in a new session, for a search about to be posted.
    std::function<PreparedFormPtr()> take_form;
};

}  // namespace velmora::lookup
