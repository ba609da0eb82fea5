// The pronunciation button: its look after each lookup, and playback through a stand-in
// player that records what it was given.

#include "app_harness.h"
#include "patience.h"
#include "services/http_client.h"
#include "ui/button_look.h"
#include "ui/pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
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
    // The script text is built here, with the exit code and the absolute path of the log written
    // into it. With an exit code of 3 its last line reads "exit 3". It appends with >>, so several
    // plays of one test pile up in the log in the order they ran.
    explicit StandInPlayer(int exit_code = 0)
    {
        old_path_ = qgetenv("PATH");
        log_ = dir_.filePath(QStringLiteral("played.log"));
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_.toUtf8() + "'\nexit "
                     + QByteArray::number(exit_code) + "\n");
        // Closing writes out the buffered text, and it has to happen before the script is run:
        // Linux refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + old_path_);
    }
    // PATH goes back in the destructor's body, while the folder is still there; the members, and
    // the script with them, are destroyed after it.
    ~StandInPlayer() { qputenv("PATH", old_path_); }
    QStringList played() const
    {
        QFile file(log_);
        // The log does not exist until the script has run once, so a failure to open it means that
        // nothing has been played yet.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each play ends with a newline, which would leave an empty last part; SkipEmptyParts
        // drops it, so the list has one entry per play.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Declared before log_ and holding both the script and the log: the folder is removed with
    // everything in it when the object goes.
    QTemporaryDir dir_;
    QString log_;
    QByteArray old_path_;
};

// The system's temporary folder, for one test: a folder of its own (TMPDIR, which Qt's
// QDir::tempPath() follows as the program does), or `path` when given.
class TemporaryFolder {
public:
    // A given path is taken as it is and not created, which lets a test point TMPDIR at a folder
    // that does not exist.
    explicit TemporaryFolder(const QString &path = QString()) : path_(path.isEmpty() ? dir_.path() : path)
    {
        old_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(path_));
    }
    ~TemporaryFolder() { qputenv("TMPDIR", old_); }
    const QString &path() const { return path_; }
    // Matches the program's recordings by name and sorts them by name. A folder that does not
    // exist gives an empty list, the same as one without recordings.
    QStringList recordings() const { return QDir(path_).entryList({QStringLiteral("velmora-*.mp3")}, QDir::Files); }

private:
    // Must stay declared before path_: members are initialised in the order of declaration, and
    // path_ takes its default value from dir_.path().
    QTemporaryDir dir_;
    QString path_;
    QByteArray old_;
};

// Counts requests whose path is exactly `path`, whatever their method. Each comparison adds 0 or
// 1.
int requests_for(const FakeLemmaService &lemma, const QByteArray &path)
{
    int n = 0;
    for (const LoggedRequest &r : lemma.requests())
        n += r.path == path;
    return n;
}

// A file that cannot be opened reads as empty, so comparing the result with a recording fails the
// test in that case too.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length is passed because the fifth byte is a NUL: built from the bare literal, the array
// would end there with 4 bytes. The NUL also shows that a recording is carried as binary data and
// not as text.
const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

}  // namespace

// Qt Test runs the private slots in the order of their declaration and takes a slot ending in
// _data as the table of rows for the test of the same name. Each test builds its own AppHarness,
// so none relies on the lookups of another.
class TestPronunciation : public QObject {
    Q_OBJECT
private slots:
    void recording_found_makes_the_button_green_and_enabled();
    void failed_lemma_search_leaves_the_button_disabled_in_default_colours();
    void press_downloads_to_a_private_mp3_file_and_starts_the_player();
    void presses_of_one_recording_share_one_download_and_one_file();
    void a_recording_whose_file_has_gone_is_downloaded_again();
    void download_failures_are_reported_data();
    void download_failures_are_reported();
    void a_recording_keeps_its_cookies_to_itself();
    void the_button_follows_every_lookup_data();
    void the_button_follows_every_lookup();
    void press_without_recording_warns();
    void recording_named_with_http_on_the_service_host_is_fetched_over_https();
};

void TestPronunciation::recording_found_makes_the_button_green_and_enabled()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QPushButton *button = app.window->audio_button();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音（利用可）"));
    const QColor green(QStringLiteral("lightgreen"));
    QCOMPARE(ui::button_look(button), (ui::ButtonLook{green, green}));
    // The service names the recording relative to its root; the controller must hold the complete
    // address, since that is what a press fetches.
    QCOMPARE(app.window->controller().current_audio_url(),
             std::optional<QUrl>(app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")))));
    // The green shows on screen: it is the button's most common colour.
    const QImage image = button->grab().toImage();
    // Keyed by the colour without its alpha byte, so that pixels differing in nothing but alpha
    // are counted together.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    // Starts at black, which need not occur in the image: value() gives 0 for a missing key, so
    // the first colour met replaces it. With 900 green and 80 black pixels, green wins whichever
    // the hash yields first.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    // Compared by name, in the form #rrggbb, because the alpha was masked off above and the two
    // colours could differ in that alone.
    QCOMPARE(QColor(most).name(), green.name());
}

void TestPronunciation::failed_lemma_search_leaves_the_button_disabled_in_default_colours()
{
    AppHarness app;
    // This lookup succeeds first and turns the button green, so the checks below show that the
    // failed one takes the green away again, not merely that it was never set.
    app.look_up(QStringLiteral("книги"));
    app.lemma.set_status(404);
    app.look_up(QStringLiteral("книга"));
    QPushButton *button = app.window->audio_button();
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音"));
    QCOMPARE(ui::button_look(button), ui::ButtonLook{});
    // The default colours must come from having no style sheet at all; one that painted the
    // default colours by hand would fail here.
    QCOMPARE(button->styleSheet(), QString());
}

void TestPronunciation::press_downloads_to_a_private_mp3_file_and_starts_the_player()
{
    StandInPlayer player;
    AppHarness app;
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    // The spy has to exist before the press, as it records nothing that was emitted earlier.
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(velmora::testing::PATIENCE_MS));
    const QString path = started.at(0).at(0).toString();
    QVERIFY(path.endsWith(QStringLiteral(".mp3")));
    // Both sides are made absolute, so a temporary folder written with a trailing slash or as a
    // relative path compares equal.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(file_bytes(path), recording);
    // Keeps the four bits that would let the group or others read or write, and expects none of
    // them set: a mode of 0600 passes, while 0644 leaves ReadGroup and ReadOther and fails.
    QCOMPARE(
        QFileInfo(path).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    // player_started can come before the script has written its line, so the log is polled instead
    // of being read once.
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), QStringList{path}, velmora::testing::PATIENCE_MS);
    QCOMPARE(app.take_dialogs(), QStringList());
    // The download went out without our browser User-Agent.
    const LoggedRequest download = app.lemma.requests().last();
    QCOMPARE(download.path, QByteArray("/audio/knyha.mp3"));
    QVERIFY(!download.header("User-Agent").contains("Quillstar"));
    // This test uses the ordinary temporary folder, which is not removed at its end, so the
    // recording is deleted by hand.
    QFile::remove(path);
}

void TestPronunciation::presses_of_one_recording_share_one_download_and_one_file()
{
    StandInPlayer player;
    // A folder of its own, so that the counts of files below include nothing left by the program
    // or by other tests.
    TemporaryFolder temp;
    AppHarness app;
    // Slow enough that the second press comes while the first download is on its way.
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording, 200, 300);
    app.look_up(QStringLiteral("книги"));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    // Two starts from one download: the second press is neither dropped nor given a request of its
    // own, but is served when the first download arrives.
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, velmora::testing::PATIENCE_MS);
    // Pressed again once it is in: the same file, at once, with no request.
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 3, velmora::testing::PATIENCE_MS);
    const QString path = started.at(0).at(0).toString();
    for (const QList<QVariant> &arguments : std::as_const(started))
        QCOMPARE(arguments.at(0).toString(), path);
    // One request for three presses: the first made it, the second joined it and the third used
    // the finished file.
    QCOMPARE(requests_for(app.lemma, "/audio/knyha.mp3"), 1);
    // Comparing the whole list also shows that no second or partial file lies beside the
    // recording.
    QCOMPARE(temp.recordings(), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(file_bytes(path), recording);
    // The list is in parentheses because the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas.
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), (QStringList{path, path, path}), velmora::testing::PATIENCE_MS);

    // The same word looked up again keeps its file; another recording gets its own.
    app.look_up(QStringLiteral("книга"));
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 4, velmora::testing::PATIENCE_MS);
    // The word looked up differs but its recording is the same, so the file goes by the recording
    // and not by the word or by the lookup.
    QCOMPARE(started.at(3).at(0).toString(), path);
    app.lemma.add_word(QStringLiteral("добрий"), {QStringLiteral("добрий")}, QStringLiteral("/audio/dobryi.mp3"));
    app.lemma.add_audio(QStringLiteral("/audio/dobryi.mp3"), "ID3 another recording");
    app.look_up(QStringLiteral("добрий"));
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 5, velmora::testing::PATIENCE_MS);
    const QString other = started.at(4).at(0).toString();
    QVERIFY(other != path);
    QCOMPARE(file_bytes(other), QByteArray("ID3 another recording"));
    // The first recording's file stays when the second arrives; a new recording does not replace
    // the old file.
    QCOMPARE(temp.recordings().size(), 2);
    QCOMPARE(app.take_dialogs(), QStringList());
}

// The program may remember which file holds a recording, but it has to see that the file is still
// there before handing it to the player; otherwise the second press would start the player on a
// missing path.
void TestPronunciation::a_recording_whose_file_has_gone_is_downloaded_again()
{
    StandInPlayer player;
    TemporaryFolder temp;
    AppHarness app;
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(velmora::testing::PATIENCE_MS));
    // A cleaner of the temporary folder, or the user, removed it: a new one is fetched.
    QVERIFY(QFile::remove(started.at(0).at(0).toString()));
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(velmora::testing::PATIENCE_MS));
    const QString again = started.at(1).at(0).toString();
    QCOMPARE(file_bytes(again), recording);
    QCOMPARE(requests_for(app.lemma, "/audio/knyha.mp3"), 2);
    // The first file was removed above, so exactly one is expected: the one the second download
    // made.
    QCOMPARE(temp.recordings(), QStringList{QFileInfo(again).fileName()});
    QCOMPARE(app.take_dialogs(), QStringList());
}

// The `fault` column is a key that download_failures_are_reported() turns into a server answer, a
// player or a folder. A key that matches no branch there ends up in the last one, which takes the
// player away, so a new kind of fault needs its own branch.
void TestPronunciation::download_failures_are_reported_data()
{
    // Widened before the shift: 3 << 30 is 3221225472, more than a 32-bit int can hold.
    constexpr qint64 gib3 = qint64(3) << 30;
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message_part");  // what happened, in Japanese
    QTest::addColumn<QString>("details_part");  // the English description, in the details
    QTest::addColumn<QString>("file_left");     // in the temporary folder: "none" or "whole"
    // Shared by several rows, with %1 filled in for each: arg(404) gives the text for status 404.
    const QString server_error = QStringLiteral("録音のサーバーがエラーを返しました（ステータス %1）。");
    const QString not_a_recording = QStringLiteral("サーバーの応答は録音ではありませんでした。");
    const QString refused = QStringLiteral(
        "録音のアドレスが暗号化されていないか使えない転送先を指しているため、取得しませんでした。");
    QTest::newRow("recording answered with 404") << "404" << server_error.arg(404) << "HTTP 404 Not Found ("
                                                 << "none";
    // The 0.6 s in the details is the 600 ms time-out that the test gives the harness for this
    // fault; the two must change together.
    QTest::newRow("recording stalls past the time-out")
        << "stall"
        << "録音のサーバーから時間内に応答がありませんでした。"
        << "timed out: the status and headers did not arrive within 0.6 s ("
        << "none";
    // From here on "whole" marks the rows whose download succeeded and whose fault comes after it:
    // the complete file is then kept.
    QTest::newRow("no player can be started") << "no-player"
                                              << "再生のためのプログラム xdg-open を起動できませんでした。"
                                              << "could not be started"
                                              << "whole";
    QTest::newRow("no application for MP3 files: the player exits with 3")
        << "player-exits-3"
        << "MP3 ファイルを再生できるアプリケーションが見つかりませんでした（xdg-open が終了コード 3 "
           "で終了しました）。MP3 を再生できるアプリケーション"
        << "exited with status 3"
        << "whole";
    QTest::newRow("the player fails to play the file: it exits with 1") << "player-exits-1"
                                                                        << "xdg-open が終了コード 1 で終了しました。"
                                                                        << "exited with status 1"
                                                                        << "whole";
    QTest::newRow("a recording over 16 MiB leaves no part behind") << "oversized"
                                                                   << "録音が大きすぎます（16 MiB を超えています）。"
                                                                   << "the answer is larger than 16 MiB"
                                                                   << "none";
    QTest::newRow("a recording cut short leaves no part behind") << "cut"
                                                                 << "録音のダウンロードが途中で切れました。"
                                                                 << "/audio/knyha.mp3"
                                                                 << "none";
    QTest::newRow("an empty recording is not handed to the player")
        << "empty" << not_a_recording << "the answer has no body"
        << "none";
    QTest::newRow("a web page instead of a recording")
        << "html" << not_a_recording << "unexpected content type \"text/html"
        << "none";
    QTest::newRow("a recording redirected to plain http")
        << "http-redirect" << refused << "refused a redirect from https to unencrypted http"
        << "none";
    QTest::newRow("a recording named with http on another host")
        << "http-elsewhere" << refused << "refused to fetch a recording over unencrypted http: http://127.0.0.2:9/"
        << "none";
    // The failure shows at the head; the 3 GiB body is never read.
    QTest::newRow("404 with a body of 3 GiB")
        << QStringLiteral("error-body:404:%1").arg(gib3) << server_error.arg(404) << "HTTP 404 Not Found ("
        << "none";
    QTest::newRow("500 with a body of 3 GiB")
        << QStringLiteral("error-body:500:%1").arg(gib3) << server_error.arg(500) << "HTTP 500 Internal Server Error ("
        << "none";
    // A 300 is neither an error of the server nor a redirect that can be followed, so it is
    // reported in the same words as an answer of the wrong type.
    QTest::newRow("300 with text/html and no Location: not a recording")
        << "300-html" << not_a_recording << "HTTP 300 Status is not a successful answer, expected 2xx ("
        << "none";
    QTest::newRow("300 even with an audio type: only 2xx goes to the player")
        << "300-audio" << not_a_recording << "HTTP 300 Status is not a successful answer, expected 2xx ("
        << "none";
    QTest::newRow("a temporary folder that is not there") << "no-folder"
                                                          << "録音を一時フォルダーに保存できませんでした"
                                                          << "cannot make a file for the recording"
                                                          << "none";
}

void TestPronunciation::download_failures_are_reported()
{
    QFETCH(QString, fault);
    QFETCH(QString, message_part);
    QFETCH(QString, details_part);
    QFETCH(QString, file_left);
    // A player that fails is the only fault of those rows; the others have a working one.
    const int player_exit = fault.startsWith(u"player-exits-") ? fault.section(u'-', 2).toInt() : 0;
    // The exit code is the third part of the key: "player-exits-3" split at the dashes gives
    // "player", "exits" and "3". The other faults get 0, a player that works.
    StandInPlayer player(player_exit);
    // Only lends a path: "gone" is never created inside it, so the folder named for the
    // "no-folder" row is sure to be missing.
    QTemporaryDir parent;
    // The recordings' folder, for this test alone.
    TemporaryFolder temp(fault == u"no-folder" ? parent.filePath(QStringLiteral("gone")) : QString());
    // A short time-out only where it is what the row tests: a 16 MiB transfer may pause
    // longer than that on a loaded machine.
    AppHarness app(fault == u"stall" ? 600 : 5000);
    const QByteArray old_path = qgetenv("PATH");
    const QString audio = QStringLiteral("/audio/knyha.mp3");
    if (fault == u"404")
        app.lemma.add_audio(audio, "gone", 404);
    else if (fault == u"stall")
        app.lemma.add_audio(audio, recording, 200, 2000);
    else if (fault == u"oversized") {
        // The filler alone is as large as the limit and comes on top of the recording's own 27
        // bytes, so the answer passes the limit by just those 27.
        HttpReply reply = HttpReply::html(recording, 200, "audio/mpeg");
        reply.filler_bytes = services::MAX_RECORDING_BYTES;
        app.lemma.add_audio_reply(audio, reply);
    } else if (fault == u"cut") {
        HttpReply reply = HttpReply::html(recording, 200, "audio/mpeg");
        reply.missing_bytes = 4096;
        app.lemma.add_audio_reply(audio, reply);
    } else if (fault == u"empty")
        app.lemma.add_audio_reply(audio, HttpReply::html("", 200, "audio/mpeg"));
    else if (fault == u"html")
        app.lemma.add_audio_reply(audio, HttpReply::html("<html><body>Sign in</body></html>"));
    else if (fault == u"http-elsewhere")
        app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")},
                           QStringLiteral("http://127.0.0.2:9/knyha.mp3"));
    else if (fault == u"http-redirect")
        app.lemma.add_audio_reply(audio, HttpReply::redirect("http://127.0.0.1:9/knyha.mp3"));
    else if (fault.startsWith(u"error-body:")) {
        // For "error-body:404:3221225472" part 1 is the status and part 2 the size of the body.
        // The size is read with toLongLong() because it does not fit an int.
        HttpReply reply = HttpReply::html("<html>", fault.section(u':', 1, 1).toInt());
        reply.filler_bytes = fault.section(u':', 2, 2).toLongLong();
        app.lemma.add_audio_reply(audio, reply);
    } else if (fault == u"300-html")
        app.lemma.add_audio_reply(audio, HttpReply::html("<html><body>choose</body></html>", 300));
    else if (fault == u"300-audio")
        app.lemma.add_audio_reply(audio, HttpReply::html(recording, 300, "audio/mpeg"));
    else if (fault.startsWith(u"player-exits-") || fault == u"no-folder")
        app.lemma.add_audio(audio, recording);
    else {
        app.lemma.add_audio(audio, recording);
        qputenv("PATH", QTemporaryDir().path().toUtf8());
    }
    app.look_up(QStringLiteral("книги"));
    QSignalSpy failed(&app.window->pronunciation(), &ui::Pronunciation::playback_failed);
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    // Kept in a variable and checked after PATH is back: a QVERIFY that fails returns from the
    // function at once and would skip the line that restores it.
    const bool reported = failed.wait(velmora::testing::PATIENCE_MS);
    qputenv("PATH", old_path);
    QVERIFY(reported);
    // One failure, one dialog: a fault noticed in two places must not be shown twice.
    QCOMPARE(app.dialogs.shown.size(), 1);
    const auto shown = app.dialogs.shown.first();
    QCOMPARE(shown.kind, DialogKind::Error);
    QCOMPARE(shown.title, QStringLiteral("エラー"));
    QVERIFY2(shown.message.startsWith(QStringLiteral("音声を再生できませんでした: ")), qPrintable(shown.message));
    QVERIFY2(shown.message.contains(message_part), qPrintable(shown.message));
    // The English description is the details', never the message's.
    QVERIFY2(shown.details.contains(details_part), qPrintable(shown.details));
    QVERIFY2(!shown.message.contains(shown.details), qPrintable(shown.message));
    // The signal carries the English description, the same text that the dialog has in its
    // details.
    QCOMPARE(failed.at(0).at(0).toString(), shown.details);
    // The status line still tells of the lookup, which succeeded; a failed playback does not
    // overwrite it.
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Nothing of an error page was read beyond its head.
    QVERIFY2(app.lemma.server().filler_bytes_sent() < 32 * 1024 * 1024 || fault == u"oversized",
             qPrintable(QString::number(app.lemma.server().filler_bytes_sent())));

    const QStringList left = temp.recordings();
    if (file_left == u"none") {
        // Nothing went to the player, and no part of the recording stays.
        QCOMPARE(started.size(), 0);
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left.size(), 1);
        // The player's failure does not cost the user the recording: the file is there and
        // complete.
        QCOMPARE(file_bytes(QDir(temp.path()).filePath(left[0])), recording);
    }
}

void TestPronunciation::a_recording_keeps_its_cookies_to_itself()
{
    StandInPlayer player;
    AppHarness app;
    // The recording's server sets a cookie on a redirect and another on the recording.
    HttpReply hop = HttpReply::redirect("/audio/real.mp3");
    // Path=/ makes the cookie valid for every path on the host, the lemma searches included, so a
    // shared cookie store would show up in the checks below.
    hop.headers.emplaceBack("Set-Cookie", "A_hop=1; Path=/");
    app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), hop);
    HttpReply real = HttpReply::html(recording, 200, "audio/mpeg");
    real.headers.emplaceBack("Set-Cookie", "A_slov=1; Path=/");
    app.lemma.add_audio_reply(QStringLiteral("/audio/real.mp3"), real);
    app.look_up(QStringLiteral("книги"));  // its declension session holds a session cookie
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    // Each press makes two requests, the named address and then the one it redirects to, so the
    // two presses give the four entries expected below.
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
        QTRY_COMPARE(started.size(), press);
        // Gone, so that the next press downloads it again.
        QVERIFY(QFile::remove(started.last().at(0).toString()));
    }
    // A lookup after both downloads: without it no lemma search would follow the recordings'
    // cookies, and a leak into the searches would go unseen.
    app.look_up(QStringLiteral("книга"));

    QList<QList<QByteArray>> recording_cookies;
    for (const LoggedRequest &request : app.lemma.requests()) {
        if (request.path.startsWith("/audio/"))
            recording_cookies.append(request.cookies());
        else  // the lemma searches: no cookie of a recording, nor of anything else
            QCOMPARE(request.cookies(), QList<QByteArray>());
    }
    // Within one download its redirect's cookie goes along; the next download starts empty,
    // without the lookup's session cookie, which went to the same host name.
    const QList<QList<QByteArray>> expected{{}, {"A_hop=1"}, {}, {"A_hop=1"}};
    QCOMPARE(recording_cookies, expected);
    // It is enough that one declension request carried a cookie; the first ones have none to send.
    bool session_cookie_seen = false;
    for (const LoggedRequest &request : app.declension.requests())
        session_cookie_seen |= !request.cookies().isEmpty();
    QVERIFY(session_cookie_seen);  // so the isolation above was put to the test
}

void TestPronunciation::the_button_follows_every_lookup_data()
{
    // Steps, each "look:WORD" (a lookup), "choose:N" (the N-th picker button, from 1) or
    // "cancel:WORD" (a lookup of WORD that waits, cancelled with Escape); then what the
    // button shows and, when enabled, the recording a press fetches.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("plays");  // the path fetched; "" when the button is unavailable
    const QString knyha = QStringLiteral("/audio/knyha.mp3");
    const QString brav = QStringLiteral("/audio/brav.mp3");
    const QString zamok = QStringLiteral("/audio/zamok.mp3");
    // The picker is up and nothing has been chosen, yet the green of the word before must already
    // be gone.
    QTest::newRow("a lemma picker without a recording, after a word with one")
        << QStringList{"look:книги", "look:брав"} << "";
    QTest::newRow("a lemma picker for a word with a recording, after a word without one")
        << QStringList{"look:добрий", "look:брав+"} << brav;
    // The picker alone would have the recording, as the row above shows; choosing a lemma without
    // a table takes it away again.
    QTest::newRow("a lemma chosen whose table is not found") << QStringList{"look:брав+", "choose:1"} << "";
    QTest::newRow("an article without a table, after a word with a recording")
        << QStringList{"look:книги", "look:дуже"} << "";
    QTest::newRow("a word neither dictionary knows, after one with a recording")
        << QStringList{"look:книги", "look:жодне"} << "";
    QTest::newRow("a register picker's other entry keeps the word's recording")
        << QStringList{"look:добрий", "look:замок+", "choose:2"} << zamok;
    // This row and the next differ in what stood before the cancelled lookup: a table stays on
    // screen and keeps its recording, whereas a picker does not come back.
    QTest::newRow("a lookup cancelled keeps the recording of the table still shown")
        << QStringList{"look:книги", "cancel:добрий"} << knyha;
    QTest::newRow("a lookup cancelled after a lemma picker: nothing is shown")
        << QStringList{"look:брав+", "cancel:добрий"} << "";
    QTest::newRow("a word looked up again, answered from memory, has its recording again")
        << QStringList{"look:книги", "look:дуже", "look:книги"} << knyha;
}

void TestPronunciation::the_button_follows_every_lookup()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, plays);
    StandInPlayer player;
    TemporaryFolder temp;
    // Longer than the 5000 ms stall of a "cancel" step, so that such a lookup ends by Escape and
    // not by running out of time.
    AppHarness app(10'000);
    // "WORD+": a word whose lemma search finds a recording.
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    for (const QString &step : std::as_const(steps)) {
        // Splits at the first colon: "look:брав+" gives the action "look" and the word "брав+",
        // whose plus sign is taken off below before the word is used.
        const QString action = step.section(u':', 0, 0);
        QString word = step.section(u':', 1);
        if (word.endsWith(u'+')) {
            word.chop(1);
            // Two words are known here: any other word given a plus sign would get the address of
            // замок.
            const QString audio = word == u"брав" ? QStringLiteral("/audio/brav.mp3")
                                                  : QStringLiteral("/audio/zamok.mp3");
            // Two lemmas make the window ask which one is meant, which is how the rows reach the
            // lemma picker; the single lemma of замок goes straight on to its entries.
            if (word == u"брав")
                app.lemma.add_word(word, {QStringLiteral("БРАТИ"), QStringLiteral("БРАТИСЯ")}, audio);
            else
                app.lemma.add_word(word, {QStringLiteral("ЗАМОК")}, audio);
            app.lemma.add_audio(audio, recording);
        }
        if (action == u"look") {
            app.look_up(word);
        } else if (action == u"choose") {
            const int n = word.toInt();
            // The register buttons come first; the lemma picker is searched when there are none,
            // so "choose" serves both kinds of choice.
            QList<QPushButton *> buttons = app.register_buttons();
            if (buttons.isEmpty())
                buttons = app.window->lemma_picker()->findChildren<QPushButton *>();
            // Guards the index below: the steps count from 1, so "choose:2" needs two buttons and
            // clicks buttons[1].
            QVERIFY2(buttons.size() >= n, qPrintable(step));
            app.click(buttons[n - 1]);
        } else if (action == u"cancel") {
            app.lemma.set_stall_ms(5000);
            QLineEdit *entry = app.window->entry();
            entry->setFocus();
            entry->setText(word);
            QTest::keyClick(entry, Qt::Key_Return);
            // Shows that the lookup is really under way; if it had finished already, Escape would
            // have nothing to cancel and the row would prove nothing.
            QVERIFY(app.window->controller().busy());
            QTest::keyClick(entry, Qt::Key_Escape);
            QVERIFY(!app.window->controller().busy());
            // The stall holds for all lemma searches until it is reset, so a later step would wait
            // as well.
            app.lemma.set_stall_ms(0);
        }
    }
    // Emptied here so that the check at the end sees what the press causes and nothing from the
    // steps.
    app.take_dialogs();  // the notices of lookups without a table

    QPushButton *button = app.window->audio_button();
    if (plays.isEmpty()) {
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("🔊 発音"));
        QCOMPARE(ui::button_look(button), ui::ButtonLook{});
        return;
    }
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音（利用可）"));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(started.wait(PATIENCE_MS));
    // The press comes after all the lookups, so the last request is the recording's. This catches
    // a button that is green but still holds the address of an earlier word.
    QCOMPARE(app.lemma.requests().last().path, plays.toUtf8());
    QCOMPARE(app.take_dialogs(), QStringList());
}

void TestPronunciation::press_without_recording_warns()
{
    // The button is unavailable then; a press that reaches it all the same (a shortcut, an
    // accessibility tool) warns.
    AppHarness app;
    app.look_up(QStringLiteral("дуже"));
    app.take_dialogs();
    QVERIFY(!app.window->audio_button()->isEnabled());
    // Called directly, because a disabled button ignores mouse clicks and the warning would not be
    // reached through it.
    app.window->pronunciation().play_audio();
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("警告|この単語の発音データは見つかりませんでした。")});
}

void TestPronunciation::recording_named_with_http_on_the_service_host_is_fetched_over_https()
{
    // The fake serves only https: the download succeeds only if it went over https.
    StandInPlayer player;
    AppHarness app;
    // Taken from the fake's own root, with the scheme alone changed, so that host and port still
    // match the service. The same scheme on another host is refused, as a row of the download
    // failures shows.
    QUrl plain = app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")));
    plain.setScheme(QStringLiteral("http"));
    app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")}, plain.toString());
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    // The controller keeps the address as the service named it, with http; the change to https
    // belongs to the fetching.
    QCOMPARE(app.window->controller().current_audio_url(), std::optional<QUrl>(plain));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(PATIENCE_MS));
    QCOMPARE(file_bytes(started.at(0).at(0).toString()), recording);
    QCOMPARE(app.lemma.requests().last().path, QByteArray("/audio/knyha.mp3"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QFile::remove(started.at(0).at(0).toString());
}

// Supplies main() with an application object, which the widgets need. The class is declared in a
// .cpp file, so the code moc makes for its Q_OBJECT has to be included after it.
QTEST_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
