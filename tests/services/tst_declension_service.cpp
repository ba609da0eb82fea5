// The declension service client against the local Web Forms fake: the form page, the search
// post, the register postback, sessions, failures, redirects and character sets.

#include "pages/declension_page.h"
#include "services/declension_service.h"

#include "fake_declension_service.h"
#include "fixture_pages.h"
#include "job_wait.h"
#include "test_pki.h"

#include <QTest>

#include <memory>

using namespace velmora::services;
using namespace velmora::pages;
using velmora::html::no_node;
using velmora::html::NodeId;
using velmora::html::Page;
using velmora::testing::FakeDeclensionService;
using velmora::testing::JobOutcome;
using velmora::testing::LoggedRequest;
using velmora::testing::page_of;
using velmora::testing::TestPki;

namespace {

// The headword the service's article shows.
QString article_word(const Page &page)
{
    // The first span in document order with this class is taken. With none on the page the result
    // is an empty string, so a missing article fails the caller's comparison.
    velmora::html::ElementQuery query;
    query.tags = QStringList{QStringLiteral("span")};
    query.has_class = QStringLiteral("word_style");
    const NodeId span = page.find_first(page.document(), query);
    return span == no_node ? QString() : page.element_text(span, u"");
}

// Joins each entry's text and select value with a space, as in "замо́к Select$1", so one
// comparison checks the texts, the values, their number and their order.
QStringList entry_list(const QList<RegisterEntry> &entries)
{
    QStringList out;
    for (const RegisterEntry &e : entries)
        out << e.display_text + u' ' + e.select_value;
    return out;
}

// The fake, a client that accepts its certificate, and the service on top. The order of the
// members matters: they are destroyed in reverse, so the service goes before the client it was
// given by reference, and the fake goes last.
struct Setup {
    FakeDeclensionService fake;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DeclensionService> service;

    explicit Setup(int timeout_ms = 5000)
    {
        velmora::testing::load_standard_fixtures(fake);
        ServiceConfig config;
        config.declension_base = fake.base();
        config.declension_timeout_ms = timeout_ms;
        // The fake is reached over https, so the client needs the test certificate authority
        // besides those it already accepts.
        config.extra_ca = {TestPki::instance().ca};
        client = std::make_unique<HttpClient>(config);
        // The time-out goes in twice, through the client's config above and directly here; both
        // come from the one argument, so they cannot disagree.
        service = std::make_unique<DeclensionService>(*client, fake.base(), timeout_ms);
    }
};

}  // namespace

// Each test function builds its own Setup, so the request log and the session count start empty
// and exact numbers can be compared.
class TestDeclensionService : public QObject {
    Q_OBJECT
private slots:
    void a_search_and_a_register_choice_keep_the_session();
    void two_lookups_keep_separate_sessions_over_one_connection();
    void a_search_without_the_form_fails_readably();
    void failures_reach_the_caller_data();
    void failures_reach_the_caller();
    void redirected_posts_still_arrive_data();
    void redirected_posts_still_arrive();
    void pages_in_other_charsets_are_read_correctly_data();
    void pages_in_other_charsets_are_read_correctly();
};

// Walks the whole exchange on one HttpSession: the form page, the search, then the register
// choice. Each post is given the page answered just before it, because the hidden fields it must
// echo come from there.
void TestDeclensionService::a_search_and_a_register_choice_keep_the_session()
{
    Setup s;
    auto session = std::make_shared<HttpSession>();
    const JobOutcome form = page_of(s.service->fetch_form_page(session));
    VERIFY_ANSWERED(form);
    const JobOutcome result = page_of(s.service->post_search(session, *form.page, QStringLiteral("замок")));
    VERIFY_ANSWERED(result);
    QVERIFY(find_inflection_table(*result.page) != no_node);
    // U+0301 is the combining acute accent and follows the stressed vowel. The two words are
    // spelled alike and differ in stress alone, so the accent is what tells the two articles
    // apart.
    QCOMPARE(article_word(*result.page), QStringLiteral("за\u0301мок"));
    QCOMPARE(entry_list(read_register_entries(*result.page, QStringLiteral("замок"))),
             (QStringList{QStringLiteral("за\u0301мок Select$0"), QStringLiteral("замо\u0301к Select$1")}));

    // "Select$1" is the value of the second entry in the list just checked, so the article must
    // change from the first word to the second.
    const JobOutcome chosen = page_of(
        s.service->post_register_choice(session, *result.page, find_form(*result.page), QStringLiteral("Select$1")));
    VERIFY_ANSWERED(chosen);
    QVERIFY(find_inflection_table(*chosen.page) != no_node);
    QCOMPARE(article_word(*chosen.page), QStringLiteral("замо\u0301к"));

    // The fake checks that every post echoes the hidden fields it last gave and carries its cookie.
    QCOMPARE(s.fake.mismatches(), QStringList{});
    // One session for three requests: had the cookie not been sent back, the fake would have had
    // to open another.
    QCOMPARE(s.fake.sessions_opened(), 1);
    const QList<LoggedRequest> seen = s.fake.requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    QCOMPARE(seen[1].method, QByteArray("POST"));
    QCOMPARE(seen[2].method, QByteArray("POST"));
    for (const LoggedRequest &r : seen) {
        QCOMPARE(r.path, QByteArray("/dictua/"));  // the form's action "./" is not followed
        QVERIFY2(r.header("User-Agent") != QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillstar/merge-1.0"),
                 "the declension service gets the client's own User-Agent");
    }
    QCOMPARE(seen[1].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(seen[2].cookies().size(), 1);

    // The last post is the register choice. Comparing the whole list of names also fixes their
    // order and shows that no search field is sent along with the postback.
    QStringList names;
    for (const auto &field : s.fake.last_post_fields())
        names << field.first;
    QCOMPARE(
        names,
        (QStringList{"__VIEWSTATE", "__VIEWSTATEGENERATOR", "__EVENTVALIDATION", "__EVENTTARGET", "__EVENTARGUMENT"}));
}

// The lookups are interleaved: both forms are fetched before either search is posted, so a cookie
// or hidden field kept in the shared client instead of the session would show up as a mismatch.
void TestDeclensionService::two_lookups_keep_separate_sessions_over_one_connection()
{
    Setup s;
    auto first = std::make_shared<HttpSession>(), second = std::make_shared<HttpSession>();
    const JobOutcome first_form = page_of(s.service->fetch_form_page(first));
    VERIFY_ANSWERED(first_form);
    const JobOutcome second_form = page_of(s.service->fetch_form_page(second));
    VERIFY_ANSWERED(second_form);
    const JobOutcome first_result = page_of(s.service->post_search(first, *first_form.page, QStringLiteral("книга")));
    VERIFY_ANSWERED(first_result);
    const JobOutcome second_result = page_of(
        s.service->post_search(second, *second_form.page, QStringLiteral("добрий")));
    VERIFY_ANSWERED(second_result);
    QVERIFY(find_inflection_table(*first_result.page) != no_node);
    QVERIFY(find_inflection_table(*second_result.page) != no_node);

    QCOMPARE(s.fake.sessions_opened(), 2);
    QCOMPARE(s.fake.mismatches(), QStringList{});
    const QList<LoggedRequest> seen = s.fake.requests();
    QCOMPARE(seen.size(), 4);
    // Each job is waited for before the next starts, so the log is in call order: 0 and 1 are the
    // form pages, 2 is the first session's search and 3 the second's.
    QCOMPARE(seen[2].cookies().size(), 1);
    QCOMPARE(seen[3].cookies().size(), 1);
    QVERIFY(seen[2].cookies() != seen[3].cookies());
    // Both sessions share one connection, so it must be the cookies that keep them apart.
    QCOMPARE(s.fake.server().connections_accepted(), 1);
}

void TestDeclensionService::a_search_without_the_form_fails_readably()
{
    Setup s;
    // Comes after Setup, whose constructor loads the standard pages and would otherwise put the
    // usual form back.
    s.fake.set_form_page(velmora::testing::read_fixture(QStringLiteral("declension/no-form.html")));
    auto session = std::make_shared<HttpSession>();
    const JobOutcome form = page_of(s.service->fetch_form_page(session));
    VERIFY_ANSWERED(form);
    const HttpJobPtr search = s.service->post_search(session, *form.page, QStringLiteral("книга"));
    // The spy is attached after the job is returned, so this also requires the refusal to be
    // reported later, from the event loop: a signal emitted inside post_search would be missed and
    // the wait would run out.
    QSignalSpy finished(search.get(), &HttpJob::finished);
    QVERIFY(finished.wait(60'000));
    QVERIFY(search->error());
    QCOMPARE(search->error()->kind(), HttpError::Kind::Content);
    // The expected text stops before the port number, so the test does not depend on the port.
    QVERIFY2(search->error()->description().startsWith(
                 QStringLiteral("the page has no search form (form1) to post (https://127.0.0.1:")),
             qPrintable(search->error()->description()));
    QCOMPARE(s.fake.requests().size(), 1);  // nothing was posted
}

void TestDeclensionService::failures_reach_the_caller_data()
{
    // An empty method with status 0 means that no error status is set, and a stall of 0 that the
    // fake answers without delay.
    QTest::addColumn<QByteArray>("failing_method");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stall_ms");
    QTest::addColumn<QString>("description_part");

    QTest::newRow("the form page answered 404")
        << QByteArray("GET") << 404 << 0 << QStringLiteral("HTTP 404 Not Found (https://127.0.0.1:");
    QTest::newRow("the search answered 500")
        << QByteArray("POST") << 500 << 0 << QStringLiteral("HTTP 500 Internal Server Error (https://127.0.0.1:");
    // The stall is ten times the 300 ms time-out the test gives the client, which leaves a wide
    // margin on a slow machine.
    QTest::newRow("silence past the time-out") << QByteArray() << 0 << 3000 << QStringLiteral("timed out");
}

void TestDeclensionService::failures_reach_the_caller()
{
    QFETCH(QByteArray, failing_method);
    QFETCH(int, status);
    QFETCH(int, stall_ms);
    QFETCH(QString, description_part);
    Setup s(300);
    if (status)
        s.fake.set_status_for(failing_method, status);
    s.fake.set_stall_ms(stall_ms);
    auto session = std::make_shared<HttpSession>();
    // The form page, or else the search, fails.
    JobOutcome outcome = page_of(s.service->fetch_form_page(session));
    // A failed form page is kept as the outcome and no search is made. In the 500 row the GET
    // succeeds, so the failure has to come from the search.
    if (outcome.page)
        outcome = page_of(s.service->post_search(session, *outcome.page, QStringLiteral("книга")));
    VERIFY_FAILED(outcome, "the lookup should have failed");
    QVERIFY2(outcome.error->description().contains(description_part), qPrintable(outcome.error->description()));
}

void TestDeclensionService::redirected_posts_still_arrive_data()
{
    // After 302 or 303 a client goes on with a GET and drops the body; 307 obliges it to repeat
    // the same method and body.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("last_method");
    QTest::newRow("303 after the post: the result is fetched with GET") << 303 << QByteArray("GET");
    QTest::newRow("302 after the post: the result is fetched with GET") << 302 << QByteArray("GET");
    QTest::newRow("307: the post itself travels down the chain") << 307 << QByteArray("POST");
}

void TestDeclensionService::redirected_posts_still_arrive()
{
    QFETCH(int, status);
    QFETCH(QByteArray, last_method);
    Setup s;
    // Three redirects in a row, so the method and the session must survive more than a single hop.
    s.fake.set_redirect_chain("POST", 3, status);
    auto session = std::make_shared<HttpSession>();
    const JobOutcome form = page_of(s.service->fetch_form_page(session));
    VERIFY_ANSWERED(form);
    const JobOutcome result = page_of(s.service->post_search(session, *form.page, QStringLiteral("замок")));
    VERIFY_ANSWERED(result);
    QCOMPARE(article_word(*result.page), QStringLiteral("за\u0301мок"));
    QCOMPARE(s.fake.mismatches(), QStringList{});
    const LoggedRequest last = s.fake.requests().last();
    QCOMPARE(last.method, last_method);
    // The body must be empty exactly when the last request is a GET, so the 307 row also proves
    // that the form data was sent again.
    QCOMPARE(last.body.isEmpty(), last_method == "GET");
}

void TestDeclensionService::pages_in_other_charsets_are_read_correctly_data()
{
    QTest::addColumn<QByteArray>("charset");
    // The enum travels as an int, which QTest can store without a metatype declaration; the test
    // casts it back.
    QTest::addColumn<int>("where");
    QTest::newRow("windows-1251 named in the header")
        << QByteArray("windows-1251") << int(FakeDeclensionService::CharsetDeclaration::Header);
    QTest::newRow("koi8-u named in the header")
        << QByteArray("koi8-u") << int(FakeDeclensionService::CharsetDeclaration::Header);
    QTest::newRow("windows-1251 named only in the page")
        << QByteArray("windows-1251") << int(FakeDeclensionService::CharsetDeclaration::MetaOnly);
}

void TestDeclensionService::pages_in_other_charsets_are_read_correctly()
{
    QFETCH(QByteArray, charset);
    QFETCH(int, where);
    Setup s;
    // Set before the first request, so the form page, whose hidden fields are echoed in the
    // search, is read in this character set too.
    s.fake.set_charset(charset, FakeDeclensionService::CharsetDeclaration(where));
    auto session = std::make_shared<HttpSession>();
    const JobOutcome form = page_of(s.service->fetch_form_page(session));
    VERIFY_ANSWERED(form);
    const JobOutcome result = page_of(s.service->post_search(session, *form.page, QStringLiteral("замок")));
    VERIFY_ANSWERED(result);
    QCOMPARE(s.fake.mismatches(), QStringList{});
    QCOMPARE(article_word(*result.page), QStringLiteral("за\u0301мок"));
    QCOMPARE(entry_list(read_register_entries(*result.page, QStringLiteral("замок"))),
             (QStringList{QStringLiteral("за\u0301мок Select$0"), QStringLiteral("замо\u0301к Select$1")}));
}

// Supplies a main with a QCoreApplication: the jobs need an event loop, but no display.
QTEST_GUILESS_MAIN(TestDeclensionService)
#include "tst_declension_service.moc"
