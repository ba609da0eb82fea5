/*
 * Builds the form posts of a declension lookup and hands them to the HTTP client as jobs. A search
 * locates its form in the page itself, while a register choice relies on the caller to pass the
 * form's node; both then share one private post that encodes the fields.
 */
#include "services/declension_service.h"
#include "pages/declension_page.h"

namespace velmora::services {

HttpError missing_form_error(const QUrl &url)
{
    return HttpError(HttpError::Kind::Content,
                     QStringLiteral("the page has no search form (form1) to post (%1)").arg(url.toDisplayString()));
}

DeclensionService::DeclensionService(HttpClient &client, QUrl base_url, int timeout_ms)
    : client_(client), base_url_(std::move(base_url)), timeout_ms_(timeout_ms)
{ }

HttpJobPtr DeclensionService::fetch_form_page(const HttpSessionPtr &session) const
{
    HttpRequest request;
    request.url = base_url_;
    request.timeout_ms = timeout_ms_;
    return client_.start(request, session);
}

HttpJobPtr DeclensionService::post(const HttpSessionPtr &session, const pages::FormFields &fields) const
{
    HttpRequest request;
    request.url = base_url_;  // the form's own action is not consulted
    // HttpJob::send compares the method with exactly "POST"; another spelling would go out as a
    // GET without the body. A 301, 302 or 303 answer also turns the request into a GET.
    request.method = "POST";
    request.content_type = "application/x-www-form-urlencoded";
    request.body = fields.encoded();
    request.timeout_ms = timeout_ms_;
    return client_.start(request, session);
}

HttpJobPtr DeclensionService::post_search(const HttpSessionPtr &session, const html::Page &page,
                                          const QString &lemma) const
{
    const html::NodeId form = pages::find_form(page);
    // Nothing is sent here: the error comes back as a job that finishes from the event loop, so
    // callers handle it like a network failure.
    if (form == html::no_node)
        return client_.failed_job(missing_form_error(base_url_));
    return post(session, pages::search_fields(page, form, lemma));
}

HttpJobPtr DeclensionService::post_register_choice(const HttpSessionPtr &session, const html::Page &page,
                                                   html::NodeId form, const QString &select_value) const
{
    if (form == html::no_node)
        return client_.failed_job(missing_form_error(base_url_));
    return post(session, pages::register_choice_fields(page, form, select_value));
}

}  // namespace velmora::services
