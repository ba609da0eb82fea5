// The lookup controller without any widget, against the local fake dictionaries: what it
// signals, in which order, and what the services receive.

#include "analysis/dictionary_guesser.h"
#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "lookup/lookup_controller.h"
#include "patience.h"
#include "replies_on_their_way.h"
#include "test_pki.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace velmora;
using namespace velmora::testing;
using lookup::LookupController;

namespace {

// Everything the controller says, one line per signal, in order.
// The facts of a status, in a few words.
QString described(const lookup::Status &status)
{
    using Step = lookup::Status::Step;
    QString said;
    switch (status.step) {
    case Step::None:
        break;
    case Step::SearchingLemmas:
        said = QStringLiteral("searching lemmas at ") + status.host;
        break;
    case Step::FetchingTable:
        said = QStringLiteral("fetching the table of ") + status.lemma;
        break;
    case Step::FetchingRegisterEntry:
        said = QStringLiteral("fetching register entry %1").arg(status.entry + 1);
        break;
    case Step::TableShown:
        said = QStringLiteral("table of ") + status.lemma + QStringLiteral(" shown");
        break;
    case Step::RegisterEntryShown:
        said = QStringLiteral("register entry %1 shown").arg(status.entry + 1);
        break;
    case Step::LemmaSearchFailed:
        said = QStringLiteral("lemma search failed");
        break;
    case Step::LemmasGuessed:
        said = QStringLiteral("lemmas guessed for the picker");
        break;
    }
    if (status.lemma_failure && status.step != Step::LemmaSearchFailed && status.step != Step::LemmasGuessed)
        said += QStringLiteral(" after the lemma search failed");
    if (status.lemmas_guessed && status.step != Step::LemmasGuessed)
        said += QStringLiteral(", lemmas guessed");
    return said;
}

QString described(const lookup::Failure &failure)
{
    QString said = failure.dictionary == lookup::Dictionary::Lemma ? QStringLiteral("lemma dictionary: ")
                                                                   : QStringLiteral("declension dictionary: ");
    switch (failure.kind) {
    case lookup::FailureKind::NoConnection:
        return said + QStringLiteral("no connection");
    case lookup::FailureKind::TimedOut:
        return said + QStringLiteral("timed out");
    case lookup::FailureKind::ServerError:
        return said + QStringLiteral("server error %1").arg(failure.status);
    case lookup::FailureKind::Unreadable:
        return said + QStringLiteral("unreadable");
    }
    return said;
}

QString described(const lookup::Notice &notice)
{
    const QString during = notice.during == lookup::Notice::During::RegisterChoice ? QStringLiteral("register choice")
                                                                                   : QStringLiteral("lookup");
    switch (notice.kind) {
    case lookup::Notice::Kind::EmptyInput:
        return QStringLiteral("empty input");
    case lookup::Notice::Kind::NoTableForLemma:
        return QStringLiteral("no table for ") + notice.lemma;
    case lookup::Notice::Kind::NoTableForEntry:
        return QStringLiteral("no table for the entry chosen");
    case lookup::Notice::Kind::TableWithoutRows:
        return QStringLiteral("a table without rows, during the ") + during;
    case lookup::Notice::Kind::FormMissing:
        return QStringLiteral("no form to post, during the ") + during;
    case lookup::Notice::Kind::Failed:
        return QStringLiteral("failed during the ") + during + QStringLiteral(", ")
            + (notice.failure ? described(*notice.failure) : QStringLiteral("without a failure"));
    }
    return {};
}

class Recorder {
public:
    explicit Recorder(LookupController &c)
    {
        QObject::connect(&c, &LookupController::status_changed,
                         [this](const lookup::Status &s) { log << QStringLiteral("status:") + described(s); });
        QObject::connect(&c, &LookupController::pickers_cleared, [this] { log << QStringLiteral("pickers cleared"); });
        QObject::connect(&c, &LookupController::audio_url_shown, [this](const std::optional<QUrl> &url) {
            log << (url ? QStringLiteral("audio:") + url->path() : QStringLiteral("audio:none"));
        });
        QObject::connect(&c, &LookupController::table_ready, [this](const table::BuiltTable &t) {
            log << (t.notice ? (*t.notice == table::TableNotice::NoTable ? QStringLiteral("notice:no table")
                                                                         : QStringLiteral("notice:no rows"))
                             : QStringLiteral("table:") + t.rows.value(1).cells[1]);
        });
        QObject::connect(&c, &LookupController::lemma_choices,
                         [this](const QStringList &l) { log << QStringLiteral("lemmas:") + l.join(u','); });
        QObject::connect(&c, &LookupController::register_entries,
                         [this](const QList<pages::RegisterEntry> &e, qsizetype i) {
                             log << QStringLiteral("register:%1 of %2").arg(i + 1).arg(e.size());
                         });
        QObject::connect(&c, &LookupController::notice, [this](const lookup::Notice &n) {
            log << QStringLiteral("message:") + described(n);
            if (n.failure && !n.failure->details.isEmpty())
                log << QStringLiteral("details:") + n.failure->details;
        });
        QObject::connect(&c, &LookupController::table_withdrawn, [this] { log << QStringLiteral("withdrawn"); });
        QObject::connect(&c, &LookupController::input_recalled,
                         [this](const QString &t) { log << QStringLiteral("input:") + t; });
    }
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

// A lemma guesser that knows the words it is given.
class TableGuesser : public analysis::LemmaGuesser {
public:
    explicit TableGuesser(QHash<QString, QStringList> lemmas) : lemmas_(std::move(lemmas)) { }
    QStringList candidate_lemmas(const QString &word) const override { return lemmas_.value(word); }

private:
    QHash<QString, QStringList> lemmas_;
};

struct Setup {
    // As the window does after its first frame: the connections warmed up and the form pages
    // prepared ahead, unless `warm` is false.
    explicit Setup(int timeout_ms = 3000, bool warm = true,
                   std::shared_ptr<const analysis::LemmaGuesser> guesser = nullptr)
    {
        load_standard_fixtures(lemma);
        load_standard_fixtures(declension);
        services::ServiceConfig config;
        config.lemma_service_base = lemma.base();
        config.lemma_service_root = lemma.root();
        config.declension_base = declension.base();
        config.lemma_timeout_ms = config.declension_timeout_ms = config.audio_timeout_ms = timeout_ms;
        config.extra_ca = {TestPki::instance().ca};
        client = std::make_unique<services::HttpClient>(config);
        controller = std::make_unique<LookupController>(*client);
        recorder = std::make_unique<Recorder>(*controller);
        if (guesser)
            controller->set_lemma_guesser(std::move(guesser));
        if (warm) {
            controller->warm_up_connections();
            settle();
        }
    }

    // Runs a command and waits until the controller is idle again, and until the form pages
    // it used are prepared again, so that the request logs hold everything it caused.
    template <typename Action>
    void run(Action action)
    {
        QSignalSpy idle(controller.get(), &LookupController::idle);
        action();
        if (idle.isEmpty())
            QVERIFY(idle.wait(20'000));
        settle();
    }
    void look_up(const QString &text)
    {
        run([&] { controller->look_up(text); });
    }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(controller->forms_settled(), velmora::testing::PATIENCE_MS); }

    int requests() const { return int(lemma.requests().size() + declension.requests().size()); }

    FakeLemmaService lemma;
    FakeDeclensionService declension;
    std::unique_ptr<services::HttpClient> client;  // as the program's: made first, gone last
    std::unique_ptr<LookupController> controller;
    std::unique_ptr<Recorder> recorder;
};

// What the declension service was asked to post, in order: "search:LEMMA", "choice:Select$N".
QStringList posts_of(const QList<LoggedRequest> &requests)
{
    QStringList said;
    for (const LoggedRequest &request : requests) {
        if (request.method != "POST")
            continue;
        QString search;
        QString choice;
        for (const auto &[name, value] : FakeDeclensionService::decode_form(request.body)) {
            if (name == u"ctl00$ContentPlaceHolder1$tsearch")
                search = value;
            if (name == u"__EVENTARGUMENT" && !value.isEmpty())
                choice = value;
        }
        said << (choice.isEmpty() ? QStringLiteral("search:") + search : QStringLiteral("choice:") + choice);
    }
    return said;
}
QStringList posts_of(const FakeDeclensionService &service) { return posts_of(service.requests()); }

qsizetype gets_of(const FakeDeclensionService &service)
{
    qsizetype gets = 0;
    for (const LoggedRequest &request : service.requests())
        gets += request.method == "GET";
    return gets;
}

const QString knyha_nominative = QStringLiteral("кни́га");

}  // namespace

class TestLookupController : public QObject {
    Q_OBJECT
private slots:
    void new_lemma_signals_in_the_order_the_window_shows_them();
    void without_a_form_page_prepared_the_search_fetches_one();
    void lemma_picker_choice_searches_in_the_prepared_session();
    void same_input_again_is_shown_without_any_request();
    void another_form_of_a_seen_lemma_costs_only_the_lemma_search();
    void cancel_aborts_and_shows_nothing_of_the_lookup();
    void new_lookup_replaces_a_pending_one();
    void busy_while_a_lookup_runs();
    void register_choice_over_a_forgotten_session_is_retried_once_data();
    void register_choice_over_a_forgotten_session_is_retried_once();
    void fresh_register_choice_is_not_retried();
    void history_steps_back_and_forward_from_the_cache();
    void a_handshake_stalled_at_start_up_does_not_spoil_later_lookups();
    void headword_line_comes_before_its_table_or_notice();
    void an_article_without_a_table_is_never_said_to_be_shown_data();
    void an_article_without_a_table_is_never_said_to_be_shown();
    void a_register_entry_without_a_table_settles_the_status_before_its_dialog();
    void a_lower_case_word_goes_on_to_the_common_noun_data();
    void a_lower_case_word_goes_on_to_the_common_noun();
    void the_cache_keeps_apart_what_decides_the_result_data();
    void the_cache_keeps_apart_what_decides_the_result();
    void a_right_guess_is_searched_for_alongside_the_lemma_search();
    void a_wrong_guess_never_shows_its_table();
    void a_guess_among_several_lemmas_is_kept_for_the_choice();
    void a_right_guess_of_a_cancelled_lookup_is_kept();
    void the_guesses_stand_in_for_a_failed_lemma_search_data();
    void the_guesses_stand_in_for_a_failed_lemma_search();
    void the_real_analyser_guesses_the_lemma();
    void a_controller_let_go_mid_lookup_leaves_nothing_behind();
};

void TestLookupController::new_lemma_signals_in_the_order_the_window_shows_them()
{
    Setup s;
    const QList<LoggedRequest> at_start = s.declension.requests();
    QCOMPARE(at_start.size(), 1);  // the form page prepared ahead
    QCOMPARE(at_start[0].method, QByteArray("GET"));
    s.look_up(QStringLiteral("книги"));
    QCOMPARE(
        s.recorder->take(),
        (QStringList{QStringLiteral("pickers cleared"), QStringLiteral("status:searching lemmas at 127.0.0.1"),
                     QStringLiteral("status:fetching the table of книга"), QStringLiteral("audio:/audio/knyha.mp3"),
                     QStringLiteral("table:") + knyha_nominative, QStringLiteral("status:table of книга shown")}));
    QCOMPARE(s.controller->current_audio_url(),
             std::optional<QUrl>(s.lemma.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3")))));
    // The search went in the session prepared at start; another form page is prepared for the next.
    QCOMPARE(posts_of(s.declension), QStringList{QStringLiteral("search:книга")});
    QCOMPARE(gets_of(s.declension), 2);
    QCOMPARE(s.declension.requests()[1].method, QByteArray("POST"));
    QCOMPARE(s.declension.requests()[1].cookies().size(), 1);
    QVERIFY(s.declension.mismatches().isEmpty());
}

void TestLookupController::without_a_form_page_prepared_the_search_fetches_one()
{
    // Without a form page prepared ahead (before the first frame's warm-up, say), a lookup
    // fetches one when it has a lemma to search for, and posts in its session.
    Setup s(3000, false);
    s.look_up(QStringLiteral("книги"));
    QVERIFY(s.recorder->take().contains(QStringLiteral("status:table of книга shown")));
    const QList<LoggedRequest> requests = s.declension.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(posts_of(requests), QStringList{QStringLiteral("search:книга")});
    QCOMPARE(requests[1].cookies().size(), 1);
    QCOMPARE(requests[2].method, QByteArray("GET"));  // prepared ahead, for the next lookup
    QCOMPARE(s.controller->forms_ready(), 1);
    QVERIFY(s.declension.mismatches().isEmpty());
}

void TestLookupController::lemma_picker_choice_searches_in_the_prepared_session()
{
    Setup s;
    s.declension.add_search_result(QStringLiteral("брати"), read_fixture(QStringLiteral("declension/knyha.html")));
    s.look_up(QStringLiteral("брав"));
    QCOMPARE(s.recorder->take(),
             (QStringList{QStringLiteral("pickers cleared"), QStringLiteral("status:searching lemmas at 127.0.0.1"),
                          QStringLiteral("status:"), QStringLiteral("lemmas:брати,братися")}));
    QVERIFY(!s.controller->busy());
    // Nothing was asked of the declension service for a lookup that did not post.
    QCOMPARE(s.declension.requests().size(), 1);
    s.run([&] { s.controller->choose_lemma(QStringLiteral("брати")); });
    QCOMPARE(s.recorder->take(),
             (QStringList{QStringLiteral("pickers cleared"), QStringLiteral("status:fetching the table of брати"),
                          QStringLiteral("audio:none"), QStringLiteral("table:") + knyha_nominative,
                          QStringLiteral("status:table of брати shown")}));
    const QList<LoggedRequest> requests = s.declension.requests();
    QCOMPARE(posts_of(requests), QStringList{QStringLiteral("search:брати")});
    QCOMPARE(requests[1].method, QByteArray("POST"));  // in the session of the form page prepared at start
    QCOMPARE(s.declension.sessions_opened(), 2);       // that one, and the next one prepared
    QVERIFY(s.declension.mismatches().isEmpty());
}

void TestLookupController::same_input_again_is_shown_without_any_request()
{
    Setup s;
    s.look_up(QStringLiteral("замок"));
    s.recorder->take();
    const int before = s.requests();
    s.look_up(QStringLiteral("замок"));
    QCOMPARE(s.requests(), before);
    const QStringList shown = s.recorder->take();
    QVERIFY2(shown.contains(QStringLiteral("register:1 of 2")), qPrintable(shown.join(u'\n')));
    QCOMPARE(shown.last(), QStringLiteral("status:table of замок shown"));
    QCOMPARE(s.controller->current_register_entries().size(), 2);
}

void TestLookupController::another_form_of_a_seen_lemma_costs_only_the_lemma_search()
{
    Setup s;
    s.look_up(QStringLiteral("книга"));
    const qsizetype declension_before = s.declension.requests().size();
    s.recorder->take();
    s.look_up(QStringLiteral("книги"));
    QCOMPARE(s.lemma.searched_words().last(), QStringLiteral("книги"));
    QVERIFY(s.recorder->take().contains(QStringLiteral("table:") + knyha_nominative));
    // Not even a form page: nothing at all goes to the declension service.
    QCOMPARE(s.declension.requests().size(), declension_before);
}

void TestLookupController::cancel_aborts_and_shows_nothing_of_the_lookup()
{
    Setup s;
    s.declension.set_stall_ms(800);
    QSignalSpy idle(s.controller.get(), &LookupController::idle);
    s.controller->look_up(QStringLiteral("книга"));
    QTRY_VERIFY_WITH_TIMEOUT(!posts_of(s.declension).isEmpty(), velmora::testing::PATIENCE_MS);
    QVERIFY(s.controller->busy());
    s.controller->cancel();
    QCOMPARE(idle.size(), 1);
    QVERIFY(!s.controller->busy());
    // The stalled answers arrive, and go unseen.
    QVERIFY(replies_on_their_way(*s.client) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(replies_on_their_way(*s.client), 0, velmora::testing::PATIENCE_MS);
    const QStringList shown = s.recorder->take();
    QCOMPARE(shown.last(), QStringLiteral("status:"));
    for (const QString &line : shown)
        QVERIFY2(!line.startsWith(u"table") && !line.startsWith(u"message") && !line.startsWith(u"register"),
                 qPrintable(line));
    QCOMPARE(idle.size(), 1);

    // The cancelled post was let finish, not aborted: its kept-alive connection serves the
    // next lookup, which opens none.
    s.declension.set_stall_ms(0);
    s.settle();
    const int connections = s.declension.server().connections_accepted();
    s.look_up(QStringLiteral("добрий"));
    QVERIFY(s.recorder->take().contains(QStringLiteral("status:table of добрий shown")));
    QCOMPARE(s.declension.server().connections_accepted(), connections);
}

void TestLookupController::new_lookup_replaces_a_pending_one()
{
    Setup s;
    s.declension.set_stall_ms(600);
    s.controller->look_up(QStringLiteral("книга"));
    QVERIFY(replies_on_their_way(*s.client) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!s.declension.requests().isEmpty(), velmora::testing::PATIENCE_MS);
    s.look_up(QStringLiteral("добрий"));
    // Whatever the replaced lookup had on its way has come back, unseen.
    QTRY_COMPARE_WITH_TIMEOUT(replies_on_their_way(*s.client), 0, velmora::testing::PATIENCE_MS);
    const QStringList shown = s.recorder->take();
    QCOMPARE(shown.filter(QStringLiteral("table:")).size(), 1);
    QCOMPARE(shown.last(), QStringLiteral("status:table of добрий shown"));
    QVERIFY(shown.filter(QStringLiteral("message:")).isEmpty());
}

void TestLookupController::busy_while_a_lookup_runs()
{
    Setup s;
    QSignalSpy busy(s.controller.get(), &LookupController::busy_changed);
    s.look_up(QStringLiteral("книга"));
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy[0][0].toBool(), true);
    QCOMPARE(busy[1][0].toBool(), false);
    busy.clear();
    s.look_up(QStringLiteral("книга"));  // from the cache: never busy
    QCOMPARE(busy.size(), 0);
}

void TestLookupController::register_choice_over_a_forgotten_session_is_retried_once_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("the server answers an error page") << int(FakeDeclensionService::MismatchAnswer::ErrorPage500);
    QTest::newRow("the server answers its bare form page")
        << int(FakeDeclensionService::MismatchAnswer::PageWithoutTable);
}

void TestLookupController::register_choice_over_a_forgotten_session_is_retried_once()
{
    QFETCH(int, answer);
    Setup s;
    s.declension.set_mismatch_answer(FakeDeclensionService::MismatchAnswer(answer));
    s.look_up(QStringLiteral("замок"));
    s.look_up(QStringLiteral("книга"));
    s.look_up(QStringLiteral("замок"));  // from the cache, with its old session
    s.declension.forget_sessions();
    s.recorder->take();
    s.run([&] { s.controller->choose_register_entry(1); });
    const QStringList shown = s.recorder->take();
    QVERIFY2(shown.filter(QStringLiteral("message:")).isEmpty(), qPrintable(shown.join(u'\n')));
    QCOMPARE(shown.last(), QStringLiteral("status:register entry 2 shown"));
    QVERIFY(shown.contains(QStringLiteral("register:2 of 2")));
    // The stale post, then a new session: form page, search, the same choice.
    const QList<LoggedRequest> requests = s.declension.requests();
    const QList<LoggedRequest> last = requests.mid(requests.size() - 4);
    QCOMPARE(last[0].method, QByteArray("POST"));
    QCOMPARE(last[1].method, QByteArray("GET"));
    QCOMPARE(last[2].method, QByteArray("POST"));
    QCOMPARE(last[3].method, QByteArray("POST"));
    QVERIFY(last[3].body.contains("__EVENTARGUMENT=Select%241"));
    QCOMPARE(s.declension.mismatches().size(), 1);
}

void TestLookupController::fresh_register_choice_is_not_retried()
{
    Setup s;
    s.look_up(QStringLiteral("замок"));
    s.declension.forget_sessions();
    const int before = int(s.declension.requests().size());
    s.recorder->take();
    s.run([&] { s.controller->choose_register_entry(1); });
    const QStringList shown = s.recorder->take();
    const QStringList failed = shown.filter(QStringLiteral("message:"));
    QCOMPARE(failed,
             QStringList{
                 QStringLiteral("message:failed during the register choice, declension dictionary: server error 500")});
    const qsizetype at = shown.indexOf(failed[0]);
    QVERIFY2(shown.value(at + 1).startsWith(QStringLiteral("details:HTTP 500")), qPrintable(shown.join(u'\n')));
    // The status is emptied before the dialog opens, and a failed choice keeps its table.
    QCOMPARE(shown.value(at - 1), QStringLiteral("status:"));
    QCOMPARE(shown.filter(QStringLiteral("status:")).size(), 2);  // fetching, then nothing
    QVERIFY(!shown.contains(QStringLiteral("withdrawn")));
    QCOMPARE(int(s.declension.requests().size()), before + 1);
}

void TestLookupController::history_steps_back_and_forward_from_the_cache()
{
    Setup s;
    s.look_up(QStringLiteral("книга"));
    s.look_up(QStringLiteral("добрий"));
    s.recorder->take();
    const int before = s.requests();
    s.run([&] { s.controller->back(); });
    QStringList shown = s.recorder->take();
    QCOMPARE(shown.first(), QStringLiteral("input:книга"));
    QVERIFY(shown.contains(QStringLiteral("table:") + knyha_nominative));
    s.controller->back();  // nothing further back
    QVERIFY(s.recorder->take().isEmpty());
    s.run([&] { s.controller->forward(); });
    shown = s.recorder->take();
    QCOMPARE(shown.first(), QStringLiteral("input:добрий"));
    QCOMPARE(shown.last(), QStringLiteral("status:table of добрий shown"));
    QCOMPARE(s.requests(), before);
    QCOMPARE(s.controller->history(), (QStringList{QStringLiteral("книга"), QStringLiteral("добрий")}));
}

void TestLookupController::a_handshake_stalled_at_start_up_does_not_spoil_later_lookups()
{
    Setup s(1000, false);
    // The declension service's handshake stalls during the warm-up, then the service is back.
    s.declension.server().stall_handshakes(true);
    s.controller->warm_up_connections();
    QTRY_COMPARE(s.declension.server().stalled_handshakes(), 1);
    s.declension.server().stall_handshakes(false);
    // The warm-up's connection is dropped at its time-out...
    QTRY_COMPARE_WITH_TIMEOUT(s.declension.server().stalled_connections_open(), 0, 5000);
    s.recorder->take();
    // ...and the lookups that follow open a new one and succeed.
    for (const QString &input : {QStringLiteral("книги"), QStringLiteral("читаю")}) {
        s.look_up(input);
        const QStringList said = s.recorder->take();
        QVERIFY2(said.filter(QStringLiteral("message:")).isEmpty(), qPrintable(said.join(u'\n')));
        QVERIFY2(said.filter(QStringLiteral("table:")).size() == 1, qPrintable(said.join(u'\n')));
    }
    QCOMPARE(s.declension.server().stalled_handshakes(), 1);
    QVERIFY(s.declension.mismatches().isEmpty());
}

// The window shows the line above the table it belongs to: the line comes just before the
// table; for an article without a table, after the previous table is withdrawn and before the
// notice; and a result shown again from memory brings its own line.
void TestLookupController::headword_line_comes_before_its_table_or_notice()
{
    Setup s;
    QStringList order;
    QObject receiver;  // goes before `order`, and its connections with it
    LookupController *c = s.controller.get();
    QObject::connect(c, &LookupController::headword_shown, &receiver,
                     [&](const std::optional<pages::HeadwordLine> &line) {
                         order << (line ? QStringLiteral("headword:") + line->headword
                                           + (line->indeclinable ? QStringLiteral(" (indeclinable)") : QString())
                                        : QStringLiteral("headword:none"));
                     });
    QObject::connect(c, &LookupController::table_ready, &receiver, [&] { order << QStringLiteral("table"); });
    QObject::connect(c, &LookupController::table_withdrawn, &receiver, [&] { order << QStringLiteral("withdrawn"); });
    QObject::connect(c, &LookupController::notice, &receiver, [&] { order << QStringLiteral("message"); });

    s.look_up(QStringLiteral("книги"));
    QCOMPARE(order, (QStringList{QStringLiteral("headword:кни\u0301га"), QStringLiteral("table")}));
    order.clear();
    s.look_up(QStringLiteral("дуже"));
    QCOMPARE(order,
             (QStringList{QStringLiteral("withdrawn"), QStringLiteral("headword:ду\u0301же (indeclinable)"),
                          QStringLiteral("message")}));
    order.clear();
    const auto searches = [&] {
        qsizetype posts = 0;
        for (const LoggedRequest &request : s.declension.requests())
            posts += request.method == "POST";
        return posts;
    };
    const qsizetype searched = searches();
    s.look_up(QStringLiteral("книга"));  // the lemma seen before: its page from memory
    QCOMPARE(searches(), searched);
    QCOMPARE(order, (QStringList{QStringLiteral("headword:кни\u0301га"), QStringLiteral("table")}));
}

// A lookup that finds an article but no table to show withdraws the table shown before,
// settles the status (which never says a table was shown) and then says why, once.
void TestLookupController::an_article_without_a_table_is_never_said_to_be_shown_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("a word without forms") << QStringLiteral("дуже") << QStringLiteral("message:no table for дуже");
    QTest::newRow("a table without a row")
        << QStringLiteral("порожній") << QStringLiteral("message:a table without rows, during the lookup");
}

void TestLookupController::an_article_without_a_table_is_never_said_to_be_shown()
{
    QFETCH(QString, input);
    QFETCH(QString, message);
    Setup s;
    s.lemma.add_word(QStringLiteral("порожній"), {QStringLiteral("ПОРОЖНІЙ")});
    QByteArray empty_table = read_fixture(QStringLiteral("declension/duzhe.html"));
    empty_table.replace("</body>", "<table align=\"center\" border=\"1\"><tr></tr></table></body>");
    s.declension.add_search_result(QStringLiteral("порожній"), empty_table);
    s.look_up(QStringLiteral("книги"));
    s.recorder->take();
    s.look_up(input);
    const QStringList said = s.recorder->take();
    QVERIFY2(said.filter(QStringLiteral(" shown")).isEmpty(), qPrintable(said.join(u'\n')));
    QVERIFY2(said.filter(QStringLiteral("table:")).isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(said.filter(QStringLiteral("message:")), QStringList{message});
    QCOMPARE(said.mid(said.size() - 3), (QStringList{QStringLiteral("withdrawn"), QStringLiteral("status:"), message}));
    QCOMPARE(s.controller->history(), QStringList{QStringLiteral("книги")});
}

// A register entry whose article has no table keeps the picker, rebuilt with that entry
// current, and empties the view; its status is settled before the dialog opens.
void TestLookupController::a_register_entry_without_a_table_settles_the_status_before_its_dialog()
{
    Setup s;
    s.declension.add_choice_result(QStringLiteral("Select$1"), read_fixture(QStringLiteral("declension/duzhe.html")),
                                   QStringLiteral("замок"));
    s.look_up(QStringLiteral("замок"));
    s.recorder->take();
    s.run([&] { s.controller->choose_register_entry(1); });
    QCOMPARE(s.recorder->take(),
             (QStringList{QStringLiteral("status:fetching register entry 2"), QStringLiteral("withdrawn"),
                          QStringLiteral("register:2 of 2"), QStringLiteral("status:register entry 2 shown"),
                          QStringLiteral("message:no table for the entry chosen")}));
    QCOMPARE(s.controller->current_register_entries().size(), 2);
}

void TestLookupController::a_lower_case_word_goes_on_to_the_common_noun_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("register_shown");
    QTest::addColumn<QString>("headword");

    const QStringList search{QStringLiteral("search:надія")};
    QTest::newRow("typed in lower case: the register choice a click on наді́я makes")
        << QStringLiteral("надія") << (search + QStringList{QStringLiteral("choice:Select$1")})
        << QStringLiteral("register:2 of 2") << QStringLiteral("наді\u0301я");
    QTest::newRow("another form in lower case")
        << QStringLiteral("надії") << (search + QStringList{QStringLiteral("choice:Select$1")})
        << QStringLiteral("register:2 of 2") << QStringLiteral("наді\u0301я");
    QTest::newRow("typed with a capital: the place name listed first")
        << QStringLiteral("Надія") << search << QStringLiteral("register:1 of 2") << QStringLiteral("Наді\u0301я");
}

void TestLookupController::a_lower_case_word_goes_on_to_the_common_noun()
{
    QFETCH(QString, input);
    QFETCH(QStringList, requests);
    QFETCH(QString, register_shown);
    QFETCH(QString, headword);
    Setup s;
    QStringList headwords;
    QObject::connect(
        s.controller.get(), &LookupController::headword_shown, s.controller.get(),
        [&](const std::optional<pages::HeadwordLine> &line) { headwords << (line ? line->headword : QString()); });
    s.look_up(input);
    const QStringList shown = s.recorder->take();
    QCOMPARE(posts_of(s.declension), requests);
    QVERIFY(s.declension.mismatches().isEmpty());
    // One table, the meant entry's, current in the picker that lists every entry.
    QCOMPARE(headwords, QStringList{headword});
    QCOMPARE(shown.filter(QStringLiteral("table:")).size(), 1);
    QCOMPARE(shown.filter(QStringLiteral("register:")), QStringList{register_shown});
    QCOMPARE(shown.last(), QStringLiteral("status:table of надія shown"));
    QCOMPARE(s.controller->current_register_entries().size(), 2);

    // The same input again: the entry shown, from memory, with no request.
    const qsizetype before = s.declension.requests().size();
    s.look_up(input);
    QCOMPARE(s.declension.requests().size(), before);
    QCOMPARE(s.recorder->take().filter(QStringLiteral("register:")), QStringList{register_shown});
}

// The in-run cache answers an input with what a lookup of it would show on a fresh run: the
// entry a lookup shows depends on the input's capital (the village Наді́я, or наді́я typed
// without one), and a register choice's result is the result of its entry, not of its lemma.
void TestLookupController::the_cache_keeps_apart_what_decides_the_result_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("first_headword");
    QTest::addColumn<int>("chosen");  // the register entry then chosen (from 0), or -1
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("then_headword");
    QTest::addColumn<QString>("then_register");
    QTest::addColumn<QStringList>("then_posts");

    const QString place = QStringLiteral("Наді\u0301я");
    const QString hope = QStringLiteral("наді\u0301я");
    QTest::newRow("надія then Надія: the village, the search's page from memory")
        << QStringLiteral("надія") << hope << -1 << QStringLiteral("Надія") << place
        << QStringLiteral("register:1 of 2") << QStringList();
    QTest::newRow("Надія then надія: the common noun, chosen over the village's session")
        << QStringLiteral("Надія") << place << -1 << QStringLiteral("надія") << hope
        << QStringLiteral("register:2 of 2") << QStringList{QStringLiteral("choice:Select$1")};
    QTest::newRow("Надія, the common noun chosen, then надія: the chosen entry from memory")
        << QStringLiteral("Надія") << place << 1 << QStringLiteral("надія") << hope << QStringLiteral("register:2 of 2")
        << QStringList();
    QTest::newRow("замок, its second entry chosen, then замок again: the first entry, as a search shows it")
        << QStringLiteral("замок") << QStringLiteral("за\u0301мок") << 1 << QStringLiteral("замок")
        << QStringLiteral("за\u0301мок") << QStringLiteral("register:1 of 2") << QStringList();
}

void TestLookupController::the_cache_keeps_apart_what_decides_the_result()
{
    QFETCH(QString, first);
    QFETCH(QString, first_headword);
    QFETCH(int, chosen);
    QFETCH(QString, then);
    QFETCH(QString, then_headword);
    QFETCH(QString, then_register);
    QFETCH(QStringList, then_posts);
    Setup s;
    QStringList headwords;
    QObject::connect(
        s.controller.get(), &LookupController::headword_shown, s.controller.get(),
        [&](const std::optional<pages::HeadwordLine> &line) { headwords << (line ? line->headword : QString()); });
    // What a lookup said, and the headword lines it showed.
    const auto look_up = [&](const QString &input) {
        headwords.clear();
        s.look_up(input);
        return s.recorder->take();
    };

    QStringList said = look_up(first);
    QVERIFY2(said.filter(QStringLiteral("message:")).isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(headwords, QStringList{first_headword});
    if (chosen >= 0) {
        s.run([&] { s.controller->choose_register_entry(chosen); });
        QCOMPARE(s.recorder->take().last(), QStringLiteral("status:register entry %1 shown").arg(chosen + 1));
    }
    const QList<LoggedRequest> before = s.declension.requests();
    said = look_up(then);
    QVERIFY2(said.filter(QStringLiteral("message:")).isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(said.filter(QStringLiteral("table:")).size(), 1);
    QCOMPARE(headwords, QStringList{then_headword});
    QCOMPARE(said.filter(QStringLiteral("register:")), QStringList{then_register});
    QCOMPARE(posts_of(s.declension.requests().mid(before.size())), then_posts);
    QVERIFY(s.declension.mismatches().isEmpty());

    // Each input again: what it showed, from memory, and not a request to either dictionary.
    const int requests = s.requests();
    QCOMPARE(look_up(first).filter(QStringLiteral("table:")).size(), 1);
    QCOMPARE(headwords, QStringList{first_headword});
    QCOMPARE(look_up(then).filter(QStringLiteral("register:")), QStringList{then_register});
    QCOMPARE(headwords, QStringList{then_headword});
    QCOMPARE(s.requests(), requests);
}

namespace {

std::shared_ptr<const analysis::LemmaGuesser> guessing(QHash<QString, QStringList> lemmas)
{
    return std::make_shared<const TableGuesser>(std::move(lemmas));
}

}  // namespace

void TestLookupController::a_right_guess_is_searched_for_alongside_the_lemma_search()
{
    Setup s(3000, true, guessing({{QStringLiteral("книги"), {QStringLiteral("книга")}}}));
    QCOMPARE(s.controller->forms_ahead(), 2);  // one for the guess, one for a wrong guess
    s.recorder->take();
    // The lemma service answers late: the search for the guess must not wait for it.
    s.lemma.set_stall_ms(1500);
    const qsizetype before = s.declension.requests().size();
    QSignalSpy idle(s.controller.get(), &LookupController::idle);
    s.controller->look_up(QStringLiteral("книги"));
    QTRY_COMPARE_WITH_TIMEOUT(posts_of(s.declension.requests().mid(before)),
                              QStringList{QStringLiteral("search:книга")}, velmora::testing::PATIENCE_MS);
    QVERIFY(idle.isEmpty());  // nothing shown before the lemma service confirms the guess
    QVERIFY(s.recorder->log.filter(QStringLiteral("table:")).isEmpty());
    QVERIFY(idle.wait(velmora::testing::PATIENCE_MS));
    s.settle();
    QCOMPARE(
        s.recorder->take(),
        (QStringList{QStringLiteral("pickers cleared"), QStringLiteral("status:searching lemmas at 127.0.0.1"),
                     QStringLiteral("status:fetching the table of книга"), QStringLiteral("audio:/audio/knyha.mp3"),
                     QStringLiteral("table:") + knyha_nominative, QStringLiteral("status:table of книга shown")}));
    // One search, in a session prepared ahead; the form pages are prepared again afterwards.
    const QList<LoggedRequest> during = s.declension.requests().mid(before);
    QCOMPARE(posts_of(during), QStringList{QStringLiteral("search:книга")});
    QCOMPARE(during[0].method, QByteArray("POST"));
    QCOMPARE(s.lemma.searched_words(), QStringList{QStringLiteral("книги")});
    QVERIFY(s.declension.mismatches().isEmpty());
}

void TestLookupController::a_wrong_guess_never_shows_its_table()
{
    // The analyser takes книги for a form of книжка; the lemma service says книга.
    Setup s(3000, true, guessing({{QStringLiteral("книги"), {QStringLiteral("книжка")}}}));
    s.declension.add_search_result(QStringLiteral("книжка"), read_fixture(QStringLiteral("declension/dobryi.html")));
    s.recorder->take();
    const qsizetype before = s.declension.requests().size();
    s.look_up(QStringLiteral("книги"));
    const QStringList shown = s.recorder->take();
    QCOMPARE(shown.filter(QStringLiteral("table:")), QStringList{QStringLiteral("table:") + knyha_nominative});
    QVERIFY2(shown.filter(QStringLiteral("message:")).isEmpty(), qPrintable(shown.join(u'\n')));
    QCOMPARE(shown.last(), QStringLiteral("status:table of книга shown"));
    // Both searches went out, each in a session prepared ahead: the right one did not wait
    // for a form page of its own.
    const QList<LoggedRequest> during = s.declension.requests().mid(before);
    QCOMPARE(posts_of(during), (QStringList{QStringLiteral("search:книжка"), QStringLiteral("search:книга")}));
    QCOMPARE(during[0].method, QByteArray("POST"));
    QCOMPARE(during[1].method, QByteArray("POST"));
    QVERIFY(s.declension.mismatches().isEmpty());

    // The guess's result was kept for its own lemma.
    const qsizetype kept = s.declension.requests().size();
    s.run([&] { s.controller->choose_lemma(QStringLiteral("книжка")); });
    QCOMPARE(s.declension.requests().size(), kept);
    QCOMPARE(s.recorder->take().last(), QStringLiteral("status:table of книжка shown"));
}

void TestLookupController::a_guess_among_several_lemmas_is_kept_for_the_choice()
{
    Setup s(3000, true, guessing({{QStringLiteral("брав"), {QStringLiteral("брати")}}}));
    s.declension.add_search_result(QStringLiteral("брати"), read_fixture(QStringLiteral("declension/knyha.html")));
    const qsizetype before = s.declension.requests().size();
    s.look_up(QStringLiteral("брав"));
    QVERIFY(s.recorder->take().contains(QStringLiteral("lemmas:брати,братися")));
    // The guess's search goes on after the picker is shown, and its result is kept.
    QTRY_COMPARE_WITH_TIMEOUT(posts_of(s.declension.requests().mid(before)),
                              QStringList{QStringLiteral("search:брати")}, velmora::testing::PATIENCE_MS);
    s.settle();
    // Its result page is read on a worker thread, then kept.
    QTRY_VERIFY_WITH_TIMEOUT(!s.controller->has_requests_finishing(), velmora::testing::PATIENCE_MS);
    const qsizetype after_guess = s.declension.requests().size();
    s.run([&] { s.controller->choose_lemma(QStringLiteral("брати")); });
    QCOMPARE(s.declension.requests().size(), after_guess);
    const QStringList shown = s.recorder->take();
    QCOMPARE(shown.filter(QStringLiteral("table:")), QStringList{QStringLiteral("table:") + knyha_nominative});
    QCOMPARE(shown.last(), QStringLiteral("status:table of брати shown"));
}

// Cancelled while it waits for the search for its (right) guess, a lookup lets that search
// go on unseen like any search for a guess: its result is kept, and the lemma costs no
// search the next time.
void TestLookupController::a_right_guess_of_a_cancelled_lookup_is_kept()
{
    Setup s(3000, true, guessing({{QStringLiteral("книги"), {QStringLiteral("книга")}}}));
    s.declension.set_stall_ms(600);
    s.controller->look_up(QStringLiteral("книги"));
    // The lemma service has confirmed the guess; the search for it is still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(s.recorder->log.contains(QStringLiteral("status:fetching the table of книга")),
                             velmora::testing::PATIENCE_MS);
    QCOMPARE(posts_of(s.declension), QStringList{QStringLiteral("search:книга")});
    s.controller->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!s.controller->has_requests_finishing(), velmora::testing::PATIENCE_MS);
    s.declension.set_stall_ms(0);
    s.settle();
    s.recorder->take();
    s.look_up(QStringLiteral("книга"));
    QCOMPARE(posts_of(s.declension), QStringList{QStringLiteral("search:книга")});
    QCOMPARE(s.recorder->take().last(), QStringLiteral("status:table of книга shown"));
}

void TestLookupController::the_guesses_stand_in_for_a_failed_lemma_search_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stall_ms");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    const QStringList table{
        QStringLiteral("audio:none"), QStringLiteral("table:") + knyha_nominative,
        QStringLiteral("status:table of книга shown after the lemma search failed, lemmas guessed")};
    QTest::newRow("the lemma service answers 503: the one guess's table")
        << 503 << 0 << QStringLiteral("книги") << table;
    QTest::newRow("the lemma service does not answer in time: the one guess's table")
        << 0 << 2500 << QStringLiteral("книги") << table;
    QTest::newRow("several guesses: the lemma picker")
        << 503 << 0 << QStringLiteral("доброго")
        << QStringList{QStringLiteral("status:lemmas guessed for the picker"), QStringLiteral("lemmas:добрий,добре")};
    QTest::newRow("no guess: the typed word as its own lemma, as without the analyser")
        << 503 << 0 << QStringLiteral("книга")
        << QStringList{QStringLiteral("audio:none"), QStringLiteral("table:") + knyha_nominative,
                       QStringLiteral("status:table of книга shown after the lemma search failed")};
}

void TestLookupController::the_guesses_stand_in_for_a_failed_lemma_search()
{
    QFETCH(int, status);
    QFETCH(int, stall_ms);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    Setup s(1000, true,
            guessing({{QStringLiteral("книги"), {QStringLiteral("книга")}},
                      {QStringLiteral("доброго"), {QStringLiteral("добрий"), QStringLiteral("добре")}}}));
    s.lemma.set_status(status);
    s.lemma.set_stall_ms(stall_ms);
    s.recorder->take();
    s.look_up(input);
    const QStringList shown = s.recorder->take();
    QVERIFY2(shown.filter(QStringLiteral("message:")).isEmpty(), qPrintable(shown.join(u'\n')));
    QCOMPARE(shown.mid(shown.size() - expected.size()), expected);
    QVERIFY(!s.controller->current_audio_url());  // nothing to pronounce: the lemma service had no say
}

void TestLookupController::the_real_analyser_guesses_the_lemma()
{
    std::shared_ptr<const analysis::LemmaGuesser> real = analysis::DictionaryGuesser::load_system();
    if (!real) {
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL("no Ukrainian Hunspell dictionary (hunspell-uk) on this machine");
        QSKIP("no Ukrainian Hunspell dictionary (hunspell-uk) on this machine");
    }
    Setup s(3000, true, real);
    s.lemma.set_stall_ms(1000);
    const qsizetype before = s.declension.requests().size();
    QSignalSpy idle(s.controller.get(), &LookupController::idle);
    s.controller->look_up(QStringLiteral("читаю"));
    QTRY_COMPARE_WITH_TIMEOUT(posts_of(s.declension.requests().mid(before)),
                              QStringList{QStringLiteral("search:читати")}, velmora::testing::PATIENCE_MS);
    QVERIFY(idle.isEmpty());
    QVERIFY(idle.wait(velmora::testing::PATIENCE_MS));
    QCOMPARE(s.recorder->take().last(), QStringLiteral("status:table of читати shown"));
}

// The window may close while requests are on their way: the controller goes at once, with
// the lookup under way, the search for a wrong guess, its own search and the form pages, and
// nothing of them is touched after it (the sanitizer build sees a use after free or a leak).
void TestLookupController::a_controller_let_go_mid_lookup_leaves_nothing_behind()
{
    Setup s(3000, true, guessing({{QStringLiteral("книги"), {QStringLiteral("книжка")}}}));
    s.declension.add_search_result(QStringLiteral("книжка"), read_fixture(QStringLiteral("declension/dobryi.html")));
    s.declension.set_stall_ms(400);
    QSignalSpy idle(s.controller.get(), &LookupController::idle);
    s.controller->look_up(QStringLiteral("книги"));
    // Both searches are on their way: the guess's, and the lemma's own once the lemma is in.
    QTRY_COMPARE_WITH_TIMEOUT(posts_of(s.declension).size(), 2, velmora::testing::PATIENCE_MS);
    QVERIFY(idle.isEmpty());
    s.controller.reset();
    // Then the client, as when the program ends: the connections go with it, and nothing of the
    // lookup is left behind.
    s.client.reset();
    QTRY_COMPARE_WITH_TIMEOUT(s.declension.server().open_connections(), 0, velmora::testing::PATIENCE_MS);
    QTRY_COMPARE_WITH_TIMEOUT(s.lemma.server().open_connections(), 0, velmora::testing::PATIENCE_MS);
}

QTEST_GUILESS_MAIN(TestLookupController)
#include "tst_lookup_controller.moc"
