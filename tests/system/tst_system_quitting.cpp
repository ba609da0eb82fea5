// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace
// of with_fake_dictionaries.sh, driven by its keyboard (xdotool), is ended by a termination
// signal while something is under way: a lemma search or a table search the fake never
// answers, a recording download that never ends, a failure dialog open. It ends with status
// 0 each time, writes no crash report, and leaves no process behind. (It used to die with
// SIGSEGV when a request outlived the network manager that carried it.)

#include "system_world.h"
#include "x_display.h"

#include "app/crash_report.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>

#include <signal.h>
#include <sys/types.h>

using namespace velmora::testing;

namespace {

// The termination signals the program ends on, by name.
const QList<std::pair<const char *, int>> termination_signals{
    {"SIGTERM", SIGTERM},
    {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},
};

}  // namespace

class TestSystemQuitting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void a_termination_signal_ends_the_program_cleanly_data();
    void a_termination_signal_ends_the_program_cleanly();

private:
    XDisplay display_;
};

void TestSystemQuitting::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    // One server for every row, the Ukrainian layout typing the words.
    QVERIFY2(display_.start(QSize(1280, 800), XDisplay::Keyboard::Ukrainian), qPrintable(display_.error()));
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
        {"a recording download", QStringLiteral("завислий"), QStringLiteral("slovnyk.ua GET /audio/stallaudio.mp3"),
         true},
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
    QVERIFY2(display_.start_program(program, QStringLiteral(VELMORA_PROGRAM), display_.environment()),
             qPrintable(display_.error()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });

    const QString main_window = display_.only_window(program.processId());
    QVERIFY2(!main_window.isEmpty(), "the program's window did not come");
    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    const QString lemma_search = QStringLiteral("slovnyk.ua GET /index.php?swrd=")
        + QString::fromLatin1(QUrl::toPercentEncoding(word));
    // The fake's log runs on over the rows: what this row adds counts.
    const int before = under_way.isEmpty() ? 0 : SystemWorld::count_requests(under_way);
    const int searches_before = SystemWorld::count_requests(lemma_search);
    display_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::count_requests(lemma_search) > searches_before, 60'000);

    if (press_audio) {
        // 発音 turns light green once the table is shown: then it can be pressed (from the
        // entry: 取得, the clipboard button, 発音).
        QTRY_VERIFY_WITH_TIMEOUT(shows_colour(display_.grab(main_window), qRgb(0x90, 0xee, 0x90), 100), 60'000);
        display_.xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("space")});
    }
    if (under_way.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(display_.visible_windows(program.processId()).size(), 2, 60'000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::count_requests(under_way) > before, 60'000);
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
