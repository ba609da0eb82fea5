#pragma once
// The table as the clipboard carries it, as tab-separated plain text and as an HTML table, so
// that spreadsheets, notes and flashcard programs paste it as a table: the whole table (with
// the lines that say what it is a table of first), or the cells a selection covers.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::table {

struct CopiedRow {
    QStringList cells;
    bool header = false;
};

// The whole table: the leading lines first, one per line (the headword line, and whatever
// else says what the table is of; empty ones are left out), then one line per row, cells
// joined by tabs, every row as wide as the widest used row (empty cells at the end of all rows
// are left out). Lines end in "\n".
QString table_plain_text(const QStringList &leading_lines, const QList<CopiedRow> &rows);

// An HTML document: each leading line in a paragraph, then a table of the same cells, header
// rows in <th>. Everything is escaped.
QString table_html(const QStringList &leading_lines, const QList<CopiedRow> &rows);

// The rows a selection covers, from the selected part of each line it touches (in order) and
// whether that line is a header row: each part split at tabs, without the empty cells at its
// end (they would paste as stray tabs), and without lines at either end of which nothing is
// left (a selection that begins at the end of a line or ends at the start of one).
QList<CopiedRow> selected_rows(const QStringList &line_parts, const QList<bool> &header_lines);

// Those rows as text: cells joined by tabs, rows by "\n", nothing after the last row.
QString selection_plain_text(const QList<CopiedRow> &rows);

// Those rows as an HTML table, each row with its own cells.
QString selection_html(const QList<CopiedRow> &rows);

}  // namespace velmora::table
