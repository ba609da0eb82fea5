#include "table/declension_table.h"

#include "services/declension_service.h"
#include "text/query_match.h"
#include "text/row_classification.h"
#include "text/term_annotation.h"
#include "text/unicode_text.h"

#include <algorithm>

namespace velmora::table {

namespace {

const html::ElementQuery &tr_query()
{
    static const html::ElementQuery q{{QStringLiteral("tr")}, {}, {}, {}, {}};
    return q;
}

const html::ElementQuery &cell_query()
{
    static const html::ElementQuery q{{QStringLiteral("td"), QStringLiteral("th")}, {}, {}, {}, {}};
    return q;
}

// A colspan as a browser would take it for counting columns: a whole number of at least 1
// (surrounding whitespace allowed); anything else counts as 1. Huge values stop at 1000.
int colspan_of(const html::Page &page, html::NodeId cell)
{
    const std::optional<QString> raw = page.attribute(cell, u"colspan");
    if (!raw)
        return 1;
    const QString digits = text::trim_spaces(*raw);
    if (digits.isEmpty())
        return 1;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 1;
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), 1000);
    }
    return value < 1 ? 1 : static_cast<int>(value);
}

Notice no_table_notice()
{
    return {QStringLiteral("検索結果"), QStringLiteral("変化表が見つかりませんでした。")};
}

Notice no_rows_notice()
{
    return {QStringLiteral("検索結果"), QStringLiteral("変化表の行が取得できませんでした。")};
}

ViewRow plain_row(const Row &cells, bool hdr)
{
    const Row padded = pad_cols(cells);
    ViewRow row;
    for (int i = 0; i < MAX_COLS; ++i)
        row.cells[i] = padded[i];
    row.hdr = hdr;
    return row;
}

// The singular/plural header: the case column, singular, and plural in the third column
// (narrow) or, for tables with more than two value columns, in the fifth (wide).
Row number_header(const QString &first, bool wide)
{
    const QString sg = text::convert_ua_terms(u"однина");
    const QString pl = text::convert_ua_terms(u"множина");
    if (wide)
        return {first, sg, QString(), QString(), pl};
    return {first, sg, pl};
}

ViewRow data_row(const Row &scraped, QStringView original_input)
{
    const Row shown_scraped = pad_cols(scraped);
    ViewRow row;
    for (int i = 0; i < MAX_COLS; ++i) {
        const QString &cell = shown_scraped[i];
        row.cells[i] = text::convert_ua_terms(cell);
        // Highlighting looks at the cell as the service wrote it, not at the glossed text.
        row.queryhl[i] = !cell.isEmpty() && text::cell_contains_query(cell, original_input);
    }
    return row;
}

}  // namespace

QList<Row> scrape_table_rows(const html::Page &page, html::NodeId table)
{
    QList<Row> rows;
    for (html::NodeId tr : page.find_all(table, tr_query())) {
        Row cells;
        for (html::NodeId cell : page.find_all(tr, cell_query()))
            cells.append(page.element_text(cell, u" "));
        if (!cells.isEmpty())
            rows.append(std::move(cells));
    }
    return rows;
}

int col_count_of(const html::Page &page, html::NodeId table)
{
    // The first row that has a cell, as in scrape_table_rows.
    for (html::NodeId tr : page.find_all(table, tr_query())) {
        const QList<html::NodeId> cells = page.find_all(tr, cell_query());
        if (cells.isEmpty())
            continue;
        qint64 columns = 0;
        for (html::NodeId cell : cells)
            columns += colspan_of(page, cell);
        return static_cast<int>(std::max<qint64>(0, columns - 1));
    }
    return 0;
}

Row pad_cols(const Row &cols, int n)
{
    Row out = cols.mid(0, n);
    while (out.size() < n)
        out.append(QString());
    return out;
}

BuiltTable build_declension_table(const html::Page &page, QStringView original_input)
{
    BuiltTable built;
    const html::NodeId table = services::find_inflection_table(page);
    if (table == html::no_node) {
        built.notice = no_table_notice();
        return built;
    }
    const QList<Row> rows = scrape_table_rows(page, table);
    if (rows.isEmpty()) {
        built.notice = no_rows_notice();
        return built;
    }

    const bool wide = col_count_of(page, table) > 2;
    const std::optional<qsizetype> gender_idx = text::find_gender_header_index(rows);
    const QString infinitive_lemma = text::find_infinitive_row(rows).lemma.value_or(QString());

    qsizetype data_start = 0;
    if (gender_idx) {
        built.rows.append(plain_row(number_header(QStringLiteral("відмінок（格）"), wide), true));
        built.rows.append(plain_row({QString(), text::convert_ua_terms(u"чол. р."),
                                     text::convert_ua_terms(u"жін. р."),
                                     text::convert_ua_terms(u"сер. р."), QString()},
                                    false));
        data_start = *gender_idx + 1;
    } else {
        if (!infinitive_lemma.isEmpty())
            built.rows.append(
                plain_row({text::convert_ua_terms(u"Інфінітив"), infinitive_lemma}, false));
        built.rows.append(plain_row(number_header(QString(), wide), true));
        data_start = text::first_data_row_index_for_verbs(rows);
    }

    for (qsizetype i = data_start; i < rows.size(); ++i) {
        const Row &scraped = rows[i];
        // In the plain layout the service repeats its label rows between sections (a verb's
        // tenses); the gender layout shows everything after the gender row as it is.
        if (!gender_idx && (text::is_main_header_row(scraped) || text::is_sg_pl_label_row(scraped)
                            || text::is_infinitive_row(scraped)))
            continue;
        built.rows.append(data_row(scraped, original_input));
    }
    return built;
}

}  // namespace velmora::table
