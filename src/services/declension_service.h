#pragma once
// The declension service: an ASP.NET Web Forms page at BASE_URL. Every post echoes the
// form's hidden fields; a search is the form with the search box filled and the image
// button reported as clicked; a register choice is a postback naming the register grid.

#include "html/page.h"
#include "services/form_fields.h"
#include "services/http_client.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velmora::services {

// One register entry that matches the lemma.
struct HomonymEntry {
    QString display_text;  // the link text, stress marks kept
    QString select_value;  // the postback argument that selects the entry
    bool operator==(const HomonymEntry &) const = default;
};

// A page that lacks the form a post needs.
class MissingFormError : public std::runtime_error {
public:
    MissingFormError() : std::runtime_error("the page has no search form (form1)") {}
};

// The three requests of the service. Each returns the job on its way; read its page with
// parse_response_page(job->result()). Every request goes to BASE_URL in `session`.
class DeclensionService {
public:
    DeclensionService(HttpClient &client, QUrl base_url, int timeout_ms);

    HttpJobPtr fetch_form_page(const HttpSessionPtr &session) const;
    // Throws MissingFormError when `page` has no form1.
    HttpJobPtr post_search(const HttpSessionPtr &session, const html::Page &page, const QString &lemma) const;
    HttpJobPtr post_register_choice(const HttpSessionPtr &session, const html::Page &page, html::NodeId form,
                                    const QString &select_value) const;

private:
    HttpJobPtr post(const HttpSessionPtr &session, const FormFields &fields) const;

    HttpClient &client_;
    QUrl base_url_;
    int timeout_ms_;
};

// Page reading, free of the network.
html::NodeId find_form(const html::Page &page);  // no_node when absent
FormFields collect_hidden_fields(const html::Page &page, html::NodeId form);
FormFields search_fields(const html::Page &page, html::NodeId form, const QString &lemma);
FormFields register_choice_fields(const html::Page &page, html::NodeId form, const QString &select_value);
html::NodeId find_inflection_table(const html::Page &page);  // no_node when absent
QList<HomonymEntry> extract_dictua_homonyms(const html::Page &page, const QString &lemma);

}  // namespace velmora::services
