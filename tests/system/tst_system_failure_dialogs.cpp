// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace
// of with_fake_dictionaries.sh, driven only through its keyboard as a user would (xdotool):
// a lookup or a pronunciation ends in a failure dialog, the dialog is closed with its button,
// and the program is still alive and completes the next lookup. The dialogs are the
// production ones, modal for the window: a dialog that ran its own event loop inside the
// handler that found the failure would have freed that handler's reply under it, and the
// program died when the dialog was closed.

#include "system_world.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::testing;

namespace {

// Runs a command to its end; its standard output, trimmed.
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

class TestSystemFailureDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void closing_a_failure_dialog_leaves_the_program_working_data();
    void closing_a_failure_dialog_leaves_the_program_working();

private:
    // The program's visible top-level windows (X window ids).
    QStringList visible_windows(qint64 pid) const;
    void xdotool(const QStringList &arguments);

    QProcess xvfb_;
    QString display_;
};

void TestSystemFailureDialogs::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool))));
    // Xvfb picks a free display itself and writes its number on standard output. It must not
    // reset itself when a program (each row's) goes away: the next would find no server.
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(xvfb_.waitForStarted(10'000), qPrintable(xvfb_.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(xvfb_.canReadLine(), 60'000);
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine()).trimmed();
    // A Ukrainian keyboard layout, as a learner types with: xdotool then types the Cyrillic
    // words with the layout's own keys. Without it, xdotool maps each letter onto a spare key
    // just before pressing it, and a program that has not yet read the new map types another
    // letter.
    bool ok = false;
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("ua")}, display_, &ok);
    QVERIFY2(ok, "setxkbmap -layout ua failed (x11-xkb-utils, which Xvfb depends on)");
}

void TestSystemFailureDialogs::cleanupTestCase()
{
    xvfb_.terminate();
    xvfb_.waitForFinished(10'000);
}

QStringList TestSystemFailureDialogs::visible_windows(qint64 pid) const
{
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid)},
                            display_);
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestSystemFailureDialogs::xdotool(const QStringList &arguments)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, display_, &ok);
    QVERIFY2(ok, qPrintable(QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed")));
}

void TestSystemFailureDialogs::closing_a_failure_dialog_leaves_the_program_working_data()
{
    // The fake knows these words (velmora-fake-dictionaries --port), and the recordings.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("recording_name");  // empty: 発音 is not pressed
    // The system's temporary folder as the program finds it (TMPDIR): the usual one, or a
    // small file system mounted for the row and filled to the last byte (tst_recording_downloads
    // meets a read-only one and a short write besides).
    QTest::addColumn<bool>("full_temp_folder");
    QTest::newRow("a recording over the 16 MiB cap") << QStringLiteral("завеликий") << QStringLiteral("oversized") << false;
    QTest::newRow("a recording served as a web page") << QStringLiteral("несумісний") << QStringLiteral("wrongtype") << false;
    QTest::newRow("a recording that fails part-way") << QStringLiteral("обірваний") << QStringLiteral("cutshort") << false;
    QTest::newRow("a recording for a full temporary folder") << QStringLiteral("записаний") << QStringLiteral("recorded") << true;
    QTest::newRow("a search the server answers with 500") << QStringLiteral("збійний") << QString() << false;
    QTest::newRow("a page without an inflection table") << QStringLiteral("безтабличний") << QString() << false;
}

void TestSystemFailureDialogs::closing_a_failure_dialog_leaves_the_program_working()
{
    QFETCH(QString, word);
    QFETCH(QString, recording_name);
    QFETCH(bool, full_temp_folder);
    const bool press_audio = !recording_name.isEmpty();
    const auto searched = [](const QString &w) {
        return QStringLiteral("slovnyk.ua GET /index.php?swrd=") + QString::fromLatin1(QUrl::toPercentEncoding(w));
    };
    const QString lemma_search = searched(word);
    const QString search_post = QStringLiteral("lcorp.ulif.org.ua POST /dictua/");
    const QString recording = QStringLiteral("slovnyk.ua GET /audio/%1.mp3").arg(recording_name);
    const QString next_word = QStringLiteral("гаразд");
    const QString next_search = searched(next_word);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A player that only notes what it was given.
    QTemporaryDir tools;
    const QString played = tools.filePath(QStringLiteral("played.log"));
    {
        QFile player(tools.filePath(QStringLiteral("xdg-open")));
        QVERIFY(player.open(QIODevice::WriteOnly));
        player.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + played.toUtf8() + "'\n");
        player.close();
        player.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    environment.insert(QStringLiteral("PATH"), tools.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    // In the namespace's own mounts: nothing outside sees them.
    const QString small = tools.filePath(QStringLiteral("temp"));
    auto unmount = qScopeGuard([&] {
        if (full_temp_folder)
            QProcess::execute(QStringLiteral("umount"), {small});
    });
    if (full_temp_folder) {
        QVERIFY(QDir().mkpath(small));
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                              QStringLiteral("size=256k"), QStringLiteral("velmora-small"), small}),
                 0);
        QFile filler(QDir(small).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        environment.insert(QStringLiteral("TMPDIR"), small);
    }
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10'000), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });

    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = visible_windows(program.processId())).size() == 1, 60'000);
    const QString main_window = windows.first();

    // The entry has the focus when the window opens.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    const int searches_before = count_requests(search_post);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(count_requests(lemma_search), 1, 60'000);

    if (press_audio) {
        QTRY_VERIFY_WITH_TIMEOUT(count_requests(search_post) > searches_before, 60'000);
        // The pronunciation button is enabled once the page has been read and shown, which
        // nothing outside the program can see: press it, and if it was not ready (the focus
        // passed it by), type the word again (a printable key goes to the entry), look it up
        // from memory and press again, a little later each time.
        for (int attempt = 1; attempt <= 5 && count_requests(recording) == 0; ++attempt) {
            if (attempt > 1) {
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
            QTest::qWait(1000 * attempt);
            // From the entry: 取得, the clipboard button, 発音.
            xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                     QStringLiteral("space")});
            if (QTest::qWaitFor([&] { return count_requests(recording) > 0; }, 5000))
                break;
        }
        QCOMPARE(count_requests(recording), 1);
    }

    // The failure dialog opens over the window; closed with its default button (OK).
    QTRY_VERIFY_WITH_TIMEOUT((windows = visible_windows(program.processId())).size() == 2, 60'000);
    windows.removeAll(main_window);
    QCOMPARE(windows.size(), 1);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(visible_windows(program.processId()), QStringList{main_window}, 60'000);

    // Whatever the closed dialog's handler left queued has run by now.
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);
    if (full_temp_folder) {
        // Nothing was handed to the player, and no part of the recording is left.
        QVERIFY2(!QFileInfo::exists(played), qPrintable(played));
        QCOMPARE(QDir(small).entryList({QStringLiteral("velmora-*")}, QDir::Files), QStringList());
    }

    // The next lookup: the focus is back in the entry with its text selected.
    const int searches_now = count_requests(search_post);
    const int next_searches_before = count_requests(next_search);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), next_word});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(count_requests(next_search) > next_searches_before, 60'000);
    QTRY_VERIFY_WITH_TIMEOUT(count_requests(search_post) > searches_now, 60'000);
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);
    // No dialog: the lookup completed.
    QCOMPARE(visible_windows(program.processId()), QStringList{main_window});
}

QTEST_GUILESS_MAIN(TestSystemFailureDialogs)
#include "tst_system_failure_dialogs.moc"
