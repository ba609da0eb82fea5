// The table builder and the lemma and register readers on any page. The first line of the input
// is the word looked up; the rest is the page.
#include "fuzz_check.h"
#include "html/page.h"
#include "pages/declension_page.h"
#include "pages/headword_line.h"
#include "services/declension_service.h"
#include "services/lemma_service.h"
#include "table/declension_table.h"
#include "table/form_names.h"

#include <QUrl>

using namespace velmora;
using velmora::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QString input = fuzz::text_of(data, size);
    // Both parts are views into input, which must stay alive and unchanged for as long as they are
    // used.
    const auto [word, html] = fuzz::first_line_and_rest(input);
    const html::Page page = html::Page::parse(html);

    const table::BuiltTable built = table::build_declension_table(page, word);
    // Comparing the two truth values demands exactly one of them: a notice together with rows
    // fails, and so does neither.
    check(built.notice.has_value() == built.rows.isEmpty(), "a table gives either a notice or rows");
    // At most the header rows (infinitive or gender row, number header) and the limit.
    check(built.rows.size() <= table::MAX_TABLE_ROWS + 2, "a table shows at most its row limit");
    check(built.omitted_rows == 0 || built.rows.size() >= table::MAX_TABLE_ROWS,
          "rows are omitted only past the limit");
    // Not const, because removeDuplicates below edits the list. It returns how many entries it
    // removed, so 0 means that all were distinct.
    QStringList names = table::form_names(built, word);
    bool any_reading = false;
    // Looks through every cell for a highlighted one; the limit on the number of names below
    // depends on whether there is any.
    for (const table::ViewRow &row : built.rows)
        for (const table::CellStyle style : row.styles)
            any_reading = any_reading || style == table::CellStyle::QueryMatch;
    check(names.isEmpty() || !built.rows.isEmpty(), "names come from a table");
    // Without a highlighted cell only the infinitive row can be a reading, and it names itself alone.
    check(any_reading || names.size() <= 1, "names come from readings");
    check(names.removeDuplicates() == 0, "each name is given once");
    // The dot stands between the parts of a name, so one at either end would mean that a part is
    // missing there.
    for (const QString &name : names)
        check(!name.isEmpty() && !name.startsWith(u'・') && !name.endsWith(u'・'), "a name has parts");
    const html::NodeId table_node = pages::find_inflection_table(page);
    // A page without an inflection table is valid input, and the two table readers are then not
    // called.
    if (table_node != html::no_node) {
        const QList<Row> rows = table::scrape_table_rows(page, table_node);
        for (const Row &row : rows)
            check(!row.isEmpty(), "scraped rows have cells");
        check(table::col_count_of(page, table_node) >= 0, "a column count is never negative");
    }

    const pages::LemmaPage lemmas = pages::read_lemma_page(page, QUrl(QStringLiteral("https://127.0.0.1/")));
    // Counting each lemma across the whole list gives 1 only if it has no duplicate.
    for (const QString &lemma : lemmas.lemmas)
        check(!lemma.isEmpty() && lemmas.lemmas.count(lemma) == 1, "lemmas are distinct and not empty");
    // size() counts UTF-16 units, and a character outside the basic plane takes two, so the bound
    // is twice the limit in characters.
    for (const QString &lemma : lemmas.lemmas)
        check(lemma.size() <= pages::MAX_LEMMA_CHARS * 2, "no lemma is longer than a word can be");
    // A page need not have a recording; when there is one, other schemes such as file or
    // javascript must not get through.
    if (lemmas.audio_url)
        check(lemmas.audio_url->scheme() == u"http" || lemmas.audio_url->scheme() == u"https",
              "recordings are web URLs");

    // An empty optional means that the page has no headword line. When there is one, only the
    // headword must have text; grammar and sense may be empty.
    if (const std::optional<pages::HeadwordLine> line = pages::read_headword_line(page)) {
        check(!line->headword.isEmpty(), "a headword line has a headword");
        // The loop goes over pointers so that the three strings are not copied. Each may be one
        // unit longer than the limit.
        for (const QString *part : {&line->headword, &line->grammar, &line->sense})
            check(part->size() <= pages::MAX_HEADWORD_PART_CHARS + 1, "a headword part is cut at its limit");
    }

    // The reader gets its own copy of the word, since word is only a view. Entries may be absent,
    // but one without a value to select must never be returned.
    for (const pages::RegisterEntry &entry : pages::read_register_entries(page, word.toString()))
        check(!entry.select_value.isEmpty(), "a register entry selects something");
    return 0;
}
