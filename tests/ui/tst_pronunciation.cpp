// The pronunciation button: its look after each table display, and playback through a
// stand-in player that records what it was given.

#include "ui/button_look.h"
#include "patience.h"
#include "ui/pronunciation.h"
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
    explicit StandInPlayer(int exit_code = 0)
    {
        old_path_ = qgetenv("PATH");
        log_ = dir_.filePath(QStringLiteral("played.log"));
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_.toUtf8() + "'\nexit "
                     + QByteArray::number(exit_code) + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + old_path_);
    }
    ~StandInPlayer() { qputenv("PATH", old_path_); }
    QStringList played() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QByteArray old_path_;
};

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

}  // namespace

class TestPronunciation : public QObject {
    Q_OBJECT
private slots:
    void recording_found_makes_the_button_green_and_enabled();
    void failed_lemma_search_leaves_the_button_disabled_in_default_colours();
    void press_downloads_to_a_private_mp3_file_and_starts_the_player();
    void two_quick_presses_give_two_downloads_and_two_files();
    void download_failures_are_reported_data();
    void download_failures_are_reported();
    void a_recording_keeps_its_cookies_to_itself();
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
    QCOMPARE(app.window->controller().current_audio_url(), std::optional<QUrl>(app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")))));
    // The green shows on screen: it is the button's most common colour.
    const QImage image = button->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    QCOMPARE(QColor(most).name(), green.name());
}

void TestPronunciation::failed_lemma_search_leaves_the_button_disabled_in_default_colours()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    app.lemma.set_status(404);
    app.look_up(QStringLiteral("книга"));
    QPushButton *button = app.window->audio_button();
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("🔊 発音"));
    QCOMPARE(ui::button_look(button), ui::ButtonLook{});
    QCOMPARE(button->styleSheet(), QString());
}

void TestPronunciation::press_downloads_to_a_private_mp3_file_and_starts_the_player()
{
    StandInPlayer player;
    AppHarness app;
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(velmora::testing::PATIENCE_MS));
    const QString path = started.at(0).at(0).toString();
    QVERIFY(path.endsWith(QStringLiteral(".mp3")));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(file_bytes(path), recording);
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QTRY_COMPARE_WITH_TIMEOUT(player.played(), QStringList{path}, velmora::testing::PATIENCE_MS);
    QCOMPARE(app.take_dialogs(), QStringList());
    // The download went out without our browser User-Agent.
    const LoggedRequest download = app.lemma.requests().last();
    QCOMPARE(download.path, QByteArray("/audio/knyha.mp3"));
    QVERIFY(!download.header("User-Agent").contains("Quillstar"));
    QFile::remove(path);
}

void TestPronunciation::two_quick_presses_give_two_downloads_and_two_files()
{
    StandInPlayer player;
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, velmora::testing::PATIENCE_MS);
    const QString first = started.at(0).at(0).toString();
    const QString second = started.at(1).at(0).toString();
    QVERIFY(first != second);
    QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
    QTRY_COMPARE_WITH_TIMEOUT(player.played().size(), 2, velmora::testing::PATIENCE_MS);
    int downloads = 0;
    for (const LoggedRequest &r : app.lemma.requests())
        downloads += r.path == "/audio/knyha.mp3";
    QCOMPARE(downloads, 2);
    QFile::remove(first);
    QFile::remove(second);
}

void TestPronunciation::download_failures_are_reported_data()
{
    constexpr qint64 gib3 = qint64(3) << 30;
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("description_part");
    QTest::addColumn<QString>("file_left");  // in the temporary folder: "none", "part" or "whole"
    QTest::newRow("recording answered with 404") << "404" << "HTTP 404 Not Found (" << "none";
    QTest::newRow("recording stalls past the time-out")
        << "stall" << "timed out: the status and headers did not arrive within 0.6 s (" << "none";
    QTest::newRow("no player can be started") << "no-player" << "xdg-open" << "whole";
    QTest::newRow("no application for MP3 files: the player exits with 3")
        << "player-exits-3" << "xdg-open が終了コード 3 で終了しました。MP3 を再生できるアプリケーション" << "whole";
    QTest::newRow("the player fails to play the file: it exits with 1")
        << "player-exits-1" << "xdg-open が終了コード 1 で終了しました。" << "whole";
    QTest::newRow("a recording over 16 MiB keeps what arrived")
        << "oversized" << "the answer is larger than 16 MiB" << "part";
    QTest::newRow("a web page instead of a recording") << "html" << "unexpected content type \"text/html" << "none";
    QTest::newRow("a recording redirected to plain http")
        << "http-redirect" << "refused a redirect from https to unencrypted http" << "none";
    QTest::newRow("a recording named with http on another host")
        << "http-elsewhere" << "refused to fetch a recording over unencrypted http: http://127.0.0.2:9/" << "none";
    // The failure shows at the head; the 3 GiB body is never read.
    QTest::newRow("404 with a body of 3 GiB") << QStringLiteral("error-body:404:%1").arg(gib3) << "HTTP 404 Not Found (" << "none";
    QTest::newRow("500 with a body of 3 GiB")
        << QStringLiteral("error-body:500:%1").arg(gib3) << "HTTP 500 Internal Server Error (" << "none";
    QTest::newRow("300 with text/html and no Location: not a recording")
        << "300-html" << "HTTP 300 Status is not a successful answer, expected 2xx (" << "none";
    QTest::newRow("300 even with an audio type: only 2xx goes to the player")
        << "300-audio" << "HTTP 300 Status is not a successful answer, expected 2xx (" << "none";
}

void TestPronunciation::download_failures_are_reported()
{
    QFETCH(QString, fault);
    QFETCH(QString, description_part);
    QFETCH(QString, file_left);
    // A player that fails is the only fault of those rows; the others have a working one.
    const int player_exit = fault.startsWith(u"player-exits-") ? fault.section(u'-', 2).toInt() : 0;
    StandInPlayer player(player_exit);
    QTemporaryDir temp;  // the recordings' folder, for this test alone
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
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
        HttpReply reply = HttpReply::html(recording, 200, "audio/mpeg");
        reply.filler_bytes = services::MAX_RECORDING_BYTES;
        app.lemma.add_audio_reply(audio, reply);
    } else if (fault == u"html")
        app.lemma.add_audio_reply(audio, HttpReply::html("<html><body>Sign in</body></html>"));
    else if (fault == u"http-elsewhere")
        app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")}, QStringLiteral("http://127.0.0.2:9/knyha.mp3"));
    else if (fault == u"http-redirect")
        app.lemma.add_audio_reply(audio, HttpReply::redirect("http://127.0.0.1:9/knyha.mp3"));
    else if (fault.startsWith(u"error-body:")) {
        HttpReply reply = HttpReply::html("<html>", fault.section(u':', 1, 1).toInt());
        reply.filler_bytes = fault.section(u':', 2, 2).toLongLong();
        app.lemma.add_audio_reply(audio, reply);
    } else if (fault == u"300-html")
        app.lemma.add_audio_reply(audio, HttpReply::html("<html><body>choose</body></html>", 300));
    else if (fault == u"300-audio")
        app.lemma.add_audio_reply(audio, HttpReply::html(recording, 300, "audio/mpeg"));
    else if (fault.startsWith(u"player-exits-"))
        app.lemma.add_audio(audio, recording);
    else {
        app.lemma.add_audio(audio, recording);
        qputenv("PATH", QTemporaryDir().path().toUtf8());
    }
    app.look_up(QStringLiteral("книги"));
    QSignalSpy failed(&app.window->pronunciation(), &ui::Pronunciation::playback_failed);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    // A refused address is reported at once, from the press itself.
    const bool reported = !failed.isEmpty() || failed.wait(velmora::testing::PATIENCE_MS);
    qputenv("PATH", old_path);
    qputenv("TMPDIR", old_tmpdir);
    QVERIFY(reported);
    const QStringList shown = app.take_dialogs();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("エラー|音声を再生できませんでした: ")), qPrintable(shown[0]));
    QVERIFY2(shown[0].contains(description_part), qPrintable(shown[0]));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Nothing of an error page was read beyond its head.
    QVERIFY2(app.lemma.server().filler_bytes_sent() < 32 * 1024 * 1024 || fault == u"oversized",
             qPrintable(QString::number(app.lemma.server().filler_bytes_sent())));

    const QStringList left = QDir(temp.path()).entryList({QStringLiteral("velmora-*.mp3")}, QDir::Files);
    if (file_left == u"none") {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left.size(), 1);
        const QByteArray kept = file_bytes(temp.filePath(left[0]));
        if (file_left == u"whole")
            QCOMPARE(kept, recording);
        else {  // the beginning of what the server sent, no more than the limit
            QVERIFY(kept.startsWith(recording));
            QVERIFY2(kept.size() <= services::MAX_RECORDING_BYTES, qPrintable(QString::number(kept.size())));
        }
    }
}

void TestPronunciation::a_recording_keeps_its_cookies_to_itself()
{
    StandInPlayer player;
    AppHarness app;
    // The recording's server sets a cookie on a redirect and another on the recording.
    HttpReply hop = HttpReply::redirect("/audio/real.mp3");
    hop.headers.emplaceBack("Set-Cookie", "A_hop=1; Path=/");
    app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), hop);
    HttpReply real = HttpReply::html(recording, 200, "audio/mpeg");
    real.headers.emplaceBack("Set-Cookie", "A_slov=1; Path=/");
    app.lemma.add_audio_reply(QStringLiteral("/audio/real.mp3"), real);
    app.look_up(QStringLiteral("книги"));  // its declension session holds a session cookie
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
        QTRY_COMPARE(started.size(), press);
    }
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
    bool session_cookie_seen = false;
    for (const LoggedRequest &request : app.declension.requests())
        session_cookie_seen |= !request.cookies().isEmpty();
    QVERIFY(session_cookie_seen);  // so the isolation above was put to the test
    for (const QList<QVariant> &arguments : std::as_const(started))
        QFile::remove(arguments.at(0).toString());
}

void TestPronunciation::press_without_recording_warns()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    // The lemma picker leaves the button as it was, but this search found no recording.
    app.look_up(QStringLiteral("брав"));
    QVERIFY(app.window->audio_button()->isEnabled());
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("警告|この単語の発音データは見つかりませんでした。")});
}

void TestPronunciation::recording_named_with_http_on_the_service_host_is_fetched_over_https()
{
    // The fake serves only https: the download succeeds only if it went over https.
    StandInPlayer player;
    AppHarness app;
    QUrl plain = app.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")));
    plain.setScheme(QStringLiteral("http"));
    app.lemma.add_word(QStringLiteral("книги"), {QStringLiteral("КНИГА")}, plain.toString());
    app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.window->controller().current_audio_url(), std::optional<QUrl>(plain));
    QSignalSpy started(&app.window->pronunciation(), &ui::Pronunciation::player_started);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(started.wait(PATIENCE_MS));
    QCOMPARE(file_bytes(started.at(0).at(0).toString()), recording);
    QCOMPARE(app.lemma.requests().last().path, QByteArray("/audio/knyha.mp3"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QFile::remove(started.at(0).at(0).toString());
}

QTEST_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
