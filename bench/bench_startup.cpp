// Start-up of the shipped program against reference windows that show what it shows: time from
// process start to the first frame painted, and the resident memory two seconds after that
// frame, when the program sits idle with its connections open.
//
//   velmora-declension   the shipped program as built (build/src/app/velmora-declension),
//                        unmodified: first_frame_probe.so is preloaded into it and reports
//                        the first frame of its window
//   matched              startup_label_window matched: one QLabel of the program window's size
//                        (taken from the program's own first frame) showing every text of that
//                        frame in the font the window draws it in. The goals compare with it.
//   connected            the matched label, which after its first frame also opens the two TLS
//                        connections the program keeps warm: what those connections cost alone
//   top-bar              one QLabel with the top bar's texts in its font: the lightest window
//                        with Japanese text
//   plain                the matched texts in plain QLabels, one per font: the same faces
//                        without Qt's rich-text engine, which one QLabel of several fonts needs
//
// All run as child processes on the offscreen platform with the same probe. The program opens
// its connections to the two dictionaries right after its first frame, so the benchmark runs
// only inside tests/system/with_fake_dictionaries.sh, where the dictionaries' host names lead
// to the local fake dictionaries (nothing leaves this machine):
//
//   bash tests/system/with_fake_dictionaries.sh build/tests/support/velmora-fake-dictionaries
//       build/bench/bench_startup --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// (one command line)
//
// Manual time is the time to the first frame; the counters are the idle resident set
// (VmRSS) and the anonymous memory in it (RssAnon), in MiB. A summary with the medians and
// their ratios to the matched label follows the table.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int idle_ms = 2000;
constexpr int patience_ms = 60'000;  // for the first frame of a program on a loaded machine

long long monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Startup {
    double first_frame_ms = 0;
    double rss_mib = 0;
    double rss_anon_mib = 0;
    QSize window;
    std::map<QString, long long> rss_kb_by_mapping;  // "[anon]", "[heap]" or a file's name
};

// The resident kB of each mapping of /proc/PID/smaps, summed by what is mapped.
std::map<QString, long long> rss_by_mapping(qint64 pid)
{
    std::map<QString, long long> sums;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return sums;
    QString mapped;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            mapped = fields.size() >= 6 ? QString::fromUtf8(fields[5]).section(u'/', -1) : QStringLiteral("[anon]");
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            sums[mapped] += fields[1].toLongLong();
        }
    }
    return sums;
}

// A field of /proc/PID/status in kB ("VmRSS:    81234 kB"), or -1.
long long status_kb(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

std::variant<Startup, QString> run_once(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FIRST_FRAME_PROBE));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);

    const long long started = monotonic_ns();
    child.start(program, arguments);
    if (!child.waitForStarted(patience_ms))
        return QStringLiteral("%1 did not start: %2").arg(program, child.errorString());

    QByteArray printed;
    long long frame_at = -1;
    QSize window;
    const QDeadlineTimer deadline(patience_ms);
    while (frame_at < 0) {
        if (!child.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            child.kill();
            child.waitForFinished();
            return QStringLiteral("%1 reported no first frame; it printed:\n%2")
                .arg(program, QString::fromUtf8(printed + child.readAllStandardError()));
        }
        printed += child.readAllStandardError();
        for (const QByteArray &line : printed.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "velmora-first-frame") {
                frame_at = parts[1].toLongLong();
                const QList<QByteArray> size = parts[2].split('x');
                window = QSize(size.value(0).toInt(), size.value(1).toInt());
            }
        }
    }
    if (child.waitForFinished(idle_ms))
        return QStringLiteral("%1 ended while idle (status %2):\n%3")
            .arg(program)
            .arg(child.exitCode())
            .arg(QString::fromUtf8(printed + child.readAllStandardError()));

    QFile status(QStringLiteral("/proc/%1/status").arg(child.processId()));
    const QByteArray fields = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
    const long long rss_kb = status_kb(fields, "VmRSS");
    const long long anon_kb = status_kb(fields, "RssAnon");
    std::map<QString, long long> by_mapping = rss_by_mapping(child.processId());
    child.terminate();  // the program ends on SIGTERM
    if (!child.waitForFinished(patience_ms)) {
        child.kill();
        child.waitForFinished();
    }
    if (rss_kb < 0)
        return QStringLiteral("no VmRSS for %1").arg(program);
    return Startup{double(frame_at - started) / 1e6, double(rss_kb) / 1024.0, double(anon_kb) / 1024.0, window,
                   std::move(by_mapping)};
}

struct Target {
    const char *name;
    QString program;
    QStringList arguments;
};

std::map<std::string, std::vector<Startup>> runs;

void startup(benchmark::State &state, const Target &target)
{
    for (auto _ : state) {
        auto outcome = run_once(target.program, target.arguments);
        if (const QString *error = std::get_if<QString>(&outcome)) {
            state.SkipWithError(error->toStdString().c_str());
            break;
        }
        const Startup &run = std::get<Startup>(outcome);
        state.SetIterationTime(run.first_frame_ms / 1000.0);
        state.counters["idle_rss_MiB"] = run.rss_mib;
        state.counters["idle_anon_MiB"] = run.rss_anon_mib;
        runs[target.name].push_back(run);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double first_frame_ms;
    double rss_mib;
    double rss_anon_mib;
    size_t count;
};

Medians medians_of(const std::vector<Startup> &list)
{
    std::vector<double> frame, rss, anon;
    for (const Startup &run : list) {
        frame.push_back(run.first_frame_ms);
        rss.push_back(run.rss_mib);
        anon.push_back(run.rss_anon_mib);
    }
    return {median(frame), median(rss), median(anon), list.size()};
}

// Where the idle memory of `more` beyond that of `less` lies: the mappings whose median resident
// size differs by at least 64 kB, largest first.
void print_differences(const char *more, const char *less)
{
    const auto medians_by_mapping = [](const std::vector<Startup> &list) {
        std::map<QString, std::vector<double>> values;
        for (const Startup &run : list) {
            for (const auto &[mapped, kb] : run.rss_kb_by_mapping)
                values[mapped];
        }
        for (const Startup &run : list) {
            for (auto &[mapped, kbs] : values) {
                const auto found = run.rss_kb_by_mapping.find(mapped);
                kbs.push_back(found == run.rss_kb_by_mapping.end() ? 0.0 : double(found->second));
            }
        }
        std::map<QString, double> result;
        for (const auto &[mapped, kbs] : values)
            result[mapped] = median(kbs);
        return result;
    };
    std::map<QString, double> by_mapping;  // kB of `more` less kB of `less`
    for (const auto &[mapped, kb] : medians_by_mapping(runs[more]))
        by_mapping[mapped] += kb;
    for (const auto &[mapped, kb] : medians_by_mapping(runs[less]))
        by_mapping[mapped] -= kb;
    std::vector<std::pair<double, QString>> differences;
    double total = 0;
    for (const auto &[mapped, difference] : by_mapping) {
        total += difference;
        differences.emplace_back(difference, mapped);
    }
    std::sort(differences.begin(), differences.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
    std::printf("\nidle RSS of %s beyond %s: %+.1f MiB, by mapping (medians, MiB)\n", more, less, total / 1024.0);
    for (const auto &[difference, mapped] : differences) {
        if (std::abs(difference) >= 64)
            std::printf("  %+6.2f  %s\n", difference / 1024.0, qPrintable(mapped));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("VELMORA_FAKE_WORLD")) {
        std::fprintf(stderr,
                     "bench_startup: the program connects to its dictionaries after its first frame; run this "
                     "inside tests/system/with_fake_dictionaries.sh (see the top of bench/bench_startup.cpp)\n");
        return 1;
    }

    const QString program = QStringLiteral(VELMORA_PROGRAM_FILE);
    const QString label = QStringLiteral(VELMORA_LABEL_WINDOW);
    // One unmeasured run of each first: the libraries and fonts are then in the page cache for
    // every measured run, and the program's window size is known.
    auto first = run_once(program, {});
    if (const QString *error = std::get_if<QString>(&first)) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(*error));
        return 1;
    }
    const QSize window = std::get<Startup>(first).window;
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());

    static const char *const references[] = {"matched", "connected", "top-bar", "plain"};
    std::vector<Target> targets{{"velmora-declension", program, {}}};
    for (const char *reference : references) {
        targets.push_back({reference, label, {size, QString::fromLatin1(reference)}});
        run_once(label, targets.back().arguments);
    }
    for (const Target &target : targets)
        benchmark::RegisterBenchmark((std::string("startup/") + target.name).c_str(), startup, target)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Medians shipped = medians_of(runs["velmora-declension"]);
    const Medians matched = medians_of(runs["matched"]);
    std::printf("\nwindow %s; medians of %zu runs each, idle %d ms after the first frame\n", qPrintable(size),
                shipped.count, idle_ms);
    std::printf("%-20s %12s %14s %14s %24s\n", "", "first frame", "idle RSS", "idle anon", "program / this");
    for (const Target &target : targets) {
        const Medians these = medians_of(runs[target.name]);
        std::printf("%-20s %9.1f ms %10.1f MiB %10.1f MiB", target.name, these.first_frame_ms, these.rss_mib,
                    these.rss_anon_mib);
        if (these.count && these.first_frame_ms > 0 && these.rss_mib > 0 && &target != &targets.front())
            std::printf("      %5.2fx %5.2fx", shipped.first_frame_ms / these.first_frame_ms,
                        shipped.rss_mib / these.rss_mib);
        std::printf("\n");
    }
    print_differences("velmora-declension", "connected");
    print_differences("connected", "matched");
    if (matched.count && matched.first_frame_ms > 0 && matched.rss_mib > 0)
        std::printf("goals against matched: first frame %.2fx, idle RSS %.2fx (each at most 1.3x)\n",
                    shipped.first_frame_ms / matched.first_frame_ms, shipped.rss_mib / matched.rss_mib);
    return 0;
}
