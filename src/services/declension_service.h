#pragma once
// The requests of the declension service: every one goes to BASE_URL in a session (its
// cookies). The pages they bring are read by pages/declension_page.h.

#include "html/page.h"
#include "pages/form_fields.h"
#include "services/http_client.h"

#include <QString>
#include <QUrl>

namespace velmora::services {

// The failure of a post asked for on a page that lacks the form it needs.
HttpError missing_form_error(const QUrl &url);

// Each request returns the job on its way; read its page with parse_response_page once the
// job has finished without an error.
class DeclensionService {
public:
    DeclensionService(HttpClient &client, QUrl base_url, int timeout_ms);

    HttpJobPtr fetch_form_page(const HttpSessionPtr &session) const;
    // A job that fails with missing_form_error when `page` has no form1.
    HttpJobPtr post_search(const HttpSessionPtr &session, const html::Page &page, const QString &lemma) const;
    HttpJobPtr post_register_choice(const HttpSessionPtr &session, const html::Page &page, html::NodeId form,
                                    const QString &select_value) const;

private:
    HttpJobPtr post(const HttpSessionPtr &session, const pages::FormFields &fields) const;

    HttpClient &client_;
    QUrl base_url_;
    int timeout_ms_;
};

}  // namespace velmora::services
