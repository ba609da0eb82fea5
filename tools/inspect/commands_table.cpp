// velmora-inspect table FILE INPUT: the rows the table view would show for a saved result page.

#include "inspect_command.h"

#include "html/page.h"
#include "table/declension_table.h"

namespace velmora::inspect {

namespace {

// Prints a built table as JSON, one object per line. run_table parses the page and builds the
// table, then writes either a single notice or the rows in order, each through row_json, with a
// count of omitted rows last if there were any.
QString json_bool(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString row_json(const table::ViewRow &row)
{
    QString cells;
    QString queryhl;
    for (int i = 0; i < MAX_COLS; ++i) {
        if (i > 0) {
            cells += u',';
            queryhl += u',';
        }
        cells += json_string(row.cells[i]);
        queryhl += json_bool(row.queryhl[i]);
    }
    // One arg call with three values fills the places in a single pass, so a cell holding text
    // such as %2 is left alone.
    return QStringLiteral("{\"cells\":[%1],\"queryhl\":[%2],\"hdr\":%3}")
        .arg(cells, queryhl, json_bool(row.hdr));
}

void run_table(const QStringList &args, const Options &options, QTextStream &out)
{
    const html::Page page = html::Page::parse(read_text_file(args[0], options));
    const table::BuiltTable built = table::build_declension_table(page, args[1]);
    // A notice replaces the whole table.
    if (built.notice) {
        out << "{\"notice\":\""
            << (*built.notice == table::TableNotice::NoTable ? "no_table" : "no_rows") << "\"}\n";
        return;
    }
    for (const table::ViewRow &row : built.rows)
        out << row_json(row) << '\n';
    if (built.omitted_rows > 0)
        out << "{\"omitted_rows\":" << built.omitted_rows << "}\n";
}

const Registrar table_command{{QStringLiteral("table"), QStringLiteral("FILE INPUT"), 2, run_table}};

}  // namespace

}  // namespace velmora::inspect
