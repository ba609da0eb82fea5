// Naming the input's forms on the largest tables the builder makes: 125 and 1000 rows of five
// cells of 300 characters, every data cell highlighted, headings between them and row labels
// full of glossed terms. The naming is linear in the table's size: the 1000-row run should
// take about 8 times as long as the 125-row run.

#include "table/declension_table.h"
#include "table/form_names.h"
#include "table/term_annotation.h"

#include <benchmark/benchmark.h>

namespace table = velmora::table;

namespace {

// `piece` repeated and cut to a cell as the builder shows it, then glossed as it glosses.
QString cell_of(const QString &piece)
{
    QString text;
    while (text.size() < table::MAX_CELL_CHARS)
        text += piece;
    return table::convert_ua_terms(table::shown_cell_text(text));
}

table::BuiltTable hostile_table(qsizetype rows)
{
    table::BuiltTable built;
    table::ViewRow header;
    header.cells = {QString(), cell_of(QStringLiteral("однина ")), QString(), QString(),
                    cell_of(QStringLiteral("множина "))};
    header.is_header = true;
    built.rows << header;
    const QString label = cell_of(QStringLiteral("1 особа чол. р. родовий кличний "));
    const QString form = cell_of(QStringLiteral("ха "));
    for (qsizetype i = 0; i < rows; ++i) {
        table::ViewRow row;
        switch (i % 8) {
        case 0:
            row.cells[0] = table::convert_ua_terms(u"МИНУЛИЙ ЧАС");
            break;
        case 1:
            row.cells[0] = table::convert_ua_terms(u"Пасивний дієприкметник");
            break;
        case 2:
            // A participle row: a reading in the first column.
            row.cells[0] = form;
            row.styles[0] = table::CellStyle::QueryMatch;
            break;
        default:
            row.cells = {label, form, form, form, form};
            for (int c = 0; c < velmora::MAX_COLS; ++c)
                row.styles[c] = table::CellStyle::QueryMatch;
        }
        built.rows << row;
    }
    return built;
}

void name_forms(benchmark::State &state)
{
    const table::BuiltTable built = hostile_table(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(table::form_names(built, u"ха").size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The fastest repetition: what the code costs when nothing else on the machine gets in its way.
double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

BENCHMARK(name_forms)
    ->Arg(125)
    ->Arg(table::MAX_TABLE_ROWS)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
