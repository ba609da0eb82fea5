/*
 * Builds the form posts sent to the declension service and finds the parts of its replies. Both
 * builders start from collect_hidden_fields, so the page's own state goes back with the post, and
 * then set their own fields on top. A search posts the lemma; when the reply lists register
 * entries, read_register_entries yields the select_value that register_choice_fields posts next.
 * Nothing is kept between calls: each function works from the parsed page it is given.
 */
#include "pages/declension_page.h"

#include "text/unicode_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace velmora::pages {

namespace {
const QString search_box = QStringLiteral("ctl00$ContentPlaceHolder1$tsearch");
const QString search_button_x = QStringLiteral("ctl00$ContentPlaceHolder1$search.x");
const QString search_button_y = QStringLiteral("ctl00$ContentPlaceHolder1$search.y");
// The grid goes by two spellings: this one, with dollar signs, is the postback target that is
// posted, while the underscored one below is the id looked up in the page.
const QString register_grid = QStringLiteral("ctl00$ContentPlaceHolder1$dgv");
const QString register_table_id = QStringLiteral("ContentPlaceHolder1_dgv");

html::ElementQuery tag(const QString &name, QList<std::pair<QString, QString>> attrs = {})
{
    html::ElementQuery query;
    query.tags = QStringList{name};
    query.attrs_equal = std::move(attrs);
    return query;
}

// Comparison key only: "За́мок" and "замок" give the same key, while the entries keep the text as
// the page shows it.
QString comparable(QStringView s) { return text::to_lower_full(text::strip_accents(s)); }
}  // namespace

html::NodeId find_form(const html::Page &page)
{
    return page.find_first(page.document(),
                           tag(QStringLiteral("form"), {{QStringLiteral("id"), QStringLiteral("form1")}}));
}

// A missing form gives no fields, so the callers' posts then hold only what they set themselves.
FormFields collect_hidden_fields(const html::Page &page, html::NodeId form)
{
    FormFields fields;
    if (form == html::no_node)
        return fields;
    const auto inputs = page.find_all(
        form, tag(QStringLiteral("input"), {{QStringLiteral("type"), QStringLiteral("hidden")}}));
    fields.reserve(inputs.size() + 3);  // and the few fields of a post
    for (const html::NodeId input : inputs) {
        const QString name = page.attribute_or(input, u"name", QString());
        if (name.isEmpty())
            continue;
        // An input without a value is still posted, with an empty one. When a name repeats, the
        // last value wins at the first one's position.
        fields.set(name, page.attribute_or(input, u"value", QString()));
    }
    return fields;
}

FormFields search_fields(const html::Page &page, html::NodeId form, const QString &lemma)
{
    FormFields fields = collect_hidden_fields(page, form);
    fields.set(search_box, lemma);
    // The image search button reports where it was clicked.
    fields.set(search_button_x, QStringLiteral("0"));
    fields.set(search_button_y, QStringLiteral("0"));
    return fields;
}

FormFields register_choice_fields(const html::Page &page, html::NodeId form, const QString &select_value)
{
    FormFields fields = collect_hidden_fields(page, form);
    // Replaces the value in place if the page already has this hidden field, and appends it
    // otherwise.
    fields.set(QStringLiteral("__EVENTTARGET"), register_grid);
    fields.set(QStringLiteral("__EVENTARGUMENT"), select_value);
    return fields;
}

html::NodeId find_inflection_table(const html::Page &page)
{
    return page.find_first(
        page.document(),
        tag(QStringLiteral("table"),
            {{QStringLiteral("border"), QStringLiteral("1")}, {QStringLiteral("align"), QStringLiteral("center")}}));
}

QList<RegisterEntry> read_register_entries(const html::Page &page, const QString &lemma)
{
    // Group 2 is the argument: __doPostBack('grid','Select$0') gives Select$0. An empty argument
    // does not match.
    static const QRegularExpression postback(QStringLiteral(R"(__doPostBack\('([^']+)','([^']+)'\))"));

    QList<RegisterEntry> entries;
    const QString norm_lemma = comparable(lemma);
    const html::NodeId grid = page.find_first(
        page.document(), tag(QStringLiteral("table"), {{QStringLiteral("id"), register_table_id}}));
    if (grid == html::no_node)
        return entries;

    html::ElementQuery postback_link = tag(QStringLiteral("a"));
    postback_link.attr_contains_name = QStringLiteral("href");
    postback_link.attr_contains_text = QStringLiteral("javascript:__doPostBack");

    // One pass over the grid: every row's first postback link is looked up among the links
    // (document order), and each link is read once however many rows share it.
    const QList<html::NodeId> links = page.find_all(grid, postback_link);
    const QStringList link_texts = page.element_texts(links, u"");
    std::vector<std::optional<RegisterEntry>> entry_of(static_cast<std::size_t>(links.size()));
    std::vector<bool> read(static_cast<std::size_t>(links.size()), false);
    for (const html::NodeId row : page.find_all(grid, tag(QStringLiteral("tr")))) {
        // The binary search relies on node ids rising in document order. With links 12 and 20, a
        // row 10 whose subtree ends at 15 takes link 12; a row 15 ending at 18 finds 20, outside
        // it, and is skipped.
        const auto first = std::upper_bound(links.begin(), links.end(), row);
        if (first == links.end() || *first >= page.subtree_end(row))
            continue;
        const auto k = static_cast<std::size_t>(first - links.begin());
        if (!read[k]) {
            read[k] = true;
            const QString &link_text = link_texts[static_cast<qsizetype>(k)];
            if (comparable(link_text) == norm_lemma) {
                const QRegularExpressionMatch call = postback.match(page.attribute_or(*first, u"href", QString()));
                if (call.hasMatch())
                    entry_of[k] = RegisterEntry{link_text, call.captured(2)};
            }
        }
        // Runs for each row, so rows sharing a matching link each add an entry.
        if (entry_of[k])
            entries.append(*entry_of[k]);
    }
    return entries;
}

bool looks_like_a_lost_session(const html::Page &page)
{
    return find_inflection_table(page) == html::no_node
        || page.find_first(page.document(), tag(QStringLiteral("table"), {{QStringLiteral("id"), register_table_id}}))
        == html::no_node;
}

}  // namespace velmora::pages
