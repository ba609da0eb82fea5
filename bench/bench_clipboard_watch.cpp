// What the clipboard watch costs while a large text stays on the clipboard: the window
// (offscreen) with 50 MB of text on the clipboard, first with the watch off (the baseline:
// the clipboard's own copy of the text is in this process, as the other program's would be
// in its), then with the watch on for a minute. Prints the resident set and the CPU time of
// each stretch. The goals: RSS within 10 MB of the baseline, CPU under 1 %.
//
//   build/bench/bench_clipboard_watch [SECONDS]    (60 unless given)

#include "app_harness.h"
#include "proc_status.h"
#include "ui/clipboard_watch.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

using namespace velmora;
using namespace velmora::testing;

using velmora::bench::rss_mib;

namespace {

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `seconds`; the CPU share of the process meanwhile, in %.
double cpu_share_over(int seconds)
{
    const double cpu_before = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    return 100.0 * (cpu_seconds() - cpu_before) / (double(wall.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppHarness app;

    // 50 MB of UTF-8: 25 million Cyrillic letters, after a word.
    QGuiApplication::clipboard()->setText(QStringLiteral("книги ") + QString(25'000'000, u'ж'));
    const double off_share = cpu_share_over(std::min(seconds, 10));
    const double baseline = rss_mib();
    std::printf("watch off, 50 MB on the clipboard: RSS %.1f MiB, CPU %.2f %%\n", baseline, off_share);

    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    const double on_share = cpu_share_over(seconds);
    const double on = rss_mib();
    std::printf(
        "watch on for %d s: RSS %.1f MiB (%+.1f MiB), CPU %.2f %%, clipboard read %d time(s), entry %lld characters\n",
        seconds, on, on - baseline, on_share, app.window->clipboard_watch().reads(),
        static_cast<long long>(app.window->clipboard_watch().last_clipboard().size()));
    // For comparison: the watch on with a word on the clipboard, the entry holding that word.
    QGuiApplication::clipboard()->setText(QStringLiteral("читати"));
    const double word_share = cpu_share_over(std::min(seconds, 10));
    std::printf("watch on, a word on the clipboard: RSS %.1f MiB, CPU %.2f %%\n", rss_mib(), word_share);
    std::printf("goals: RSS within 10 MB of the baseline, CPU under 1 %%\n");
    return 0;
}
