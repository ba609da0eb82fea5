// Failures shown through the window's own production dialogs (window-modal message boxes),
// closed with their button as a user would. A dialog must not be shown from inside the
// handler that found the failure: if it ran its own event loop there, the reply that handler
// holds would be freed under it, and closing the dialog would crash the program.
// The sanitizer stage runs this test too, where such a use after free is caught.

#include "app_harness.h"
#include "patience.h"
#include "services/http_client.h"
#include "ui/pronunciation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(velmora::testing::HttpReply)

using namespace velmora;
using namespace velmora::testing;

namespace {

const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

// A stand-in "xdg-open" first on PATH that does nothing and succeeds.
class SilentPlayer {
public:
    SilentPlayer()
    {
        old_path_ = qgetenv("PATH");
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + old_path_);
    }
    ~SilentPlayer() { qputenv("PATH", old_path_); }

private:
    QTemporaryDir dir_;
    QByteArray old_path_;
};

// The message box the window has open, once there is one.
QMessageBox *open_message_box(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// Closes every message box that opens over `window` with its OK button, as a user would, and
// keeps their texts. It acts from a timer, so it also reaches a dialog that runs an event loop
// of its own: against a dialog shown from inside a network handler, the close is what frees
// the handler's reply under it.
class DialogCloser : public QObject {
public:
    explicit DialogCloser(QWidget *window) : window_(window)
    {
        connect(&timer_, &QTimer::timeout, this, &DialogCloser::close_open_box);
        timer_.start(20);
    }
    QStringList texts;
    QStringList details;  // the details of each, in the same order

    // Waits until `n` dialogs have been closed and the window is active again.
    bool wait_for_closed(qsizetype n)
    {
        if (!QTest::qWaitFor([&] { return texts.size() >= n; }, PATIENCE_MS))
            return false;
        // Whatever the event loop still has queued for the failed request runs now; the boxes
        // closed are deleted (they delete themselves on close) once it has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QTest::qWaitFor([&] { return window_->findChildren<QMessageBox *>().isEmpty(); }, PATIENCE_MS))
            return false;
        // The window manager gives the window back its activation; the offscreen platform does not.
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_);
    }

private:
    void close_open_box()
    {
        QMessageBox *box = open_message_box(window_);
        if (!box || !box->button(QMessageBox::Ok))
            return;
        texts << box->windowTitle() + QLatin1Char('|') + box->text();
        details << box->detailedText();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    QWidget *window_;
    QTimer timer_;
};

}  // namespace

class TestFailureDialogs : public QObject {
    Q_OBJECT
private slots:
    void closing_a_recording_failure_dialog_leaves_the_window_working_data();
    void closing_a_recording_failure_dialog_leaves_the_window_working();
    void closing_a_lookup_failure_dialog_leaves_the_window_working_data();
    void closing_a_lookup_failure_dialog_leaves_the_window_working();
    void a_dialog_shows_server_text_as_plain_text();
};

void TestFailureDialogs::closing_a_recording_failure_dialog_leaves_the_window_working_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("message_part");  // what happened, in Japanese
    QTest::addColumn<QString>("details_part");  // the English description
    HttpReply oversized = HttpReply::html(recording, 200, "audio/mpeg");
    oversized.filler_bytes = services::MAX_RECORDING_BYTES;
    QTest::newRow("a recording over the 16 MiB cap") << oversized << "録音が大きすぎます（16 MiB を超えています）。"
                                                     << "16 MiB";
    QTest::newRow("a recording served as text/html")
        << HttpReply::html("<html><body>Sign in</body></html>") << "サーバーの応答は録音ではありませんでした。"
        << "text/html";
    QTest::newRow("a recording served as a type that carries markup")
        << HttpReply::html("<svg xmlns='http://www.w3.org/2000/svg'/>", 200, "image/svg+xml")
        << "サーバーの応答は録音ではありませんでした。"
        << "image/svg+xml";
    HttpReply cut = HttpReply::html(recording, 200, "audio/mpeg");
    cut.missing_bytes = 4096;
    QTest::newRow("a recording that fails part-way") << cut << "録音のダウンロードが途中で切れました。"
                                                     << "/audio/knyha.mp3";
}

void TestFailureDialogs::closing_a_recording_failure_dialog_leaves_the_window_working()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, message_part);
    QFETCH(QString, details_part);
    SilentPlayer player;
    AppHarness app(2000, true, HarnessDialogs::Real);
    app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), reply);
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.window->audio_button()->isEnabled());

    DialogCloser closer(app.window.get());
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(closer.wait_for_closed(1));
    QCOMPARE(closer.texts.size(), 1);
    const QString shown = closer.texts.first();
    QVERIFY2(shown.startsWith(QStringLiteral("エラー|音声を再生できませんでした: ")), qPrintable(shown));
    QVERIFY2(shown.contains(message_part), qPrintable(shown));
    QVERIFY2(closer.details.first().contains(details_part), qPrintable(closer.details.first()));

    // The program is alive and the next lookup completes.
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: добрий）"));
    QVERIFY(!app.highlighted_texts().isEmpty());  // the table of «добрий», the input found in it
    QCOMPARE(open_message_box(app.window.get()), nullptr);
}

void TestFailureDialogs::closing_a_lookup_failure_dialog_leaves_the_window_working_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("search_status");
    QTest::addColumn<QString>("title");
    QTest::newRow("the search post fails with 500") << "книги" << 500 << "エラー";
    QTest::newRow("a page without an inflection table") << "дуже" << 0 << "検索結果";
    QTest::newRow("a word neither dictionary knows") << "абвгд" << 0 << "検索結果";
}

void TestFailureDialogs::closing_a_lookup_failure_dialog_leaves_the_window_working()
{
    QFETCH(QString, input);
    QFETCH(int, search_status);
    QFETCH(QString, title);
    AppHarness app(2000, true, HarnessDialogs::Real);
    if (search_status)
        app.declension.set_status_for("POST", search_status);
    DialogCloser closer(app.window.get());
    app.look_up(input);
    QVERIFY(closer.wait_for_closed(1));
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY2(closer.texts.first().startsWith(title + QLatin1Char('|')), qPrintable(closer.texts.first()));

    app.declension.set_status_for("POST", 0);
    app.look_up(QStringLiteral("читаю"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: читати）"));
    QVERIFY(!app.highlighted_texts().isEmpty());  // the table of «читати», the input found in it
    QCOMPARE(open_message_box(app.window.get()), nullptr);
}

void TestFailureDialogs::a_dialog_shows_server_text_as_plain_text()
{
    // A reason phrase is the server's to choose: markup in it is shown as written, never as
    // a link.
    const QByteArray reason = R"(<a href="https://evil.example/phish"><span style="font-size:48pt">CLICK</span></a>)";
    AppHarness app(2000, true, HarnessDialogs::Real);
    HttpReply reply = HttpReply::plain(404, "gone");
    reply.reason = reason;
    app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"), reply);
    app.look_up(QStringLiteral("книги"));
    QSignalSpy failed(&app.window->pronunciation(), &ui::Pronunciation::playback_failed);
    QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    QVERIFY(failed.wait(PATIENCE_MS));
    QMessageBox *box = open_message_box(app.window.get());
    QVERIFY(box);
    QVERIFY(box->isModal());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // The server's words are in the details (plain text too), not in the message; the message
    // may hold zero-width spaces where a long run may wrap.
    QVERIFY2(box->detailedText().contains(QString::fromLatin1(reason)), qPrintable(box->detailedText()));
    QVERIFY2(QString(box->text()).remove(QChar(0x200B)).contains(QStringLiteral("（ステータス 404）")),
             qPrintable(box->text()));
    DialogCloser closer(app.window.get());
    QVERIFY(closer.wait_for_closed(1));
}

QTEST_MAIN(TestFailureDialogs)
#include "tst_failure_dialogs.moc"
