// Big pages under the page size limit, through the real window (offscreen) against the local
// fake dictionaries: the time from Return to the end of the lookup (table, picker or notice
// shown), the memory the process took for it, and the longest time the window's event loop
// was kept from answering meanwhile. Cases:
//   register_100k   a search page whose register lists 100 000 same-spelled entries
//   headings_100k   a lemma page of 100 000 headings (100 000 lemma candidates)
//   table_100k      an inflection table of 100 000 rows
//   heading_2M      a lemma page whose one heading is a word of 2 000 000 letters
// Peak memory only grows, so run one case per process for its memory figures:
//   build/bench/bench_big_pages --benchmark_filter=register_100k

#include "app_harness.h"
#include "fixture_pages.h"
#include "proc_status.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

using namespace velmora;
using namespace velmora::testing;

using velmora::bench::proc_status_mib;

namespace {

// Looks `input` up in a fresh window whose fakes `prepare` has set up, and reports.
template <typename Prepare>
void big_page(benchmark::State &state, const QString &input, Prepare prepare)
{
    for (auto _ : state) {
        state.PauseTiming();
        AppHarness app;
        prepare(app);
        // A warm-up lookup, so that what is measured is this page, not the first TLS set-up.
        app.look_up(QStringLiteral("добрий"));
        const double rss_before = proc_status_mib("VmRSS");

        // The event loop's longest gap, seen by a 5 ms timer.
        QElapsedTimer since_tick;
        qint64 longest_gap_ms = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longest_gap_ms = std::max(longest_gap_ms, since_tick.restart()); });
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        since_tick.start();
        ticker.start(5);
        app.look_up(input);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        ticker.stop();
        longest_gap_ms = std::max(longest_gap_ms, since_tick.elapsed());

        state.PauseTiming();
        state.SetIterationTime(ms / 1000.0);
        state.counters["rss_growth_MiB"] = proc_status_mib("VmRSS") - rss_before;
        state.counters["peak_rss_MiB"] = proc_status_mib("VmHWM");
        state.counters["longest_stall_ms"] = double(longest_gap_ms);
        state.counters["status_ok"] = app.status().startsWith(QStringLiteral("完了")) ? 1 : 0;
        state.ResumeTiming();
    }
}

void register_100k(benchmark::State &state)
{
    big_page(state, QStringLiteral("замок"), [](AppHarness &app) {
        app.declension.add_search_result(QStringLiteral("замок"), register_page_with_rows(100'000));
    });
}

void headings_100k(benchmark::State &state)
{
    big_page(state, QStringLiteral("слова"),
             [](AppHarness &app) { app.lemma.add_page(QStringLiteral("слова"), lemma_page_with_headings(100'000)); });
}

void table_100k(benchmark::State &state)
{
    big_page(state, QStringLiteral("книга"), [](AppHarness &app) {
        app.declension.add_search_result(QStringLiteral("книга"), table_page_with_rows(100'000));
    });
}

void heading_2M(benchmark::State &state)
{
    big_page(state, QStringLiteral("слово"), [](AppHarness &app) {
        app.lemma.add_page(QStringLiteral("слово"),
                           "<html><head><meta charset=\"utf-8\"></head><body>"
                           "<h4 class=\"text-uppercase\">"
                               + QString(2'000'000, u'ж').toUtf8() + "</h4></body></html>");
    });
}

}  // namespace

BENCHMARK(register_100k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(headings_100k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(table_100k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(heading_2M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    use_offscreen_screen(1280, 800);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
