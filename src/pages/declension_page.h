#pragma once
// Reading the declension service's pages: an ASP.NET Web Forms page whose posts echo the
// form's hidden fields. A search is the form with the search box filled and the image button
// reported as clicked; a register choice is a postback naming the register grid. Pure.

#include "html/page.h"
#include "pages/form_fields.h"

#include <QList>
#include <QString>

namespace velmora::pages {

// One entry of the register (the declension service's list of same-spelled entries) that
// matches the lemma.
struct RegisterEntry {
    QString display_text;  // the link text, stress marks kept
    QString select_value;  // the postback argument that selects the entry
    bool operator==(const RegisterEntry &) const = default;
};

html::NodeId find_form(const html::Page &page);  // no_node when absent
FormFields collect_hidden_fields(const html::Page &page, html::NodeId form);
FormFields search_fields(const html::Page &page, html::NodeId form, const QString &lemma);
FormFields register_choice_fields(const html::Page &page, html::NodeId form, const QString &select_value);
html::NodeId find_inflection_table(const html::Page &page);  // no_node when absent
// The register entries whose text is `lemma`, stress and case aside, in the register's order.
QList<RegisterEntry> read_register_entries(const html::Page &page, const QString &lemma);
// A register postback answered by a session the server no longer knows: the form page
// again, without the table or the register.
bool looks_like_a_lost_session(const html::Page &page);

}  // namespace velmora::pages
