// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace
// of with_fake_dictionaries.sh, driven by its keyboard (xdotool), is ended by a termination
// signal while something is under way: a lemma search or a table search the fake never
// answers, a recording download that never ends, a failure dialog open. It ends with status
// 0 each time, writes no crash report, and leaves no process behind. (It used to die with
// SIGSEGV when a request outlived the network manager that carried it.)

#include "system_world.h"

#include "app/crash_report.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>

#include <sys/types.h>
#include <signal.h>

using namespace velmora::testing;

namespace {

// The termination signals the program ends on, by name.
const QList<std::pair<const char *, int>> termination_signals{
    {"SIGTERM", SIGTERM},
    {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},
};

QString run(const QString &program, const QStringList &arguments, const QString &display, bool *ok = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60'000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int count_requests(const QString &line)
{
    return int(SystemWorld::log(QStringLiteral("request")).count(line));
}

}  // namespace

class TestSystemQuitting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void a_termination_signal_ends_the_program_cleanly_data();
    void a_termination_signal_ends_the_program_cleanly();

private:
    QStringList visible_windows(qint64 pid) const;
    void xdotool(const QStringList &arguments);

    QProcess xvfb_;
    QString display_;
};

void TestSystemQuitting::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool))));
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(xvfb_.waitForStarted(10'000), qPrintable(xvfb_.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(xvfb_.canReadLine(), 60'000);
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine()).trimmed();
    // A Ukrainian keyboard layout, as a learner types with, so that xdotool types the words with
    // the layout's own keys.
    bool ok = false;
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("ua")}, display_, &ok);
    QVERIFY2(ok, "setxkbmap -layout ua failed (x11-xkb-utils, which Xvfb depends on)");
}

void TestSystemQuitting::cleanupTestCase()
{
    xvfb_.terminate();
    xvfb_.waitForFinished(10'000);
}

QStringList TestSystemQuitting::visible_windows(qint64 pid) const
{
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid)},
                            display_);
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestSystemQuitting::xdotool(const QStringList &arguments)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, display_, &ok);
    QVERIFY2(ok, qPrintable(QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed")));
}

void TestSystemQuitting::a_termination_signal_ends_the_program_cleanly_data()
{
    // The fake knows these words (velmora-fake-dictionaries --port).
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("under_way");  // the request line the program waits for ("": a dialog is open)
    QTest::addColumn<bool>("press_audio");
    QTest::addColumn<int>("signal_number");
    const QList<std::tuple<const char *, QString, QString, bool>> states{
        {"a lemma search", QStringLiteral("безвідповідний"),
         QStringLiteral("slovnyk.ua GET /index.php?swrd=")
             + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("безвідповідний"))),
         false},
        {"a table search", QStringLiteral("застійний"), QStringLiteral("lcorp.ulif.org.ua POST /dictua/"), false},
        {"a recording download", QStringLiteral("завислий"), QStringLiteral("slovnyk.ua GET /audio/stallaudio.mp3"), true},
        {"a failure dialog open", QStringLiteral("збійний"), QString(), false},
    };
    for (const auto &[state, word, under_way, press_audio] : states)
        for (const auto &[name, signal_number] : termination_signals)
            QTest::addRow("%s under way, %s", state, name) << word << under_way << press_audio << signal_number;
}

void TestSystemQuitting::a_termination_signal_ends_the_program_cleanly()
{
    QFETCH(QString, word);
    QFETCH(QString, under_way);
    QFETCH(bool, press_audio);
    QFETCH(int, signal_number);

    QProcess program;
    // A folder of its own to run in, where a crash report would be written.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    program.setWorkingDirectory(home.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10'000), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });

    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = visible_windows(program.processId())).size() == 1, 60'000);
    const QString main_window = windows.first();
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    const QString lemma_search =
        QStringLiteral("slovnyk.ua GET /index.php?swrd=") + QString::fromLatin1(QUrl::toPercentEncoding(word));
    // The fake's log runs on over the rows: what this row adds counts.
    const int before = under_way.isEmpty() ? 0 : count_requests(under_way);
    const int searches_before = count_requests(lemma_search);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(count_requests(lemma_search) > searches_before, 60'000);

    if (press_audio) {
        // 発音 is enabled once the table is shown, which nothing outside can see: press it
        // until the download starts (see tst_system_failure_dialogs).
        for (int attempt = 1; attempt <= 5 && count_requests(under_way) == before; ++attempt) {
            if (attempt > 1) {
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
            QTest::qWait(1000 * attempt);
            xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                     QStringLiteral("space")});
            if (QTest::qWaitFor([&] { return count_requests(under_way) > before; }, 5000))
                break;
        }
    }
    if (under_way.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(visible_windows(program.processId()).size(), 2, 60'000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(count_requests(under_way) > before, 60'000);
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(program.processId()), signal_number), 0);
    QVERIFY2(program.waitForFinished(30'000), "the program did not end on the signal");
    stop.dismiss();
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!errors.contains("crash") && !errors.contains("unhandled"), errors.constData());
    QVERIFY(!QFile::exists(QDir(home.path()).filePath(QString::fromLatin1(velmora::app::CRASH_LOG_NAME))));
}

QTEST_GUILESS_MAIN(TestSystemQuitting)
#include "tst_system_quitting.moc"
