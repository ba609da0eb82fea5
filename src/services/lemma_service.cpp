#include "services/lemma_service.h"

#include "pages/form_fields.h"
#include "services/page_fetch.h"
#include "services/services_log.h"

namespace velmora::services {

QUrl lemma_search_url(const QUrl &base, const QString &word)
{
    QUrl url = base;
    url.setQuery(QString::fromLatin1("swrd=" + pages::form_encode(word)), QUrl::StrictMode);
    return url;
}

HttpRequest lemma_search_request(const ServiceConfig &config, const QString &word)
{
    HttpRequest request;
    request.url = lemma_search_url(config.lemma_service_base, word);
    request.headers = {{"User-Agent", UA}};
    request.timeout_ms = config.lemma_timeout_ms;
    return request;
}

HttpJobPtr fetch_lemmas_from_lemma_service(HttpClient &client, const QString &word)
{
    return client.start(lemma_search_request(client.config(), word));  // no session: no cookie
}

pages::LemmaPage lemma_search_result(const HttpJob &job, const ServiceConfig &config)
{
    if (const std::optional<HttpError> &error = job.error()) {
        qCWarning(services_log).noquote().nospace()
            << "HTTP error (" << config.lemma_service_base.host() << "): " << error->description();
        return {};
    }
    return pages::read_lemma_page(*parse_response_page(job.response()), config.lemma_service_root);
}

}  // namespace velmora::services
