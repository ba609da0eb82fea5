#include "table/table_copy.h"

#include <algorithm>

namespace velmora::table {

namespace {

// The number of columns that hold something in some row.
qsizetype used_columns(const QList<CopiedRow> &rows)
{
    qsizetype used = 0;
    for (const CopiedRow &row : rows)
        for (qsizetype i = row.cells.size(); i > used; --i)
            if (!row.cells[i - 1].isEmpty()) {
                used = i;
                break;
            }
    return used;
}

}  // namespace

QString table_plain_text(const QString &heading, const QList<CopiedRow> &rows, const QString &forms_line)
{
    const qsizetype columns = used_columns(rows);
    QString text;
    for (const QString *line : {&heading, &forms_line})
        if (!line->isEmpty())
            text += *line + u'\n';
    for (const CopiedRow &row : rows) {
        for (qsizetype i = 0; i < columns; ++i) {
            if (i > 0)
                text += u'\t';
            // A tab or line end inside a cell would split it (the builder writes none).
            text += row.cells.value(i).simplified();
        }
        text += u'\n';
    }
    return text;
}

QString table_html(const QString &heading, const QList<CopiedRow> &rows, const QString &forms_line)
{
    const qsizetype columns = used_columns(rows);
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    for (const QString *line : {&heading, &forms_line})
        if (!line->isEmpty())
            html += QStringLiteral("<p>") + line->toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\">");
    for (const CopiedRow &row : rows) {
        const QString cell_tag = row.header ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < columns; ++i)
            html += u'<' + cell_tag + u'>' + row.cells.value(i).toHtmlEscaped() + QStringLiteral("</") + cell_tag + u'>';
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

}  // namespace velmora::table
