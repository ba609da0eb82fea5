#include "table/declension_table.h"

#include "pages/declension_page.h"
#include "table/row_classification.h"
#include "table/term_annotation.h"
#include "text/query_match.h"
#include "text/unicode_text.h"

#include <algorithm>
#include <vector>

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

// The cells of a table, grouped by row in one pass over the table's part of the page. A cell
// belongs to the nearest tr above it, so that rows written inside rows (an unclosed <tr>) do
// not repeat each other's cells.
struct TableCells {
    QList<html::NodeId> cells;     // every td/th of a row, in document order
    QList<QList<qsizetype>> rows;  // per row with at least one cell: indices into `cells`
};

TableCells read_table_cells(const html::Page &page, html::NodeId table)
{
    TableCells result;
    const QList<html::NodeId> trs = page.find_all(table, tr_query());
    if (trs.isEmpty())
        return result;
    const QList<html::NodeId> cells = page.find_all(table, cell_query());
    const html::NodeId end = page.subtree_end(table);

    // row_of[id - table]: the index in `trs` of the nearest tr at or above id, or -1.
    std::vector<qsizetype> row_of(static_cast<std::size_t>(end - table), -1);
    for (qsizetype i = 0; i < trs.size(); ++i)
        row_of[static_cast<std::size_t>(trs[i] - table)] = i;
    for (html::NodeId id = table + 1; id < end; ++id) {
        qsizetype &row = row_of[static_cast<std::size_t>(id - table)];
        const html::NodeId up = page.parent(id);
        if (row < 0 && up > table)
            row = row_of[static_cast<std::size_t>(up - table)];
    }

    QList<QList<qsizetype>> by_row(trs.size());
    for (const html::NodeId cell : cells) {
        const qsizetype row = row_of[static_cast<std::size_t>(cell - table)];
        if (row < 0)
            continue;
        by_row[row].append(result.cells.size());
        result.cells.append(cell);
    }
    for (QList<qsizetype> &row : by_row) {
        if (!row.isEmpty())
            result.rows.append(std::move(row));
    }
    return result;
}

ViewRow plain_row(const Row &cells, bool is_header)
{
    const Row padded = pad_cols(cells);
    ViewRow row;
    for (int i = 0; i < MAX_COLS; ++i)
        row.cells[i] = shown_cell_text(padded[i]);
    row.is_header = is_header;
    return row;
}

// The singular/plural header: the case column, singular, and plural in the third column
// (narrow) or, for tables with more than two value columns, in the fifth (wide).
Row number_header(const QString &first, bool wide)
{
    const QString sg = table::convert_ua_terms(u"однина");
    const QString pl = table::convert_ua_terms(u"множина");
    if (wide)
        return {first, sg, QString(), QString(), pl};
    return {first, sg, pl};
}

ViewRow data_row(const Row &scraped, QStringView original_input)
{
    const Row shown_scraped = pad_cols(scraped);
    ViewRow row;
    for (int i = 0; i < MAX_COLS; ++i) {
        const QString cell = shown_cell_text(shown_scraped[i]);
        row.cells[i] = table::convert_ua_terms(cell);
        // Highlighting looks at the cell as the service wrote it, not at the glossed text.
        if (!cell.isEmpty() && text::cell_contains_query(cell, original_input))
            row.styles[i] = CellStyle::QueryMatch;
    }
    return row;
}

}  // namespace

QList<Row> scrape_table_rows(const html::Page &page, html::NodeId table)
{
    const TableCells table_cells = read_table_cells(page, table);
    const QStringList texts = page.element_texts(table_cells.cells, u" ");
    QList<Row> rows;
    rows.reserve(table_cells.rows.size());
    for (const QList<qsizetype> &row : table_cells.rows) {
        Row cells;
        cells.reserve(row.size());
        for (const qsizetype cell : row)
            cells.append(texts[cell]);
        rows.append(std::move(cells));
    }
    return rows;
}

int col_count_of(const html::Page &page, html::NodeId table)
{
    // The first row that has a cell, as in scrape_table_rows.
    const TableCells table_cells = read_table_cells(page, table);
    if (table_cells.rows.isEmpty())
        return 0;
    qint64 columns = 0;
    for (const qsizetype cell : table_cells.rows.first())
        columns += colspan_of(page, table_cells.cells[cell]);
    return static_cast<int>(std::max<qint64>(0, columns - 1));
}

Row pad_cols(const Row &cols, int n)
{
    Row out = cols.mid(0, n);
    while (out.size() < n)
        out.append(QString());
    return out;
}

QString shown_cell_text(const QString &cell)
{
    if (cell.size() <= MAX_CELL_CHARS)
        return cell;
    qsizetype cut = MAX_CELL_CHARS;
    if (cell.at(cut - 1).isHighSurrogate())
        --cut;
    return cell.left(cut) + QChar(0x2026);
}

BuiltTable build_declension_table(const html::Page &page, QStringView original_input)
{
    BuiltTable built;
    const html::NodeId table = pages::find_inflection_table(page);
    if (table == html::no_node) {
        built.notice = TableNotice::NoTable;
        return built;
    }
    const QList<Row> rows = scrape_table_rows(page, table);
    if (rows.isEmpty()) {
        built.notice = TableNotice::NoRows;
        return built;
    }

    const bool wide = col_count_of(page, table) > 2;
    const QList<table::RowKind> kinds = table::classify_rows(rows);
    const std::optional<qsizetype> gender_idx = table::find_gender_header_index(kinds);
    const QString infinitive_lemma = table::find_infinitive_row(rows, kinds).lemma.value_or(QString());

    qsizetype data_start = 0;
    if (gender_idx) {
        built.rows.append(plain_row(number_header(QStringLiteral("відмінок（格）"), wide), true));
        built.rows.append(
            plain_row({QString(), table::convert_ua_terms(u"чол. р."), table::convert_ua_terms(u"жін. р."),
                       table::convert_ua_terms(u"сер. р."), QString()},
                      false));
        data_start = *gender_idx + 1;
    } else {
        if (!infinitive_lemma.isEmpty())
            built.rows.append(plain_row({table::convert_ua_terms(u"Інфінітив"), infinitive_lemma}, false));
        built.rows.append(plain_row(number_header(QString(), wide), true));
        data_start = table::first_data_row_index_for_verbs(kinds);
    }

    qsizetype data_rows = 0;
    for (qsizetype i = data_start; i < rows.size(); ++i) {
        const Row &scraped = rows[i];
        // In the plain layout the service repeats its label rows between sections (a verb's
        // tenses); the gender layout shows everything after the gender row as it is.
        if (!gender_idx && kinds[i].is_label())
            continue;
        if (++data_rows > MAX_TABLE_ROWS) {
            ++built.omitted_rows;
            continue;
        }
        built.rows.append(data_row(scraped, original_input));
    }
    return built;
}

}  // namespace velmora::table
