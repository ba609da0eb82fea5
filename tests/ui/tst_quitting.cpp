// Quitting while something is under way: the window is closed, or the program gets SIGTERM,
// SIGINT or SIGHUP, during each of the things a window can be waiting for, and then goes the way
// main() lets it go (the event loop has returned, the window is deleted with whatever it
// holds). A request that outlives its network manager used to touch the manager's deleted
// reply, and the program died with SIGSEGV instead of ending; the sanitizer stage sees any
// such access even where the plain build happens to survive it.

#include "app_harness.h"
#include "patience.h"

#include "analysis/lemma_guesser.h"
#include "platform/platform.h"
#include "ui/pronunciation.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <csignal>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

// The analyser's guess for «книги», so that its search is posted alongside the lemma search.
class BookGuesser : public analysis::LemmaGuesser {
public:
    QStringList candidate_lemmas(const QString &word) const override
    {
        return word == u"книги" ? QStringList{QStringLiteral("книга")} : QStringList{};
    }
};

// An answer that does not come while the test lasts.
HttpReply stalled()
{
    HttpReply reply = HttpReply::plain(200, "late\n");
    reply.stall_ms = 120'000;
    return reply;
}

int count_requests(const QList<LoggedRequest> &requests, const QByteArray &method, const QByteArray &path)
{
    int count = 0;
    for (const LoggedRequest &request : requests)
        count += request.method == method && request.path == path;
    return count;
}

}  // namespace

class TestQuitting : public QObject {
    Q_OBJECT
private slots:
    void quitting_ends_cleanly_whatever_is_under_way_data();
    void quitting_ends_cleanly_whatever_is_under_way();
};

void TestQuitting::quitting_ends_cleanly_whatever_is_under_way_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("means");  // 0: the window is closed; otherwise the signal
    const QStringList states{
        QStringLiteral("lemma search"),    QStringLiteral("table search"),       QStringLiteral("speculative search"),
        QStringLiteral("register choice"), QStringLiteral("recording download"), QStringLiteral("player starting"),
        QStringLiteral("dialog open"),
    };
    const QList<std::pair<const char *, int>> means{
        {"closing the window", 0},
        {"SIGTERM", SIGTERM},
        {"SIGINT", SIGINT},
        {"SIGHUP", SIGHUP},
    };
    for (const QString &state : states)
        for (const auto &[name, signal_number] : means)
            QTest::addRow("%s, by %s", qPrintable(state), name) << state << signal_number;
}

void TestQuitting::quitting_ends_cleanly_whatever_is_under_way()
{
    QFETCH(QString, state);
    QFETCH(int, means);

    const bool speculative = state == u"speculative search";
    analysis::GuesserLoad guesser;
    if (speculative)
        guesser = [] { return std::unique_ptr<analysis::LemmaGuesser>(std::make_unique<BookGuesser>()); };
    const bool real_dialogs = state == u"dialog open";
    auto app = std::make_unique<AppHarness>(5000, true, real_dialogs ? HarnessDialogs::Real : HarnessDialogs::Recorded,
                                            guesser);
    if (speculative)
        QTRY_VERIFY_WITH_TIMEOUT(app->window->controller().forms_ahead() == 2, PATIENCE_MS);
    app->wait_for_prepared_forms();
    QLineEdit *entry = app->window->entry();
    const auto start_lookup = [&](const QString &word) {
        entry->setFocus();
        entry->setText(word);
        QTest::keyClick(entry, Qt::Key_Return);
    };
    const auto stall_posts = [&] {
        app->declension.set_override([](const LoggedRequest &request) -> std::optional<HttpReply> {
            if (request.method == "POST")
                return stalled();
            return std::nullopt;
        });
    };
    const QByteArray declension_path = app->declension.base().path().toUtf8();
    const auto posts = [&] { return count_requests(app->declension.requests(), "POST", declension_path); };

    // Bring the window into the state, and see that it is there: the request it waits for
    // has reached the server (and gets no answer), the player has started, the dialog is up.
    if (state == u"lemma search") {
        app->lemma.set_stall_ms(120'000);
        start_lookup(QStringLiteral("книги"));
        QTRY_COMPARE_WITH_TIMEOUT(app->lemma.searched_words(), QStringList{QStringLiteral("книги")}, PATIENCE_MS);
    } else if (state == u"table search") {
        stall_posts();
        start_lookup(QStringLiteral("книги"));
        QTRY_COMPARE_WITH_TIMEOUT(posts(), 1, PATIENCE_MS);
    } else if (speculative) {
        // The guess's search goes out before the lemma service has answered.
        app->lemma.set_stall_ms(120'000);
        stall_posts();
        start_lookup(QStringLiteral("книги"));
        QTRY_COMPARE_WITH_TIMEOUT(posts(), 1, PATIENCE_MS);
        QCOMPARE(app->lemma.searched_words(), QStringList{QStringLiteral("книги")});
    } else if (state == u"register choice") {
        app->look_up(QStringLiteral("замок"));
        const QList<QPushButton *> buttons = app->register_buttons();
        QVERIFY(buttons.size() >= 2);
        stall_posts();
        const int before = posts();
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(posts(), before + 1, PATIENCE_MS);
    } else if (state == u"recording download" || state == u"player starting") {
        const bool stall = state == u"recording download";
        app->lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), recording, 200, stall ? 120'000 : 0);
        app->look_up(QStringLiteral("книги"));
        QVERIFY(app->window->audio_button()->isEnabled());
        QSignalSpy started(&app->window->pronunciation(), &ui::Pronunciation::player_started);
        QTest::mouseClick(app->window->audio_button(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(count_requests(app->lemma.requests(), "GET", "/audio/knyha.mp3"), 1, PATIENCE_MS);
        if (!stall)
            QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), PATIENCE_MS);
    } else if (real_dialogs) {
        app->declension.set_status_for("POST", 500);
        start_lookup(QStringLiteral("книги"));
        QTRY_VERIFY_WITH_TIMEOUT(app->window->findChild<QMessageBox *>() != nullptr
                                     && app->window->findChild<QMessageBox *>()->isVisible(),
                                 PATIENCE_MS);
    } else {
        QFAIL("unknown state");
    }

    // Quit as the program does: the event loop returns, then the window goes.
    if (means == 0) {
        // The window is the program's only one: once it is closed, the event loop returns.
        QVERIFY(app->window->close());
        QVERIFY(!app->window->isVisible());
    } else {
        platform::TerminationSignals termination;
        QEventLoop loop;
        int received = 0;
        connect(&termination, &platform::TerminationSignals::received, &loop, [&](int signal_number) {
            received = signal_number;
            loop.quit();
        });
        QTimer::singleShot(PATIENCE_MS, &loop, &QEventLoop::quit);
        std::raise(means);
        loop.exec();
        QCOMPARE(received, means);
    }
    QPointer<ui::MainWindow> window = app->window.get();
    app->window.reset();
    QVERIFY(window.isNull());
    // What the window let go of later (jobs, replies, the player) goes now, as when the
    // application object goes at the end of main().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestQuitting)
#include "tst_quitting.moc"
