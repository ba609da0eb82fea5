/*
 * Turns table rows into clipboard text and HTML. For the whole table, used_columns fixes one width
 * for all rows, and plain_row or html_document pads the shorter ones to it. For a selection,
 * selected_rows first cuts the lines into trimmed rows, and the two selection functions then write
 * each row at its own width.
 */
#include "table/table_copy.h"

#include <algorithm>

namespace velmora::table {

namespace {

// The number of columns that hold something in some row.
qsizetype used_columns(const QList<CopiedRow> &rows)
{
    qsizetype used = 0;
    // Scans each row from its right end and stops at the widest column found so far, so a row can
    // only raise the result. Rows (a, empty, empty) and (empty, b, empty) give 2.
    for (const CopiedRow &row : rows)
        for (qsizetype i = row.cells.size(); i > used; --i)
            if (!row.cells[i - 1].isEmpty()) {
                used = i;
                break;
            }
    return used;
}

// A tab or line end inside a cell would split it (the builder writes none).
QString plain_cell(const QString &cell) { return cell.simplified(); }

QString plain_row(const CopiedRow &row, qsizetype columns)
{
    QString text;
    for (qsizetype i = 0; i < columns; ++i) {
        if (i > 0)
            text += u'\t';
        // Reading past the end of a short row yields an empty string, which pads the row to the
        // given width.
        text += plain_cell(row.cells.value(i));
    }
    return text;
}

// `columns` < 0: each row as wide as its own cells.
QString html_document(const QStringList &leading_lines, const QList<CopiedRow> &rows, qsizetype columns)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    for (const QString &line : leading_lines)
        if (!line.isEmpty())
            html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\">");
    for (const CopiedRow &row : rows) {
        const QString cell_tag = row.header ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        const qsizetype n = columns < 0 ? row.cells.size() : columns;
        // Cells are escaped but not simplified as in plain_row, because a tab or line end inside a
        // cell element does not split it.
        for (qsizetype i = 0; i < n; ++i)
            html += u'<' + cell_tag + u'>' + row.cells.value(i).toHtmlEscaped() + QStringLiteral("</") + cell_tag
                + u'>';
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

}  // namespace

QString table_plain_text(const QStringList &leading_lines, const QList<CopiedRow> &rows)
{
    const qsizetype columns = used_columns(rows);
    QString text;
    for (const QString &line : leading_lines)
        if (!line.isEmpty())
            text += line + u'\n';
    for (const CopiedRow &row : rows)
        text += plain_row(row, columns) + u'\n';
    return text;
}

QString table_html(const QStringList &leading_lines, const QList<CopiedRow> &rows)
{
    return html_document(leading_lines, rows, used_columns(rows));
}

QList<CopiedRow> selected_rows(const QStringList &line_parts, const QList<bool> &header_lines)
{
    QList<CopiedRow> rows;
    for (qsizetype i = 0; i < line_parts.size(); ++i) {
        QStringList cells = line_parts[i].split(u'\t');
        // Only the end is trimmed, so empty cells before a filled one keep their place: "a", tab,
        // tab, "b", tab becomes a, empty, b. An empty part ends with no cells at all, which the
        // loops below test for.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows.append(CopiedRow{cells, header_lines.value(i, false)});
    }
    // Only blank rows at the two ends are dropped; one between filled rows stays and is copied as
    // an empty line.
    while (!rows.isEmpty() && rows.last().cells.isEmpty())
        rows.removeLast();
    while (!rows.isEmpty() && rows.first().cells.isEmpty())
        rows.removeFirst();
    return rows;
}

QString selection_plain_text(const QList<CopiedRow> &rows)
{
    QStringList lines;
    for (const CopiedRow &row : rows)
        lines.append(plain_row(row, row.cells.size()));
    return lines.join(u'\n');
}

// Passes -1 so that rows are not padded to a common width, matching selection_plain_text.
QString selection_html(const QList<CopiedRow> &rows) { return html_document({}, rows, -1); }

}  // namespace velmora::table
