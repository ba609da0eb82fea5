#pragma once
// The request of the lemma service: its search page turns any word form into the headwords
// it belongs to (read by pages/lemma_page.h).

#include "pages/lemma_page.h"
#include "services/http_client.h"

#include <QStringList>
#include <QUrl>
#include <optional>

namespace velmora::services {

inline constexpr char UA[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillstar/merge-1.0";

// The search URL for `word`: base?swrd=<form-encoded word>.
QUrl lemma_search_url(const QUrl &base, const QString &word);

// The search request for `word`: its own, outside any session, with the User-Agent UA.
HttpRequest lemma_search_request(const ServiceConfig &config, const QString &word);
// Asks the service; read the answer with lemma_search_result once the job has finished.
HttpJobPtr fetch_lemmas_from_lemma_service(HttpClient &client, const QString &word);
// The lemmas and audio of a finished search. A failed request gives an empty result (no
// lemma, no audio) and one warning, "HTTP error (host): description", in velmora.services.
pages::LemmaPage lemma_search_result(const HttpJob &job, const ServiceConfig &config);

}  // namespace velmora::services
