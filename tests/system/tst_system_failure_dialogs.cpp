// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace
// of with_fake_dictionaries.sh, driven only through its keyboard as a user would (xdotool):
// a lookup or a pronunciation ends in a failure dialog, the dialog is closed with its button,
// and the program is still alive and completes the next lookup. The dialogs are the
// production ones, modal for the window: a dialog that ran its own event loop inside the
// handler that found the failure would have freed that handler's reply under it, and the
// program died when the dialog was closed.

#include "system_world.h"
#include "x_display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::testing;

class TestSystemFailureDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void closing_a_failure_dialog_leaves_the_program_working_data();
    void closing_a_failure_dialog_leaves_the_program_working();

private:
    XDisplay display_;
};

void TestSystemFailureDialogs::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    // One server for every row, the Ukrainian layout typing the words.
    QVERIFY2(display_.start(QSize(1280, 800), XDisplay::Keyboard::Ukrainian), qPrintable(display_.error()));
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
    QTest::newRow("a recording over the 16 MiB cap")
        << QStringLiteral("завеликий") << QStringLiteral("oversized") << false;
    QTest::newRow("a recording served as a web page")
        << QStringLiteral("несумісний") << QStringLiteral("wrongtype") << false;
    QTest::newRow("a recording that fails part-way")
        << QStringLiteral("обірваний") << QStringLiteral("cutshort") << false;
    QTest::newRow("a recording for a full temporary folder")
        << QStringLiteral("записаний") << QStringLiteral("recorded") << true;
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
    QProcessEnvironment environment = display_.environment();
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
    environment.insert(QStringLiteral("PATH"),
                       tools.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    // In the namespace's own mounts: nothing outside sees them.
    const QString small = tools.filePath(QStringLiteral("temp"));
    auto unmount = qScopeGuard([&] {
        if (full_temp_folder)
            QProcess::execute(QStringLiteral("umount"), {small});
    });
    if (full_temp_folder) {
        QVERIFY(QDir().mkpath(small));
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=256k"), QStringLiteral("velmora-small"), small}),
                 0);
        QFile filler(QDir(small).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) { }
        while (filler.write("f", 1) == 1) { }
        environment.insert(QStringLiteral("TMPDIR"), small);
    }
    QVERIFY2(display_.start_program(program, QStringLiteral(VELMORA_PROGRAM), environment),
             qPrintable(display_.error()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });

    QStringList windows;
    const QString main_window = display_.only_window(program.processId());
    QVERIFY2(!main_window.isEmpty(), "the program's window never showed");

    // The entry has the focus when the window opens.
    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    display_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), word});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(SystemWorld::count_requests(lemma_search), 1, 60'000);

    if (press_audio) {
        // The pronunciation button turns light green once the page has been read and shown:
        // then it is enabled and in the focus chain. From the entry: 取得, the clipboard
        // button, 発音.
        QTRY_VERIFY_WITH_TIMEOUT(shows_colour(display_.grab(main_window), qRgb(0x90, 0xee, 0x90), 100), 60'000);
        display_.xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("space")});
        QTRY_COMPARE_WITH_TIMEOUT(SystemWorld::count_requests(recording), 1, 60'000);
    }

    // The failure dialog opens over the window; closed with its default button (OK).
    QTRY_VERIFY_WITH_TIMEOUT((windows = display_.visible_windows(program.processId())).size() == 2, 60'000);
    windows.removeAll(main_window);
    QCOMPARE(windows.size(), 1);
    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(display_.visible_windows(program.processId()), QStringList{main_window}, 60'000);

    // The next lookup: the focus is back in the entry with its text selected. Its keys are
    // handled after whatever the closed dialog's handler left queued.
    const QString form_page = QStringLiteral("lcorp.ulif.org.ua GET /dictua/");
    const int searches_now = SystemWorld::count_requests(search_post);
    const int next_searches_before = SystemWorld::count_requests(next_search);
    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    display_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), next_word});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::count_requests(next_search) > next_searches_before, 60'000);
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::count_requests(search_post) > searches_now, 60'000);
    // The lookup has ended once the program prepares the next search's form page, after its
    // search: by then a failure would have opened its dialog.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList requests = SystemWorld::log(QStringLiteral("request"));
            return requests.indexOf(form_page, requests.lastIndexOf(search_post)) >= 0;
        }(),
        60'000);
    QCOMPARE(program.state(), QProcess::Running);
    if (full_temp_folder) {
        // Nothing was handed to the player, and no part of the recording is left.
        QVERIFY2(!QFileInfo::exists(played), qPrintable(played));
        QCOMPARE(QDir(small).entryList({QStringLiteral("velmora-*")}, QDir::Files), QStringList());
    }
    // No dialog: the lookup completed.
    QCOMPARE(display_.visible_windows(program.processId()), QStringList{main_window});
}

QTEST_GUILESS_MAIN(TestSystemFailureDialogs)
#include "tst_system_failure_dialogs.moc"
