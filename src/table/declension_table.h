#pragma once
// Turns a result page of the declension service into the rows the table view shows:
// five cells each, with their styles and whether the row is a header. Pure: no widgets.

#include "html/page.h"
#include "table/row.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace velmora::table {

struct ViewRow {
    std::array<QString, MAX_COLS> cells;
    std::array<CellStyle, MAX_COLS> styles{};  // CellStyle::Plain unless set
    bool is_header = false;                    // a header line: bold, tabs and all
    bool operator==(const ViewRow &) const = default;
};

// Why a page gives no rows; the window tells the user in an information dialog.
enum class TableNotice {
    NoTable,  // the page has no inflection table
    NoRows,   // the table has no cell
};

// A real inflection table has some 30 rows of cells under 60 characters; a page under the
// size limit can still hold 100 000 rows or a cell of millions of letters, which no one can
// read and which would keep the window busy for seconds. So a table shows at most this many
// data rows (the rest are counted), and a longer cell is cut, ending in "…".
inline constexpr qsizetype MAX_TABLE_ROWS = 1000;
inline constexpr qsizetype MAX_CELL_CHARS = 300;

struct BuiltTable {
    std::optional<TableNotice> notice;  // set when there is no table or no row; rows are then empty
    QList<ViewRow> rows;
    qsizetype omitted_rows = 0;  // data rows past MAX_TABLE_ROWS, not in `rows`
};

// The rows of the inflection table: for every tr below the table, at any depth, the texts
// (joined by one space) of the td/th cells whose nearest tr it is; rows without cells are
// dropped. A cell's text is the element text of the cell without the text of the cells written
// inside it, so a page of unclosed <tr> or <td> tags is read in linear time and memory.
QList<Row> scrape_table_rows(const html::Page &page, html::NodeId table);

// Cells of the first row counted by their colspan (missing or invalid counts 1), minus one.
int col_count_of(const html::Page &page, html::NodeId table);

// A copy padded with "" to n cells, or cut to its first n.
Row pad_cols(const Row &cols, int n = MAX_COLS);

// A cell's text as the view shows it: cut to MAX_CELL_CHARS characters (never inside a
// surrogate pair), with "…" after a cut.
QString shown_cell_text(const QString &cell);

BuiltTable build_declension_table(const html::Page &page, QStringView original_input);

}  // namespace velmora::table
