#pragma once
// The whole table as the clipboard carries it: the headword line first, then the rows, as
// tab-separated plain text and as an HTML table, so that spreadsheets, notes and flashcard
// programs paste it as a table.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::table {

struct CopiedRow {
    QStringList cells;
    bool header = false;
};

// One line per row, cells joined by tabs, every row as wide as the widest used row (empty
// cells at the end of all rows are left out); the heading, when there is one, on the first
// line, and the line naming the input's forms, when there is one, after it. Lines end in "\n".
QString table_plain_text(const QString &heading, const QList<CopiedRow> &rows,
                         const QString &forms_line = QString());

// An HTML document: the heading and the forms line in a paragraph each, then a table of the
// same cells, header rows in <th>. Everything is escaped.
QString table_html(const QString &heading, const QList<CopiedRow> &rows, const QString &forms_line = QString());

}  // namespace velmora::table
