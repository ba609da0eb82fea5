// The lookup flow through the real window against the local fake dictionaries: what the
// user sees (view, styles, status, dialogs) and what the services receive.

#include "app_harness.h"
#include "table/table_view.h"
#include "fixture_pages.h"
#include "services/http_client.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Both expected rows hold four tabs, so five cells: a row label, the singular, the plural and two
// empty ones. The trailing tabs belong to the compared text, so a view that trimmed them would
// fail here.
const QString noun_header = QStringLiteral("\tоднина（単数）\tмножина（複数）\t\t");
const QString noun_nominative = QStringLiteral("називний（主格）\tкни́га\tкни́ги\t\t");

// Decoding goes through the fake service's own decoder, so tests read a posted body by the same
// rules as the fake. The result is a list of pairs, which keeps the order of the fields and any
// repeated name.
QList<std::pair<QString, QString>> fields_of(const LoggedRequest &request)
{
    return FakeDeclensionService::decode_form(request.body);
}

// Scans the decoded pairs and returns the first value under the name. A missing field gives a null
// string, which compares equal to an empty one, so a test that must tell the two apart cannot use
// this.
QString field(const LoggedRequest &request, const QString &name)
{
    for (const auto &[n, v] : fields_of(request))
        if (n == name)
            return v;
    return QString();
}

}  // namespace

// Each test builds its own AppHarness, so no table, request log, cookie or history carries over
// from one to the next. Qt Test finds the tests through the private slots; a slot ending in _data
// fills the rows for the slot of the same name, which then runs once per row with a fresh harness.
// The usual course is to set up the fakes, look a word up, then compare the window and the fakes'
// request logs.
class TestLookupFlow : public QObject {
    Q_OBJECT
private slots:
    void inflected_input_shows_the_lemma_table();
    void requests_follow_the_web_form();
    void lemma_service_failure_tries_the_query_word_as_lemma();
    void several_lemmas_show_the_lemma_picker_and_wait();
    void picked_lemma_shows_its_table();
    void page_without_table_keeps_the_previous_table();
    void failures_keep_the_previous_table_data();
    void failures_keep_the_previous_table();
    void second_lookup_reuses_the_connection_with_its_own_cookie();
    void window_keeps_running_while_a_request_waits();
    void stressed_and_typeset_input_is_looked_up_data();
    void stressed_and_typeset_input_is_looked_up();
    void escape_ends_a_stalled_lookup_and_the_entry_stays_live();
    void history_keys_show_earlier_lookups_and_inputs();
};

// The typed form is a plural, and the window has to get from it to the lemma книга and show that
// lemma's whole table. The cells matching the typed form, not those matching the lemma, are the
// highlighted ones.
void TestLookupFlow::inflected_input_shows_the_lemma_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    const QStringList lines = app.view_lines();
    // This comes before the indexing because a failed QVERIFY leaves the test at once, so lines[0]
    // and lines[1] are not read from a list that is too short.
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines[0], noun_header);
    QCOMPARE(lines[1], noun_nominative);
    // The view's text ends with an empty line, which is why the row count below is one less than
    // lines.size().
    QCOMPARE(lines.last(), QString());
    QVERIFY(app.line_is_bold(0));
    QVERIFY(!app.line_is_bold(1));
    // Every cell that holds the typed word, stress mark or vocative star and all.
    QCOMPARE(app.highlighted_texts(), (QStringList{QStringLiteral("кни́ги"), QStringLiteral("кни́ги"),
                                                   QStringLiteral("кни́ги"), QStringLiteral("кни́ги*")}));
    // The view asked for n + 2 lines, within 9..18.
    const int rows = int(lines.size()) - 1;
    // With 8 rows the view should ask for 10 lines; 4 rows would give 6, raised to 9, and 20 rows
    // would give 22, cut to 18.
    QCOMPARE(app.window->text()->requested_lines(), qBound(9, rows + 2, 18));
}

void TestLookupFlow::requests_follow_the_web_form()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    const QList<LoggedRequest> lemma_requests = app.lemma.requests();
    // The count is checked first so that the index below is valid, and so that a repeated lemma
    // search would fail the test.
    QCOMPARE(lemma_requests.size(), 1);
    // The lemma service gets the form as typed, in percent-encoded UTF-8. Each Cyrillic letter
    // takes two bytes (к is D0 BA), so the five letters become ten escapes.
    QCOMPARE(lemma_requests[0].query, QByteArray("swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8"));
    QCOMPARE(lemma_requests[0].header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillstar/merge-1.0"));
    QVERIFY(lemma_requests[0].header("Cookie").isEmpty());

    const QList<LoggedRequest> requests = app.declension.requests();
    // One lookup costs the declension service two requests: the form page is fetched, then the
    // search is posted.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[1].method, QByteArray("POST"));
    // The posted word is книга although книги was typed: the lemma service's answer feeds the
    // search.
    QCOMPARE(field(requests[1], QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")), QStringLiteral("книга"));
    // The two services are sent different User-Agent headers, so changing one client's header must
    // not change the other's.
    QVERIFY(requests[1].header("User-Agent") != lemma_requests[0].header("User-Agent"));
    QVERIFY(app.declension.mismatches().isEmpty());
}

// A failing lemma service does not end the lookup and raises no dialog. The query word itself is
// posted as the lemma, and the status names it as if it had been found.
void TestLookupFlow::lemma_service_failure_tries_the_query_word_as_lemma()
{
    AppHarness app;
    app.lemma.set_status(500);
    // The input holds two forms separated by a comma; the first, книга, is the one posted as the
    // lemma.
    app.look_up(QStringLiteral("книга, книги"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    QCOMPARE(field(app.declension.requests().last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")),
             QStringLiteral("книга"));
    QCOMPARE(app.view_lines().value(1), noun_nominative);
    // The whole input is compared with the cells: "книга, книги" is no cell's word.
    QCOMPARE(app.highlighted_texts(), QStringList());
    // The recording's address comes with the lemma service's answer, so after a failed search
    // there is nothing for the button to play.
    QVERIFY(!app.window->btn_audio()->isEnabled());
}

void TestLookupFlow::several_lemmas_show_the_lemma_picker_and_wait()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));  // a table first: the picker empties it
    // The first lookup's requests are dropped from the log, so the count at the end covers the
    // ambiguous lookup alone.
    app.declension.server().clear_log();
    app.look_up(QStringLiteral("брав"));

    QFrame *panel = app.window->homonym_frame();
    QVERIFY(panel->isVisible());
    // The window has a second picker frame of its own for another choice; the lemma choice must
    // not open it.
    QVERIFY(app.window->dictua_homonym_frame()->isHidden());
    QStringList labels;
    for (auto *button : panel->findChildren<QPushButton *>())
        labels << button->text();
    // The list comparison fixes the order of the buttons as well as their texts, and would also
    // catch buttons left from an earlier choice.
    QCOMPARE(labels, (QStringList{QStringLiteral("брати"), QStringLiteral("братися")}));
    QStringList texts;
    for (auto *label : panel->findChildren<QLabel *>())
        texts << label->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("同音異義語選択："),
                                 QStringLiteral("複数の原型候補が見つかりました（2個）。選択してください。")}));
    // An emptied view still reads as one line, the empty string, so the expected list has one
    // element and not none.
    QCOMPARE(app.view_lines(), QStringList{QString()});
    QCOMPARE(app.status(), QString());
    // No search until a lemma is chosen; only the form page that the search will use has
    // been fetched, together with the lemma search.
    const QList<LoggedRequest> requests = app.declension.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
}

void TestLookupFlow::picked_lemma_shows_its_table()
{
    AppHarness app;
    // The fake answers брати with the page of книга. What is tested is that the picked lemma is
    // searched and its answer shown, so a noun table under a verb does no harm; it is also why
    // noun_header is expected below.
    app.declension.add_search_result(QStringLiteral("брати"), read_fixture(QStringLiteral("declension/knyha.html")));
    app.look_up(QStringLiteral("брав"));
    // value(0) gives a null pointer when the picker has no button, and the next check turns that
    // into a test failure instead of a crash.
    QPushButton *first = app.window->homonym_frame()->findChildren<QPushButton *>().value(0);
    QVERIFY(first);
    // The checks follow without a wait, so they rely on click() coming back after the lookup it
    // starts has ended.
    app.click(first);
    QVERIFY(app.window->homonym_frame()->isHidden());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: брати）"));
    QCOMPARE(field(app.declension.requests().last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")),
             QStringLiteral("брати"));
    QCOMPARE(app.view_lines().value(0), noun_header);
    // The picker's buttons go as soon as deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(app.window->homonym_frame()->findChildren<QPushButton *>().size(), 0);
}

// An answer without a table is a result, not an error: the dialog is titled 検索結果 and names the
// lemma, where the failure tests below expect エラー. The earlier table stays in the view, while the
// status is cleared.
void TestLookupFlow::page_without_table_keeps_the_previous_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    const QStringList before = app.view_lines();
    app.look_up(QStringLiteral("дуже"));
    QCOMPARE(app.take_dialogs(),
             QStringList{QStringLiteral("検索結果|原型「дуже」の変化表が見つかりませんでした。")});
    QCOMPARE(app.status(), QString());
    QCOMPARE(app.view_lines(), before);
}

// The fault string selects a branch in the test below. A new row needs a branch there too; without
// one the second lookup would meet no fault, show no dialog and fail the dialog count.
void TestLookupFlow::failures_keep_the_previous_table_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("HTTP 500 answering the search") << "post-500";
    QTest::newRow("HTTP 404 answering the form page") << "get-404";
    QTest::newRow("server stalls past the time-out") << "stall";
    QTest::newRow("certificate nobody trusts") << "rogue";
    QTest::newRow("page without the search form") << "no-form";
    QTest::newRow("more than 30 redirects") << "redirects";
    QTest::newRow("a search answer over 8 MiB") << "oversized";
    QTest::newRow("a redirect from https to plain http") << "http-redirect";
}

void TestLookupFlow::failures_keep_the_previous_table()
{
    QFETCH(QString, fault);
    // The stall row depends on this number: its delay of 2500 ms has to outlast the 700 ms given
    // here.
    AppHarness app(700);
    app.look_up(QStringLiteral("добрий"));
    const QStringList before = app.view_lines();
    // Without this, a first lookup that showed nothing would let the final comparison pass with
    // two empty views.
    QVERIFY(before.size() > 3);

    // The faults are set after the first lookup, which has to succeed to leave a table worth
    // keeping.
    if (fault == u"post-500") {
        // Limiting the status to POST lets the form page through, so the lookup fails at its
        // second step; the next branch fails it at the first.
        app.declension.set_status_for("POST", 500);
    } else if (fault == u"get-404") {
        app.declension.set_status_for("GET", 404);
    } else if (fault == u"stall") {
        app.declension.set_stall_ms(2500);
    } else if (fault == u"rogue") {
        app.declension.server().use_rogue_certificate(true);
        // The first lookup left a connection open, and a reused connection makes no new handshake.
        // Closing it forces the next lookup to meet the other certificate.
        app.declension.server().close_all_connections();
    } else if (fault == u"no-form") {
        app.declension.set_form_page(read_fixture(QStringLiteral("declension/no-form.html")));
    } else if (fault == u"redirects") {
        // One redirect more than the 30 that the row's name allows.
        app.declension.set_redirect_chain("GET", 31);
    } else if (fault == u"oversized" || fault == u"http-redirect") {
        // Returning nullopt for other methods leaves the form page to the fake's usual answer, so
        // the fault strikes the answer to the search.
        app.declension.set_override([fault](const LoggedRequest &request) -> std::optional<HttpReply> {
            if (request.method != "POST")
                return std::nullopt;
            // Status 307 keeps the method and body, so following this redirect would send the
            // posted form over unencrypted http.
            if (fault == u"http-redirect")
                return HttpReply::redirect("http://127.0.0.1:9/dictua/", 307);
            HttpReply reply = HttpReply::html({});
            // One byte past the limit is enough, even though the page itself is empty.
            reply.filler_bytes = services::MAX_PAGE_BYTES + 1;
            return reply;
        });
    }
    app.look_up(QStringLiteral("книга"));

    const QStringList shown = app.take_dialogs();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("エラー|取得に失敗しました: ")), qPrintable(shown[0]));
    // At least four characters must follow the prefix, so a message with no description of the
    // failure does not pass.
    QVERIFY2(shown[0].size() > QStringLiteral("エラー|取得に失敗しました: ").size() + 3, qPrintable(shown[0]));
    // Any failure would satisfy the prefix check, so this row and the next also check the reason,
    // to show that the intended limit stopped the lookup.
    if (fault == u"oversized")
        QVERIFY2(shown[0].contains(QStringLiteral(": the answer is larger than 8 MiB (")), qPrintable(shown[0]));
    if (fault == u"http-redirect")
        QVERIFY2(shown[0].contains(QStringLiteral(": refused a redirect from https to unencrypted http: ")), qPrintable(shown[0]));
    QCOMPARE(app.status(), QString());
    QCOMPARE(app.view_lines(), before);
}

void TestLookupFlow::second_lookup_reuses_the_connection_with_its_own_cookie()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.declension.server().connections_accepted(), 1);
    QCOMPARE(app.lemma.server().connections_accepted(), 1);

    const QList<LoggedRequest> requests = app.declension.requests();
    // Two requests per lookup, so indexes 0 and 2 are the form pages and 1 and 3 the posts.
    QCOMPARE(requests.size(), 4);
    // Each lookup opens its own session: its first request carries no cookie, its post only
    // the cookie its own session was given.
    QVERIFY(requests[0].cookies().isEmpty());
    QVERIFY(requests[2].cookies().isEmpty());
    QCOMPARE(requests[1].cookies().size(), 1);
    QCOMPARE(requests[3].cookies().size(), 1);
    // The connection is shared but the cookies are not: equal cookies here would mean that the
    // second lookup went on in the first one's session.
    QVERIFY(requests[1].cookies() != requests[3].cookies());
    QCOMPARE(app.declension.sessions_opened(), 2);
    QVERIFY(app.declension.mismatches().isEmpty());
}

void TestLookupFlow::window_keeps_running_while_a_request_waits()
{
    // The allowance of 5000 ms is well above the stall of 1500 ms, so the answer comes late but
    // the lookup still succeeds.
    AppHarness app(5000);
    app.declension.set_stall_ms(1500);
    QLineEdit *entry = app.window->entry();
    entry->setFocus();
    entry->setText(QStringLiteral("книга"));
    // The checks have to run inside the callback, while the request is still pending. One that
    // fails there returns from the lambda alone; Qt Test still records the failure.
    app.until_idle([&] {
        QTest::keyClick(entry, Qt::Key_Return);
        // The window's event loop runs while the declension service keeps it waiting, and the
        // status tells what we wait for.
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("変化表取得中（原型: книга）…"), 5000);
        QVERIFY(app.window->controller().busy());
    });
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
}

void TestLookupFlow::stressed_and_typeset_input_is_looked_up_data()
{
    // The input is what the user types, searched is what the lemma service must receive, lemma is
    // what must be posted to the declension service, and highlighted is the number of cells
    // marked.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<int>("highlighted");

    // Copied from the table by double-click: the stress mark comes along.
    QTest::newRow("a stressed form copied from the table")
        << QStringLiteral("кни\u0301ги") << QStringLiteral("книги") << QStringLiteral("книга") << 4;
    // U+045D is a single character with the grave built in, so removing combining marks is not
    // enough: it has to end up as a plain и. One cell matches книга, where книги above matches
    // four.
    QTest::newRow("a form stressed with a precomposed grave letter")
        << QStringLiteral("кн\u045Dга") << QStringLiteral("книга") << QStringLiteral("книга") << 1;
    // Printed Ukrainian writes the apostrophe as U+2019; the services get U+0027.
    QTest::newRow("a word with the typographic apostrophe")
        << QStringLiteral("м’ясо") << QStringLiteral("м'ясо") << QStringLiteral("м'ясо") << 0;
}

void TestLookupFlow::stressed_and_typeset_input_is_looked_up()
{
    QFETCH(QString, input);
    QFETCH(QString, searched);
    QFETCH(QString, lemma);
    QFETCH(int, highlighted);
    AppHarness app;
    // The apostrophe row gets the page of книга as its answer. No cell there matches м'ясо, hence
    // its highlighted count of 0.
    app.declension.add_search_result(QStringLiteral("м'ясо"), read_fixture(QStringLiteral("declension/knyha.html")));
    app.look_up(input);
    QCOMPARE(app.lemma.searched_words(), QStringList{searched});
    QCOMPARE(field(app.declension.requests().last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")), lemma);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: %1）").arg(lemma));
    // Highlighting compares the cells with the input as typed, marks ignored.
    QCOMPARE(app.highlighted_texts().size(), highlighted);
}

void TestLookupFlow::escape_ends_a_stalled_lookup_and_the_entry_stays_live()
{
    // The limit of 10 seconds and the stall of 5 seconds below both lie far beyond the steps
    // before Escape, so neither a time-out nor an answer should end the lookup first.
    AppHarness app(10'000);
    app.look_up(QStringLiteral("добрий"));
    const QStringList before = app.view_lines();
    app.declension.set_stall_ms(5000);
    QLineEdit *entry = app.window->entry();
    entry->setFocus();
    entry->setText(QStringLiteral("книга"));
    // The key is sent directly and not through until_idle, because the following checks need the
    // lookup still running.
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(app.window->controller().busy());
    QCOMPARE(app.window->cursor().shape(), Qt::BusyCursor);
    // Typing goes on while the lookup waits, and is not replayed later.
    QTest::keyClicks(entry, QStringLiteral("s"));
    QCOMPARE(entry->text(), QStringLiteral("книгаs"));
    QTest::keyClick(entry, Qt::Key_Escape);
    // Nothing waits between the key and this check: Escape has to end the lookup at once, not when
    // the server answers.
    QVERIFY(!app.window->controller().busy());
    QCOMPARE(app.window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(app.status(), QString());
    // The event loop runs for a while so that a late effect, such as a replayed key, a dialog or a
    // changed table, has time to show before the checks.
    QTest::qWait(300);
    QCOMPARE(entry->text(), QStringLiteral("книгаs"));
    QCOMPARE(app.view_lines(), before);
    QCOMPARE(app.take_dialogs(), QStringList());
}

void TestLookupFlow::history_keys_show_earlier_lookups_and_inputs()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    const QStringList knyha = app.view_lines();
    app.look_up(QStringLiteral("добрий"));
    const QStringList dobryi = app.view_lines();
    // The baseline for the check below: going back and forward must show stored tables without a
    // request to either service.
    const qsizetype requests = app.declension.requests().size() + app.lemma.requests().size();

    QLineEdit *entry = app.window->entry();
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Left, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QCOMPARE(app.view_lines(), knyha);
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Right, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
    QCOMPARE(app.view_lines(), dobryi);
    // The mouse's back button over the table does the same as Alt+Left in the entry.
    app.until_idle([&] { QTest::mouseClick(app.window->text()->viewport(), Qt::BackButton); });
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QCOMPARE(app.declension.requests().size() + app.lemma.requests().size(), requests);

    // Up and Down walk through what was typed, then back to the text being typed.
    entry->setText(QStringLiteral("чит"));
    // The first Up gives добрий although the view has gone back to книга, so walking through the
    // lookups adds nothing to the list of inputs.
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QTest::keyClick(entry, Qt::Key_Down);
    // Two steps down undo the two steps up: the first lands on добрий, the second on the
    // unfinished чит, which must have been kept when the walk began.
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(entry->text(), QStringLiteral("чит"));
}

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code is included after it;
// without that the slots could not be found or linked.
QTEST_MAIN(TestLookupFlow)
#include "tst_lookup_flow.moc"
