// The pronunciation button: its look after each table display, and playback through a
// stand-in player that records what it was given.

#include "app/button_look.h"
#include "patience.h"
#include "app/pronunciation.h"
#include "app_harness.h"
#include "services/http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// A stand-in "xdg-open" first on PATH that writes each argument it gets to a log and exits
// with `exit_code` (xdg-open exits with 3 when no application opens the file's type).
class StandInPlayer {
public:
    // Builds the script and puts its directory on PATH. The tests declare the player before the
    // harness, so the window is destroyed first and the script outlives it.
    explicit StandInPlayer(int exit_code = 0)
    {
        old_path_ = qgetenv("PATH");
        // The log lives in the temporary directory and is removed together with it.
        log_ = dir_.filePath(QStringLiteral("played.log"));
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        // Each run appends its first argument as one line, so several runs add up in the log. With
        // an exit_code of 3 the script's last line is "exit 3", and the argument is logged even
        // when the player is meant to fail.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_.toUtf8() + "'\nexit "
                     + QByteArray::number(exit_code) + "\n");
        // Closing writes out the buffered script before anything can run it.
        script.close();
        // Without the owner's execute permission the search along PATH would not start this file.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + old_path_);
    }
    // The old PATH is put back before the members are destroyed, so it never names the removed
    // directory.
    ~StandInPlayer() { qputenv("PATH", old_path_); }
    // Reads the log afresh on each call, so it can be polled. Before the first run there is no log
    // file, which counts as nothing played.
    QStringList played() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The log ends in a newline, which would otherwise give an empty last entry.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QByteArray old_path_;
};

// A file that cannot be opened reads as empty, which differs from the recording and so still fails
// a comparison.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length is given because the data contains a zero byte, at which a constructor taking the
// pointer alone would stop.
const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

}  // namespace

// A lookup gives the window the recording's address, a press of the button downloads it to a file,
// and the player is started on that file. Download and player run asynchronously, so the tests
// attach a QSignalSpy before the press and wait for player_started or playback_failed. Tests that
// start a player put a StandInPlayer on PATH first, so no real application opens.
class TestPronunciation : public QObject {
    Q_OBJECT
private slots:
    void recording_found_makes_the_button_green_and_enabled();
    void failed_lemma_search_leaves_the_button_disabled_in_default_colours();
    void press_downloads_to_a_private_mp3_file_and_starts_the_player();
    void two_quick_presses_give_two_downloads_and_two_files();
    void download_failures_are_reported_data();
    void download_failures_are_reported();
    void press_without_recording_warns();
    void recording_named_with_http_on_the_service_host_is_fetched_over_https();
};

void TestPronunciation::recording_found_makes_the_button_green_and_enabled()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QPushButton *button = app.window->btn_audio();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音（利用可）"));
    const QColor green(QStringLiteral("lightgreen"));
    QCOMPARE(app::button_look(button), (app::ButtonLook{green, green}));
    // The fake names its recording by a path that resolves against the service root, and the
    // controller must hold the full address.
    QCOMPARE(app.window->controller().current_audio_url(), std::optional<QUrl>(app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")))));
    // The green shows on screen: it is the button's most common colour.
    const QImage image = button->grab().toImage();
    // Counts the pixels by colour. The mask drops the alpha byte, so pixels with the same red,
    // green and blue share one entry.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    // Starting from black is harmless: if the image has no black pixel, counts.value() gives 0 and
    // the first colour seen replaces it.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    QCOMPARE(QColor(most).name(), green.name());
}

void TestPronunciation::failed_lemma_search_leaves_the_button_disabled_in_default_colours()
{
    AppHarness app;
    // This lookup finds a recording and turns the button green, so the checks below show that the
    // failed search resets it, not just that it starts out plain.
    app.look_up(QStringLiteral("книги"));
    app.lemma.set_status(404);
    app.look_up(QStringLiteral("книга"));
    QPushButton *button = app.window->btn_audio();
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音"));
    QCOMPARE(app::button_look(button), app::ButtonLook{});
    // An empty style sheet shows that the green was removed and not covered by another style.
    QCOMPARE(button->styleSheet(), QString());
}

void TestPronunciation::press_downloads_to_a_private_mp3_file_and_starts_the_player()
{
    StandInPlayer player;
    AppHarness app;
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    // The spy is attached before the press so that no signal can be missed.
    QSignalSpy started(&app.window->pronunciation(), &app::Pronunciation::player_started);
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    QVERIFY(started.wait(velmora::testing::PATIENCE_MS));
    const QString path = started.at(0).at(0).toString();
    QVERIFY(path.endsWith(QStringLiteral(".mp3")));
    // The file must lie directly in the temporary directory, not in a subdirectory of it.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(file_bytes(path), recording);
    // The permissions are masked to the read and write bits of group and others, and none may be
    // set: the file is readable and writable by its owner alone.
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // The signal tells that the player was started, not that the script has already written its
    // log, so the log is polled.
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), QStringList{path}, velmora::testing::PATIENCE_MS);
    QCOMPARE(app.take_dialogs(), QStringList());
    // The download went out without our browser User-Agent.
    const LoggedRequest download = app.lemma.requests().last();
    QCOMPARE(download.path, QByteArray("/audio/knyha.mp3"));
    QVERIFY(!download.header("User-Agent").contains("Quillstar"));
    // The file is still there after playback has started, so the test removes it itself.
    QFile::remove(path);
}

void TestPronunciation::two_quick_presses_give_two_downloads_and_two_files()
{
    StandInPlayer player;
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QSignalSpy started(&app.window->pronunciation(), &app::Pronunciation::player_started);
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    // The second press does not wait for the first download, so the two overlap.
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, velmora::testing::PATIENCE_MS);
    const QString first = started.at(0).at(0).toString();
    const QString second = started.at(1).at(0).toString();
    QVERIFY(first != second);
    // Both files must exist at the same time: the second download may neither overwrite nor delete
    // the first one's file.
    QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
    QTRY_COMPARE_WITH_TIMEOUT(player.played().size(), 2, velmora::testing::PATIENCE_MS);
    // Only requests for the recording are counted, because the same log also holds the lemma
    // search.
    int downloads = 0;
    for (const LoggedRequest &r : app.lemma.requests())
        downloads += r.path == "/audio/knyha.mp3";
    QCOMPARE(downloads, 2);
    QFile::remove(first);
    QFile::remove(second);
}

// The fault selects the setup in the test below, and description_part must occur somewhere in the
// dialog's text. Rows named player-exits- carry the player's exit code at the end of the fault
// string.
void TestPronunciation::download_failures_are_reported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("description_part");
    QTest::newRow("recording answered with 404") << "404" << "404";
    QTest::newRow("recording stalls past the time-out") << "stall" << "タイムアウト";
    QTest::newRow("no player can be started") << "no-player" << "xdg-open";
    // Exit code 3 must add a hint about an application for MP3 files; for the next row's code 1
    // the bare sentence is enough.
    QTest::newRow("no application for MP3 files: the player exits with 3")
        << "player-exits-3" << "xdg-open が終了コード 3 で終了しました。MP3 を再生できるアプリケーション";
    QTest::newRow("the player fails to play the file: it exits with 1")
        << "player-exits-1" << "xdg-open が終了コード 1 で終了しました。";
    QTest::newRow("a recording over 16 MiB") << "oversized" << "the answer is larger than 16 MiB";
    QTest::newRow("a web page instead of a recording") << "html" << "unexpected content type \"text/html";
    QTest::newRow("a recording redirected to plain http") << "http-redirect" << "refused a redirect from https to unencrypted http";
    QTest::newRow("a recording named with http on another host") << "http-elsewhere" << "refused to fetch a recording over unencrypted http: http://127.0.0.2:9/";
}

void TestPronunciation::download_failures_are_reported()
{
    QFETCH(QString, fault);
    QFETCH(QString, description_part);
    // A player that fails is the only fault of these rows; the others have a working one.
    const int player_exit = fault.startsWith(u"player-exits-") ? fault.section(u'-', 2).toInt() : 0;
    StandInPlayer player(player_exit);
    // The stall row delays the recording by 2000 ms, well past the 600 ms given here.
    AppHarness app(600);
    // Saved for the no-player row, which points PATH at a temporary directory that is deleted by
    // the end of that statement, so no xdg-open can be found.
    const QByteArray old_path = qgetenv("PATH");
    if (fault == u"404")
        app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), "gone", 404);
    else if (fault == u"stall")
        app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording, 200, 2000);
    else if (fault == u"oversized") {
        HttpReply reply = HttpReply::html(recording, 200, "audio/mpeg");
        // The filler alone equals the limit, and the recording's own bytes carry the answer over
        // it.
        reply.filler_bytes = services::MAX_RECORDING_BYTES;
        app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), reply);
    } else if (fault == u"html")
        app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), HttpReply::html("<html><body>Sign in</body></html>"));
    else if (fault == u"http-elsewhere")
        app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")}, QStringLiteral("http://127.0.0.2:9/knyha.mp3"));
    else if (fault == u"http-redirect")
        app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), HttpReply::redirect("http://127.0.0.1:9/knyha.mp3"));
    else if (fault == u"no-player")
        qputenv("PATH", QTemporaryDir().path().toUtf8());
    app.look_up(QStringLiteral("книги"));
    QSignalSpy failed(&app.window->pronunciation(), &app::Pronunciation::playback_failed);
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    // A refused address is reported at once, from the press itself.
    const bool reported = !failed.isEmpty() || failed.wait(velmora::testing::PATIENCE_MS);
    qputenv("PATH", old_path);
    QVERIFY(reported);
    const QStringList shown = app.take_dialogs();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("エラー|音声を再生できませんでした: ")), qPrintable(shown[0]));
    QVERIFY2(shown[0].contains(description_part), qPrintable(shown[0]));
    // A playback failure belongs to the button alone: the status of the finished lookup stays.
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
}

void TestPronunciation::press_without_recording_warns()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    // The lemma picker leaves the button as it was, but this search found no recording.
    app.look_up(QStringLiteral("брав"));
    // An enabled button therefore does not prove that there is a recording; the press itself has
    // to check.
    QVERIFY(app.window->btn_audio()->isEnabled());
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("警告|この単語の発音データは見つかりませんでした。")});
}

void TestPronunciation::recording_named_with_http_on_the_service_host_is_fetched_over_https()
{
    // The fake serves only https: the download succeeds only if it went over https.
    StandInPlayer player;
    AppHarness app;
    QUrl plain = app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")));
    // The scheme alone changes; host and port stay those of the fake, which is what allows the
    // switch to https. The same http scheme on another host is refused in the failure rows above.
    plain.setScheme(QStringLiteral("http"));
    app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")}, plain.toString());
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    // The controller keeps the address as the service named it, so the change to https happens
    // later, when the recording is fetched.
    QCOMPARE(app.window->controller().current_audio_url(), std::optional<QUrl>(plain));
    QSignalSpy started(&app.window->pronunciation(), &app::Pronunciation::player_started);
    QTest::mouseClick(app.window->btn_audio(), Qt::LeftButton);
    QVERIFY(started.wait(PATIENCE_MS));
    // The file's content shows that the real recording arrived, not just that some player was
    // started.
    QCOMPARE(file_bytes(started.at(0).at(0).toString()), recording);
    QCOMPARE(app.lemma.requests().last().path, QByteArray("/audio/knyha.mp3"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QFile::remove(started.at(0).at(0).toString());
}

QTEST_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
