// The lemma search against the local fake lemma service: what is sent, what comes back, and
// how a failed request turns into an empty result with one diagnostic message.

#include "services/lemma_service.h"

#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "https_server.h"
#include "log_capture.h"
#include "test_pki.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora::services;
using namespace velmora::pages;
using velmora::testing::FakeLemmaService;
using velmora::testing::HttpReply;
using velmora::testing::HttpsServer;
using velmora::testing::LogCapture;
using velmora::testing::LoggedRequest;
using velmora::testing::TestPki;

namespace {

// Points a client at a local server: base is the address the search query is added to, and root is
// the one the tests resolve recording paths against. The test authority goes in as an extra CA for
// the TLS connection to that server.
ServiceConfig config_for(const QUrl &base, const QUrl &root)
{
    ServiceConfig config;
    config.lemma_service_base = base;
    config.lemma_service_root = root;
    config.extra_ca = {TestPki::instance().ca};
    return config;
}

}  // namespace

// The lemma search as the lookup runs it: the request, then its reading once it is in.
LemmaPage search_lemmas(HttpClient &client, const QString &word)
{
    const HttpJobPtr job = fetch_lemmas_from_lemma_service(client, word);
    // The spy is attached before waiting, and is_finished() is asked first: a job that was already
    // done would not emit finished() again, and the wait would run its full 30 seconds.
    QSignalSpy done(job.get(), &HttpJob::finished);
    if (!job->is_finished() && !done.wait(30'000))
        qFatal("the lemma search did not finish");
    return lemma_search_result(*job, client.config());
}

// Each test starts its own local server, builds a client for it and runs search_lemmas(), then
// checks both ends: the LemmaPage that came back and the requests the server recorded. Tests that
// care about diagnostics create a LogCapture before the search so that its messages are caught.
class TestLemmaService : public QObject {
    Q_OBJECT
private slots:
    void sends_the_word_with_our_user_agent_and_no_cookie();
    void reads_lemmas_and_recording_from_the_answer_data();
    void reads_lemmas_and_recording_from_the_answer();
    void a_failed_search_gives_nothing_and_one_warning_data();
    void a_failed_search_gives_nothing_and_one_warning();
    void cookies_of_the_lemma_service_are_never_kept();
};

void TestLemmaService::sends_the_word_with_our_user_agent_and_no_cookie()
{
    FakeLemmaService service;
    velmora::testing::load_standard_fixtures(service);
    HttpClient client(config_for(service.base(), service.root()));

    const LogCapture log;
    const LemmaPage page = search_lemmas(client, QStringLiteral("книги"));
    QCOMPARE(log.messages().size(), 0);
    QCOMPARE(page.lemmas, QStringList{QStringLiteral("книга")});

    const QList<LoggedRequest> seen = service.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    // The word travels as percent-encoded UTF-8, two bytes for each Cyrillic letter: "к" becomes
    // %D0%BA, so five letters give ten escapes.
    QCOMPARE(seen[0].target, QByteArray("/index.php?swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8"));
    QCOMPARE(seen[0].header("User-Agent"), QByteArray(UA));
    QCOMPARE(seen[0].header("Cookie"), QByteArray());
    // The server's decoded view of the same query, which shows that the encoding survives the
    // round trip.
    QCOMPARE(service.searched_words(), QStringList{QStringLiteral("книги")});
}

void TestLemmaService::reads_lemmas_and_recording_from_the_answer_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lemmas");
    QTest::addColumn<QString>("audio_path");  // "" for no recording

    QTest::newRow("inflected form gives its lemma and recording")
        << QStringLiteral("книги") << QStringList{"книга"} << QStringLiteral("/audio/knyha.mp3");
    QTest::newRow("two headwords give two lemmas in page order")
        << QStringLiteral("брав") << QStringList{"брати", "братися"} << QString();
    // Repeated headings must collapse, or the list would hold "замок" twice.
    QTest::newRow("two equal headings give one lemma") << QStringLiteral("замок") << QStringList{"замок"} << QString();
    QTest::newRow("an unknown word gives no lemma: the side-box headings are links")
        << QStringLiteral("абракадабра") << QStringList{} << QString();
    QTest::newRow("a space in the word travels as plus and comes back decoded")
        << QStringLiteral("де небудь") << QStringList{"де-небудь"} << QString();
}

void TestLemmaService::reads_lemmas_and_recording_from_the_answer()
{
    QFETCH(QString, word);
    QFETCH(QStringList, lemmas);
    QFETCH(QString, audio_path);
    FakeLemmaService service;
    velmora::testing::load_standard_fixtures(service);
    // The heading is in capitals while the row expects "де-небудь", so this also covers
    // lower-casing. The word is added for every row, but only the last one searches for it.
    service.add_word(QStringLiteral("де небудь"), {QStringLiteral("ДЕ-НЕБУДЬ")});
    HttpClient client(config_for(service.base(), service.root()));

    const LemmaPage page = search_lemmas(client, word);
    QCOMPARE(page.lemmas, lemmas);
    // Presence is compared first, so a missing or an unexpected recording fails here and the
    // guarded comparison below cannot skip it silently.
    QCOMPARE(page.audio_url.has_value(), !audio_path.isEmpty());
    if (page.audio_url)
        QCOMPARE(*page.audio_url, service.root().resolved(QUrl(audio_path)));
    // Comparing the whole list also proves that one lookup makes exactly one search.
    QCOMPARE(service.searched_words(), QStringList{word});
}

void TestLemmaService::a_failed_search_gives_nothing_and_one_warning_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stall_ms");
    QTest::addColumn<int>("redirects");
    QTest::addColumn<QString>("description_part");  // "" when the search succeeds

    // Each row sets one kind of trouble and leaves the other two columns at 0. The trailing "("
    // requires more detail in brackets after the reason phrase.
    QTest::newRow("status 404") << 404 << 0 << 0 << QStringLiteral("HTTP 404 Not Found (");
    QTest::newRow("status 503") << 503 << 0 << 0 << QStringLiteral("HTTP 503 Service Unavailable (");
    QTest::newRow("silence past the time-out") << 0 << 3000 << 0 << QStringLiteral("timed out");
    QTest::newRow("thirty-one redirects") << 0 << 0 << 31 << QStringLiteral("too many redirects");
    // Together with the row above this pins the limit: 30 redirects are followed, the 31st is an
    // error.
    QTest::newRow("thirty redirects still work") << 0 << 0 << 30 << QString();
}

void TestLemmaService::a_failed_search_gives_nothing_and_one_warning()
{
    QFETCH(int, status);
    QFETCH(int, stall_ms);
    QFETCH(int, redirects);
    QFETCH(QString, description_part);
    FakeLemmaService service;
    velmora::testing::load_standard_fixtures(service);
    service.set_status(status);
    service.set_stall_ms(stall_ms);
    service.set_redirect_chain(redirects);
    ServiceConfig config = config_for(service.base(), service.root());
    // The stall row waits 3000 ms, ten times this limit, so the time-out comes well before the
    // answer. The other rows run under the same limit.
    config.lemma_timeout_ms = 300;
    HttpClient client(config);

    const LogCapture log;
    const LemmaPage page = search_lemmas(client, QStringLiteral("книга"));
    const QList<LogCapture::Message> messages = log.messages();
    // An empty description marks the row where the search succeeds; it must log nothing, and it
    // returns early because the checks below are for failures only.
    if (description_part.isEmpty()) {
        QCOMPARE(messages.size(), 0);
        QCOMPARE(page.lemmas, QStringList{QStringLiteral("книга")});
        QVERIFY(page.audio_url.has_value());
        return;
    }
    QVERIFY(page.lemmas.isEmpty());
    QVERIFY(!page.audio_url.has_value());
    // Exactly one message is allowed, even when the failure comes after a long chain of redirects.
    QCOMPARE(messages.size(), 1);
    const LogCapture::Message &warning = messages.first();
    QCOMPARE(warning.type, QtWarningMsg);
    QCOMPARE(warning.category, QStringLiteral("velmora.services"));
    // The prefix names the host that failed; the row's own description is looked for anywhere
    // after it.
    QVERIFY2(warning.text.startsWith(QStringLiteral("HTTP error (127.0.0.1): ")), qPrintable(warning.text));
    QVERIFY2(warning.text.contains(description_part), qPrintable(warning.text));
    QVERIFY2(!warning.text.contains(u'\n'), qPrintable(warning.text));  // one line
}

void TestLemmaService::cookies_of_the_lemma_service_are_never_kept()
{
    HttpsServer server;
    QVERIFY(server.listen());
    // The handler ignores the request and gives every search the same page, so both searches below
    // are offered the cookie.
    server.set_handler([](const LoggedRequest &) {
        HttpReply reply = HttpReply::html(
            FakeLemmaService::word_page(QStringLiteral("книга"), {QStringLiteral("КНИГА")}));
        // With path=/ and no Domain this cookie would match the second search to the same host, so
        // its absence there means it was not kept.
        reply.headers.emplaceBack("Set-Cookie", "PHPSESSID=abc; path=/");
        return reply;
    });
    HttpClient client(config_for(server.url(QStringLiteral("/index.php")), server.url(QStringLiteral("/"))));
    QCOMPARE(search_lemmas(client, QStringLiteral("книги")).lemmas, QStringList{QStringLiteral("книга")});
    QCOMPARE(search_lemmas(client, QStringLiteral("книги")).lemmas, QStringList{QStringLiteral("книга")});
    const QList<LoggedRequest> seen = server.requests();
    QCOMPARE(seen.size(), 2);
    // Only the second request can show this, since the first goes out before any cookie has been
    // offered.
    QCOMPARE(seen[1].header("Cookie"), QByteArray());
    QCOMPARE(server.connections_accepted(), 1);  // the second search reuses the connection
}

// The searches need an event loop for network traffic and for QSignalSpy::wait(), so a core
// application is created, without a GUI.
QTEST_GUILESS_MAIN(TestLemmaService)
#include "tst_lemma_service.moc"
