// The lookup flow through the real window against the local fake dictionaries: what the
// user sees (view, styles, status, dialogs) and what the services receive.

#include "app_harness.h"
#include "fixture_pages.h"
#include "patience.h"
#include "replies_on_their_way.h"
#include "services/http_client.h"
#include "ui/table_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QString noun_header = QStringLiteral("\tоднина（単数）\tмножина（複数）\t\t");
const QString noun_nominative = QStringLiteral("називний（主格）\tкни́га\tкни́ги\t\t");

QList<std::pair<QString, QString>> fields_of(const LoggedRequest &request)
{
    return FakeDeclensionService::decode_form(request.body);
}

QString field(const LoggedRequest &request, const QString &name)
{
    for (const auto &[n, v] : fields_of(request))
        if (n == name)
            return v;
    return QString();
}

}  // namespace

class TestLookupFlow : public QObject {
    Q_OBJECT
private slots:
    void inflected_input_shows_the_lemma_table();
    void requests_follow_the_web_form();
    void lemma_service_failure_tries_the_query_word_as_lemma();
    void several_lemmas_show_the_lemma_picker_and_wait();
    void picked_lemma_shows_its_table();
    void page_without_table_empties_the_view();
    void failures_empty_the_view_and_say_what_happened_data();
    void failures_empty_the_view_and_say_what_happened();
    void second_lookup_reuses_the_connection_with_its_own_cookie();
    void window_keeps_running_while_a_request_waits();
    void stressed_and_typeset_input_is_looked_up_data();
    void stressed_and_typeset_input_is_looked_up();
    void escape_ends_a_stalled_lookup_and_the_entry_stays_live();
    void history_keys_show_earlier_lookups_and_inputs();
    void history_keeps_only_lookups_that_showed_something();
    void unreachable_dictionaries_are_named_in_the_dialog_and_the_status_line();
};

void TestLookupFlow::inflected_input_shows_the_lemma_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    const QStringList lines = app.view_lines();
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines[0], noun_header);
    QCOMPARE(lines[1], noun_nominative);
    QCOMPARE(lines.last(), QString());
    QVERIFY(app.line_is_bold(0));
    QVERIFY(!app.line_is_bold(1));
    // Every cell that holds the typed word, stress mark or vocative star and all.
    QCOMPARE(app.highlighted_texts(),
             (QStringList{QStringLiteral("кни́ги"), QStringLiteral("кни́ги"), QStringLiteral("кни́ги"),
                          QStringLiteral("кни́ги*")}));
    // The view asked for n + 2 lines, within 9..18.
    const int rows = int(lines.size()) - 1;
    QCOMPARE(app.window->table_view()->requested_lines(), qBound(9, rows + 2, 18));
}

// The search and register posts among `requests`.
QList<LoggedRequest> posts_in(const QList<LoggedRequest> &requests)
{
    QList<LoggedRequest> posts;
    for (const LoggedRequest &request : requests)
        if (request.method == "POST")
            posts << request;
    return posts;
}

void TestLookupFlow::requests_follow_the_web_form()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    const QList<LoggedRequest> lemma_requests = app.lemma.requests();
    QCOMPARE(lemma_requests.size(), 1);
    QCOMPARE(lemma_requests[0].query, QByteArray("swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8"));
    QCOMPARE(lemma_requests[0].header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillstar/merge-1.0"));
    QVERIFY(lemma_requests[0].header("Cookie").isEmpty());

    // The form page prepared after the first frame, the search in its session, and the form
    // page prepared for the next search.
    const QList<LoggedRequest> requests = app.declension.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[1].method, QByteArray("POST"));
    QCOMPARE(requests[2].method, QByteArray("GET"));
    QCOMPARE(field(requests[1], QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")), QStringLiteral("книга"));
    QVERIFY(requests[1].header("User-Agent") != lemma_requests[0].header("User-Agent"));
    QVERIFY(app.declension.mismatches().isEmpty());
}

void TestLookupFlow::lemma_service_failure_tries_the_query_word_as_lemma()
{
    AppHarness app;
    app.lemma.set_status(500);
    app.look_up(QStringLiteral("книга, книги"));
    QCOMPARE(app.take_dialogs(), QStringList());
    // The lookup went on, and the status line says why the typed word served as the lemma.
    QCOMPARE(app.status(),
             QStringLiteral("完了（原型: книга）　「語形辞書」がエラーを返しました（ステータス 500）。"
                            "入力した語をそのまま原型として調べました。"));
    QCOMPARE(field(posts_in(app.declension.requests()).last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")),
             QStringLiteral("книга"));
    QCOMPARE(app.view_lines().value(1), noun_nominative);
    // The whole input is compared with the cells: "книга, книги" is no cell's word.
    QCOMPARE(app.highlighted_texts(), QStringList());
    QVERIFY(!app.window->audio_button()->isEnabled());
}

void TestLookupFlow::several_lemmas_show_the_lemma_picker_and_wait()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));  // a table first: the picker empties it
    app.declension.server().clear_log();
    app.look_up(QStringLiteral("брав"));

    QFrame *panel = app.window->lemma_picker();
    QVERIFY(panel->isVisible());
    QVERIFY(app.window->register_picker()->isHidden());
    QStringList labels;
    for (auto *button : panel->findChildren<QPushButton *>())
        labels << button->text();
    QCOMPARE(labels, (QStringList{QStringLiteral("брати"), QStringLiteral("братися")}));
    QStringList texts;
    for (auto *label : panel->findChildren<QLabel *>())
        texts << label->text();
    QCOMPARE(texts,
             (QStringList{QStringLiteral("同音異義語選択："),
                          QStringLiteral("複数の原型候補が見つかりました（2個）。選択してください。")}));
    QCOMPARE(app.view_lines(), QStringList{QString()});
    QCOMPARE(app.status(), QString());
    // No search until a lemma is chosen, and not even a form page: the one the search will
    // use was prepared ahead.
    QCOMPARE(app.declension.requests().size(), 0);
}

void TestLookupFlow::picked_lemma_shows_its_table()
{
    AppHarness app;
    app.declension.add_search_result(QStringLiteral("брати"), read_fixture(QStringLiteral("declension/knyha.html")));
    app.look_up(QStringLiteral("брав"));
    QPushButton *first = app.window->lemma_picker()->findChildren<QPushButton *>().value(0);
    QVERIFY(first);
    app.click(first);
    QVERIFY(app.window->lemma_picker()->isHidden());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: брати）"));
    QCOMPARE(field(posts_in(app.declension.requests()).last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")),
             QStringLiteral("брати"));
    QCOMPARE(app.view_lines().value(0), noun_header);
    // The picker's buttons go as soon as deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(app.window->lemma_picker()->findChildren<QPushButton *>().size(), 0);
}

// The previous word's table, its highlights and its recording do not stay under a word
// that has none.
void TestLookupFlow::page_without_table_empties_the_view()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.view_lines().size() > 3);
    QVERIFY(app.window->audio_button()->isEnabled());
    app.look_up(QStringLiteral("дуже"));
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("検索結果|原型「дуже」の変化表が見つかりませんでした。")});
    QCOMPARE(app.status(), QString());
    QCOMPARE(app.view_lines(), QStringList{QString()});
    QCOMPARE(app.highlighted_texts(), QStringList());
    QVERIFY(!app.window->audio_button()->isEnabled());
    QCOMPARE(app.window->audio_button()->text(), QStringLiteral("🔊 発音"));
}

void TestLookupFlow::failures_empty_the_view_and_say_what_happened_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("what");     // what happened, naming the dictionary
    QTest::addColumn<QString>("to_do");    // the start of what the learner can do
    QTest::addColumn<QString>("details");  // part of the English description

    const QString again = QStringLiteral("辞書サイトが混み合っているか停止している可能性があります。");
    const QString other_page = QStringLiteral("辞書サイトが一時的に別のページを返した可能性があります。");
    QTest::newRow("HTTP 500 answering the search")
        << "post-500"
        << "「変化表辞書」がエラーを返しました（ステータス 500）。" << again << "HTTP 500";
    QTest::newRow("HTTP 404 answering the form page")
        << "get-404"
        << "「変化表辞書」がエラーを返しました（ステータス 404）。" << again << "HTTP 404";
    QTest::newRow("server stalls past the time-out")
        << "stall"
        << "「変化表辞書」から時間内に応答がありませんでした。" << again << "timed out";
    QTest::newRow("connection closed without an answer")
        << "closed"
        << "「変化表辞書」に接続できませんでした。"
        << "インターネット接続を確認してから、もう一度「取得」を押してください。"
        << "closed";
    QTest::newRow("certificate nobody trusts") << "rogue"
                                               << "「変化表辞書」に接続できませんでした。"
                                               << "インターネット接続を確認してから、もう一度「取得」を押してください。"
                                               << "127.0.0.1";
    QTest::newRow("page without the search form")
        << "no-form"
        << "「変化表辞書」のページを読み取れませんでした。" << other_page << "no search form";
    QTest::newRow("more than 30 redirects")
        << "redirects"
        << "「変化表辞書」のページを読み取れませんでした。" << other_page << "too many redirects";
    QTest::newRow("a search answer over 8 MiB")
        << "oversized"
        << "「変化表辞書」のページを読み取れませんでした。" << other_page << "the answer is larger than 8 MiB (";
    QTest::newRow("a redirect from https to plain http")
        << "http-redirect"
        << "「変化表辞書」のページを読み取れませんでした。" << other_page
        << "refused a redirect from https to unencrypted http: ";
}

void TestLookupFlow::failures_empty_the_view_and_say_what_happened()
{
    QFETCH(QString, fault);
    QFETCH(QString, what);
    QFETCH(QString, to_do);
    QFETCH(QString, details);
    AppHarness app(700);
    // A fault of the form page shows when the page is prepared, after the first lookup.
    if (fault == u"get-404")
        app.declension.set_status_for("GET", 404);
    else if (fault == u"no-form")
        app.declension.set_form_page(read_fixture(QStringLiteral("declension/no-form.html")));
    else if (fault == u"redirects")
        app.declension.set_redirect_chain("GET", 31);
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.view_lines().size() > 3);
    QVERIFY(app.window->audio_button()->isEnabled());

    if (fault == u"post-500") {
        app.declension.set_status_for("POST", 500);
    } else if (fault == u"stall") {
        app.declension.set_stall_ms(2500);
    } else if (fault == u"rogue") {
        app.declension.server().use_rogue_certificate(true);
        app.declension.server().close_all_connections();
    } else if (fault == u"closed") {
        app.declension.set_override([](const LoggedRequest &) -> std::optional<HttpReply> {
            HttpReply reply = HttpReply::html({});
            reply.close_without_reply = true;
            return reply;
        });
        app.declension.server().close_all_connections();
    } else if (fault == u"oversized" || fault == u"http-redirect") {
        app.declension.set_override([fault](const LoggedRequest &request) -> std::optional<HttpReply> {
            if (request.method != "POST")
                return std::nullopt;
            if (fault == u"http-redirect")
                return HttpReply::redirect("http://127.0.0.1:9/dictua/", 307);
            HttpReply reply = HttpReply::html({});
            reply.filler_bytes = services::MAX_PAGE_BYTES + 1;
            return reply;
        });
    }
    app.look_up(QStringLiteral("добрий"));

    QCOMPARE(app.dialogs.shown.size(), 1);
    const testing::RecordedDialogs::Shown shown = app.dialogs.shown[0];
    QCOMPARE(shown.kind, ui::DialogKind::Error);
    QCOMPARE(shown.title, QStringLiteral("エラー"));
    // The message is Japanese: what happened to which dictionary, then what to do; the
    // client's English description is in the details only.
    QVERIFY2(shown.message.startsWith(QStringLiteral("取得に失敗しました: ") + what + to_do),
             qPrintable(shown.message));
    QVERIFY2(!shown.message.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(shown.message));
    QVERIFY2(shown.details.contains(details), qPrintable(shown.details));
    // Nothing of the previous word stays: not its table, nor its recording, nor a "…".
    QCOMPARE(app.status(), QString());
    QCOMPARE(app.view_lines(), QStringList{QString()});
    QVERIFY(!app.window->audio_button()->isEnabled());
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
    QCOMPARE(requests.size(), 5);
    // Each lookup posts in a session of its own, prepared ahead: each form page comes without
    // a cookie, each post carries only the cookie of its own session.
    for (const int get : {0, 2, 4}) {
        QCOMPARE(requests[get].method, QByteArray("GET"));
        QVERIFY(requests[get].cookies().isEmpty());
    }
    QCOMPARE(requests[1].cookies().size(), 1);
    QCOMPARE(requests[3].cookies().size(), 1);
    QVERIFY(requests[1].cookies() != requests[3].cookies());
    QCOMPARE(app.declension.sessions_opened(), 3);  // the third for the next lookup
    QVERIFY(app.declension.mismatches().isEmpty());
}

void TestLookupFlow::window_keeps_running_while_a_request_waits()
{
    AppHarness app(5000);
    app.declension.set_stall_ms(1500);
    QLineEdit *entry = app.window->entry();
    entry->setFocus();
    entry->setText(QStringLiteral("книга"));
    app.until_idle([&] {
        QTest::keyClick(entry, Qt::Key_Return);
        // The window's event loop runs while the declension service keeps it waiting, and the
        // status tells what we wait for.
        QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("変化表取得中（原型: книга）…"),
                                  velmora::testing::PATIENCE_MS);
        QVERIFY(app.window->controller().busy());
    });
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
}

void TestLookupFlow::stressed_and_typeset_input_is_looked_up_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<int>("highlighted");

    // Copied from the table by double-click: the stress mark comes along.
    QTest::newRow("a stressed form copied from the table")
        << QStringLiteral("кни\u0301ги") << QStringLiteral("книги") << QStringLiteral("книга") << 4;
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
    app.declension.add_search_result(QStringLiteral("м'ясо"), read_fixture(QStringLiteral("declension/knyha.html")));
    app.look_up(input);
    QCOMPARE(app.lemma.searched_words(), QStringList{searched});
    QCOMPARE(field(posts_in(app.declension.requests()).last(), QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")),
             lemma);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: %1）").arg(lemma));
    // Highlighting compares the cells with the input as typed, marks ignored.
    QCOMPARE(app.highlighted_texts().size(), highlighted);
}

void TestLookupFlow::escape_ends_a_stalled_lookup_and_the_entry_stays_live()
{
    AppHarness app(10'000);
    app.look_up(QStringLiteral("добрий"));
    const QStringList before = app.view_lines();
    app.declension.set_stall_ms(5000);
    QLineEdit *entry = app.window->entry();
    entry->setFocus();
    entry->setText(QStringLiteral("книга"));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(app.window->controller().busy());
    QCOMPARE(app.window->cursor().shape(), Qt::BusyCursor);
    // Typing goes on while the lookup waits, and is not replayed later.
    QTest::keyClicks(entry, QStringLiteral("s"));
    QCOMPARE(entry->text(), QStringLiteral("книгаs"));
    QTest::keyClick(entry, Qt::Key_Escape);
    QVERIFY(!app.window->controller().busy());
    QCOMPARE(app.window->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(replies_on_their_way(*app.http) > 0);  // the cancelled lookup's, let finish
    // The status line says the lookup was cancelled, then what the table shown before (which
    // stays) is again.
    QCOMPARE(app.status(), QStringLiteral("キャンセルしました"));
    QTRY_COMPARE_WITH_TIMEOUT(app.status(), QStringLiteral("完了（原型: добрий）"), velmora::testing::PATIENCE_MS);
    // Escape with nothing under way has nothing to say.
    QTest::keyClick(entry, Qt::Key_Escape);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: добрий）"));
    // The cancelled lookup's answers come back, and nothing of them is shown.
    QTRY_COMPARE_WITH_TIMEOUT(replies_on_their_way(*app.http), 0, velmora::testing::PATIENCE_MS);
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
    const qsizetype requests = app.declension.requests().size() + app.lemma.requests().size();

    QLineEdit *entry = app.window->entry();
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Left, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QCOMPARE(app.view_lines(), knyha);
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Right, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
    QCOMPARE(app.view_lines(), dobryi);
    app.until_idle([&] { QTest::mouseClick(app.window->table_view()->viewport(), Qt::BackButton); });
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QCOMPARE(app.declension.requests().size() + app.lemma.requests().size(), requests);

    // Up and Down walk through what was typed, then back to the text being typed.
    entry->setText(QStringLiteral("чит"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QTest::keyClick(entry, Qt::Key_Down);
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(entry->text(), QStringLiteral("чит"));
}

void TestLookupFlow::history_keeps_only_lookups_that_showed_something()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    app.look_up(QStringLiteral("книга"));  // the shown lookup again
    app.look_up(QStringLiteral("дуже"));   // no table
    app.declension.set_status_for("POST", 500);
    app.look_up(QStringLiteral("читати"));  // a failure
    app.declension.set_status_for("POST", 0);
    app.take_dialogs();
    app.look_up(QStringLiteral("добрий"));
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.window->controller().history(), (QStringList{QStringLiteral("книга"), QStringLiteral("добрий")}));

    // One step back is the noun, without asking anyone and without a dialog.
    const qsizetype requests = app.declension.requests().size() + app.lemma.requests().size();
    QLineEdit *entry = app.window->entry();
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Left, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("книга"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.declension.requests().size() + app.lemma.requests().size(), requests);
    // Looking up the shown word again keeps the step ahead.
    app.look_up(QStringLiteral("книга"));
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Right, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
    QCOMPARE(app.window->controller().history().size(), 2);
}

// Offline, as far as the window can tell: neither dictionary can be reached.
void TestLookupFlow::unreachable_dictionaries_are_named_in_the_dialog_and_the_status_line()
{
    AppHarness app(700);
    app.look_up(QStringLiteral("книги"));
    for (HttpsServer *server : {&app.lemma.server(), &app.declension.server()}) {
        server->use_rogue_certificate(true);
        server->close_all_connections();
    }
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.take_dialogs(),
             QStringList{QStringLiteral("エラー|取得に失敗しました: 「変化表辞書」に接続できませんでした。"
                                        "インターネット接続を確認してから、もう一度「取得」を押してください。")});
    // The lemma dictionary's failure is in the status line, and no "…" stays there.
    QCOMPARE(app.status(),
             QStringLiteral("「語形辞書」に接続できませんでした。入力した語をそのまま原型として調べました。"));
    QCOMPARE(app.view_lines(), QStringList{QString()});
}

QTEST_MAIN(TestLookupFlow)
#include "tst_lookup_flow.moc"
