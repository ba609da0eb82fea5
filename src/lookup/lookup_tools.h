#pragma once
// What the commands use of the controller's: the services, the in-run cache and the form
// pages prepared ahead of a search.

#include "analysis/lemma_guesser.h"
#include "lookup/lru_cache.h"
#include "lookup/prepared_form.h"
#include "lookup/search_result.h"
#include "pages/lemma_page.h"
#include "services/declension_service.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QString>

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora::lookup {

class SpeculativeSearch;
struct SpeculativeSearchDeleter;
using SpeculativeSearchPtr = std::unique_ptr<SpeculativeSearch, SpeculativeSearchDeleter>;

struct LookupTools {
    static constexpr std::size_t cache_capacity = 200;

    const services::ServiceConfig &config;
    services::HttpClient &client;
    const services::DeclensionService &declension;
    LruCache<QString, pages::LemmaPage> lemma_cache{cache_capacity};  // by query word
    // What a lookup shows depends on the input's capital as well as on its lemma (meant_entry.h),
    // so the search's own result is kept by lemma, and the result of a register choice (the
    // user's, or the one made for the entry the learner meant) by its entry (entry_key).
    LruCache<QString, SearchResult> search_cache{cache_capacity};  // by lemma
    LruCache<QString, SearchResult> entry_cache{cache_capacity};   // by entry_key
    // A form page in a new session, for a search about to be posted.
    std::function<PreparedFormPtr()> take_form;
    // A form page taken but not posted (its lookup was cancelled): ready for another.
    std::function<void(PreparedFormPtr)> give_back_form;
    // Requests of a cancelled command, and searches no lookup waits for, are let finish
    // instead of being aborted: an abort closes a kept-alive connection that the next
    // request could use.
    std::function<void(services::HttpJobPtr job)> let_job_finish;
    std::function<void(SpeculativeSearchPtr search)> let_search_finish;
    // The local analyser (may be null: not loaded yet, or no dictionary on this machine).
    std::shared_ptr<const analysis::LemmaGuesser> guesser;

    QStringList guess_lemmas(const QString &word) const
    {
        return guesser ? guesser->candidate_lemmas(word) : QStringList();
    }
};

}  // namespace velmora::lookup
