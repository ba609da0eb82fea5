// Proves the fake dictionaries themselves with a plain QNetworkAccessManager over real
// sockets: the Web Forms round trip and its state checks, keep-alive, the rogue
// certificate, the lemma search, raw HTTP details and the faults the product's tests rely on.

#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "test_pki.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtTest>

using namespace velmora::testing;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// A copy of what the tests look at, so it stays usable after the reply is deleted. When no HTTP
// answer came, for instance after a failed handshake, status is 0 and error tells why.
struct Response {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray content_type;
    QByteArray set_cookie;
    QByteArray body;
};

// A client that trusts the test CA and keeps cookies, as the product's client does.
class Client {
public:
    Client()
    {
        config_ = QSslConfiguration::defaultConfiguration();
        auto cas = config_.caCertificates();
        // The test CA is added to the system's own list instead of replacing it. The first Client
        // in the process may wait here while the certificates are generated.
        cas.append(TestPki::instance().ca);
        config_.setCaCertificates(cas);
        // A transfer that makes no progress for 10 seconds is aborted and finishes with an error,
        // which also ends the event loop in wait().
        manager_.setTransferTimeout(10000);
    }

    // An empty connection_header leaves the choice to Qt, which keeps the connection open for the
    // next request; "close" asks the server to end it after the answer.
    Response get(const QUrl &url, const QByteArray &connection_header = {})
    {
        QNetworkRequest request = make(url);
        if (!connection_header.isEmpty())
            request.setRawHeader("Connection", connection_header);
        return wait(manager_.get(request));
    }

    // Sends the fields in the given order as a browser form would. Names and values are escaped
    // separately, so a '&', '=' or '+' inside a value cannot be taken for a separator or a space:
    // "ctl00$x" with value "a+b" travels as "ctl00%24x=a%2Bb".
    Response post(const QUrl &url, const Fields &fields)
    {
        QByteArray body;
        for (const auto &[name, value] : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        QNetworkRequest request = make(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(manager_.post(request, body));
    }

    // Holds the cookies and the open connections, so requests of one Client share a session while
    // two Clients get separate ones. It is public because state_check() swaps its cookie jar.
    QNetworkAccessManager manager_;

private:
    QNetworkRequest make(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setSslConfiguration(config_);
        return request;
    }

    // Turns the asynchronous reply into a plain return value by running a nested event loop until
    // it finishes. The fake servers live in the same thread and are served by that loop, so a
    // blocking wait here would stop them from ever answering.
    static Response wait(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Response response;
        response.error = reply->error();
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.content_type = reply->rawHeader("Content-Type");
        response.set_cookie = reply->rawHeader("Set-Cookie");
        response.body = reply->readAll();
        // Deletion is left to the event loop, as Qt asks for replies, because the reply may still
        // be in use further up the call chain.
        reply->deleteLater();
        return response;
    }

    QSslConfiguration config_;
};

// The hidden inputs of a page, in document order.
Fields hidden_fields(const QByteArray &page)
{
    Fields fields;
    // Matches the attributes in exactly this order: type, name, id, value. An input written
    // another way is skipped without notice, which the tests catch by checking the number of
    // fields. Values are taken as they stand in the page; character references are not decoded.
    static const QRegularExpression input(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]*)\" id=\"[^\"]*\" value=\"([^\"]*)\""));
    auto it = input.globalMatch(QString::fromUtf8(page));
    while (it.hasNext()) {
        const auto match = it.next();
        fields.emplaceBack(match.captured(1), match.captured(2));
    }
    return fields;
}

// Builds the post of a search: the page's hidden fields go back unchanged, followed by the word
// and the click position that a browser sends for an image button as name.x and name.y.
Fields search_fields(const Fields &hidden, const QString &lemma)
{
    Fields fields = hidden;
    fields.emplaceBack(QStringLiteral("ctl00$ContentPlaceHolder1$tsearch"), lemma);
    fields.emplaceBack(QStringLiteral("ctl00$ContentPlaceHolder1$search.x"), QStringLiteral("0"));
    fields.emplaceBack(QStringLiteral("ctl00$ContentPlaceHolder1$search.y"), QStringLiteral("0"));
    return fields;
}

// Builds the post that a click on a register link causes: __doPostBack puts its two arguments into
// these two fields. The selection, such as "Select$1", is appended last, and the round-trip test
// relies on that position.
Fields choice_fields(const Fields &hidden, const QString &select_value)
{
    Fields fields = hidden;
    fields.emplaceBack(QStringLiteral("__EVENTTARGET"), QStringLiteral("ctl00$ContentPlaceHolder1$dgv"));
    fields.emplaceBack(QStringLiteral("__EVENTARGUMENT"), select_value);
    return fields;
}

// Recognises the table by the literal start of its tag, so a fixture with other attributes or
// another attribute order would count as a page without one.
bool has_inflection_table(const QByteArray &page) { return page.contains("<table align=\"center\" border=\"1\""); }

// The register grid's links of a page, "text|Select$N" each, in order.
QStringList register_links(const QByteArray &page)
{
    // The quotes of the script call stand in the page as &#39;, so the pattern looks for that text
    // and not for an apostrophe. The target is captured first and the text second; the result
    // swaps them, giving for example "Наді́я|Select$0".
    static const QRegularExpression link(QStringLiteral(
        R"re(<a href="javascript:__doPostBack\(&#39;ctl00\$ContentPlaceHolder1\$dgv&#39;,&#39;(Select\$\d+)&#39;\)">([^<]*)</a>)re"));
    QStringList links;
    auto it = link.globalMatch(QString::fromUtf8(page));
    while (it.hasNext()) {
        const auto match = it.next();
        links << match.captured(2) + u'|' + match.captured(1);
    }
    return links;
}

// The article's headword, as the page writes it (class word_style), trimmed.
QString article_headword(const QByteArray &page)
{
    // Without a match, captured(1) is empty and so is the result, which then fails the caller's
    // comparison.
    static const QRegularExpression word(QStringLiteral(R"(<span class="word_style" >([^<]*)</span>)"));
    return word.match(QString::fromUtf8(page)).captured(1).trimmed();
}

}  // namespace

// Tests share no members: each one builds the servers and clients it needs, so sessions, counters
// and logs start from zero and the tests can run in any order or alone. A slot ending in _data
// fills the table whose rows the slot of the same name runs through.
class TestFakeDictionaries : public QObject {
    Q_OBJECT
private slots:
    void search_and_register_choice_round_trip();
    void proper_noun_first_in_the_register_data();
    void proper_noun_first_in_the_register();
    void state_check_data();
    void state_check();
    void each_page_carries_fresh_state();
    void real_saved_page_is_served_with_the_session_state();
    void keep_alive_and_connection_close();
    void rogue_certificate_fails_verification();
    void handshake_records_the_server_name_data();
    void handshake_records_the_server_name();
    void server_name_is_read_from_whole_client_hellos_only();
    void lemma_search_data();
    void lemma_search();
    void chunked_and_pipelined_requests_on_one_socket();
    void latency_delays_connections_and_every_exchange();
    void stalled_dripped_answer_arrives_whole_without_blocking();
    void redirect_chain_after_post_ends_at_the_result_page();
    void charset_declarations_data();
    void charset_declarations();
};

// Follows one session through four requests: the form, a search, a choice from the register and an
// unknown word. Each post sends back the hidden fields of the page just before it, because the
// service compares them with the state it gave out last.
void TestFakeDictionaries::search_and_register_choice_round_trip()
{
    FakeDeclensionService service;
    load_standard_fixtures(service);
    Client client;

    const Response form = client.get(service.base());
    QCOMPARE(form.status, 200);
    QVERIFY(form.set_cookie.startsWith("ASP.NET_SessionId="));
    QVERIFY(form.body.contains("id=\"form1\""));
    QVERIFY(!has_inflection_table(form.body));
    const Fields hidden = hidden_fields(form.body);
    // Later tests index into these three fields: position 0 is __VIEWSTATE and position 2 is
    // __EVENTVALIDATION.
    QCOMPARE(hidden.size(), 3);

    const Response found = client.post(service.base(), search_fields(hidden, QStringLiteral("замок")));
    QCOMPARE(found.status, 200);
    QVERIFY(found.set_cookie.isEmpty());  // the session goes on
    QVERIFY(has_inflection_table(found.body));
    QVERIFY(found.body.contains("ContentPlaceHolder1_dgv"));
    QVERIFY(QString::fromUtf8(found.body).contains(QStringLiteral("(будівля)")));

    const Response chosen = client.post(service.base(),
                                        choice_fields(hidden_fields(found.body), QStringLiteral("Select$1")));
    QCOMPARE(chosen.status, 200);
    QVERIFY(QString::fromUtf8(chosen.body).contains(QStringLiteral("замка́")));
    QVERIFY2(service.mismatches().isEmpty(), qPrintable(service.mismatches().join(u'\n')));
    // Three posts followed the first page, yet the count stays at one: the cookie from that page
    // was recognised each time.
    QCOMPARE(service.sessions_opened(), 1);

    const Fields last = service.last_post_fields();
    QCOMPARE(last.constLast().second, QStringLiteral("Select$1"));
    // The decoded fields above would look the same had the name been sent unescaped; the raw body
    // shows that '$' really travelled as %24.
    QVERIFY(service.last_post_body().contains("ctl00%24ContentPlaceHolder1%24dgv"));

    // A word without a result still gets status 200 and the form, so a client can tell "not found"
    // only by the missing table.
    const Response unknown = client.post(service.base(),
                                         search_fields(hidden_fields(chosen.body), QStringLiteral("абвгґ")));
    QCOMPARE(unknown.status, 200);
    QVERIFY(unknown.body.contains("id=\"form1\""));
    QVERIFY(!has_inflection_table(unknown.body));
}

void TestFakeDictionaries::proper_noun_first_in_the_register_data()
{
    QTest::addColumn<QString>("choice");  // the register postback after the search; none if empty
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QStringList>("page_has");

    QTest::newRow("the search answers the place name, the register's first entry")
        << QString() << QStringLiteral("Наді\u0301я")
        << QStringList{QStringLiteral("(населений пункт в Україні)"), QStringLiteral("на/у Наді\u0301ї")};
    QTest::newRow("the second entry after the search is the common noun")
        << QStringLiteral("Select$1") << QStringLiteral("наді\u0301я")
        << QStringList{QStringLiteral("наді\u0301ям"), QStringLiteral("на/у наді\u0301ях")};
    QTest::newRow("the first entry after the search is the place name again")
        << QStringLiteral("Select$0") << QStringLiteral("Наді\u0301я")
        << QStringList{QStringLiteral("(населений пункт в Україні)")};
}

void TestFakeDictionaries::proper_noun_first_in_the_register()
{
    QFETCH(QString, choice);
    QFETCH(QString, headword);
    QFETCH(QStringList, page_has);
    FakeDeclensionService service;
    load_standard_fixtures(service);
    Client client;
    // The inner get must come first: it opens the session and supplies the state fields that the
    // post has to return.
    Response response = client.post(
        service.base(), search_fields(hidden_fields(client.get(service.base()).body), QStringLiteral("надія")));
    // With an empty choice the search's own answer is examined. Otherwise the choice is posted
    // with the state of that answer, not with the state of the first form.
    if (!choice.isEmpty())
        response = client.post(service.base(), choice_fields(hidden_fields(response.body), choice));
    QCOMPARE(response.status, 200);
    QVERIFY(has_inflection_table(response.body));
    QCOMPARE(article_headword(response.body), headword);
    const QString page = QString::fromUtf8(response.body);
    for (const QString &expected : page_has)
        QVERIFY2(page.contains(expected), qPrintable(expected));
    // Both same-spelled entries, the capitalised one first, whichever of them is shown.
    QCOMPARE(register_links(response.body),
             (QStringList{QStringLiteral("Наді\u0301я|Select$0"), QStringLiteral("наді\u0301я|Select$1"),
                          QStringLiteral("наді\u0301ятися|Select$2")}));
    QVERIFY2(service.mismatches().isEmpty(), qPrintable(service.mismatches().join(u'\n')));
}

// Each row names a fault in the post, how the service is told to react, and what must then be
// seen: the status, whether a table comes, and a part of the recorded mismatch. An empty last
// column means that nothing may be recorded.
void TestFakeDictionaries::state_check_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("answer");  // FakeDeclensionService::MismatchAnswer
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("recorded");

    // The enum values travel through the table as int, and state_check() casts them back.
    const int error = int(FakeDeclensionService::MismatchAnswer::ErrorPage500);
    const int no_table = int(FakeDeclensionService::MismatchAnswer::PageWithoutTable);
    const int ignore = int(FakeDeclensionService::MismatchAnswer::Ignore);
    QTest::newRow("echoed fields and cookie are accepted") << "" << error << 200 << true << "";
    QTest::newRow("view state of an earlier page is refused with 500")
        << "stale" << error << 500 << false << "__VIEWSTATE differs";
    QTest::newRow("missing event validation is refused with 500")
        << "drop_validation" << error << 500 << false << "__EVENTVALIDATION missing";
    QTest::newRow("post without the session cookie is refused with 500")
        << "no_cookie" << error << 500 << false << "no known ASP.NET_SessionId cookie";
    // The same stale state appears with all three reactions, so the answer may vary from 500 to a
    // normal table while the recorded text stays the same.
    QTest::newRow("refusal can be a page without a table")
        << "stale" << no_table << 200 << false << "__VIEWSTATE differs";
    QTest::newRow("ignored mismatch still answers the table and is recorded")
        << "stale" << ignore << 200 << true << "__VIEWSTATE differs";
}

void TestFakeDictionaries::state_check()
{
    QFETCH(QString, fault);
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, table);
    QFETCH(QString, recorded);

    FakeDeclensionService service;
    load_standard_fixtures(service);
    service.set_mismatch_answer(FakeDeclensionService::MismatchAnswer(answer));
    Client client;
    // Fetches the form twice with one client, so the fields of the first page are out of date
    // although the session is valid. The "stale" fault can then be refused for its state alone.
    const Fields first = hidden_fields(client.get(service.base()).body);
    Fields hidden = hidden_fields(client.get(service.base()).body);  // same session, new state
    if (fault == QLatin1String("stale"))
        hidden = first;
    if (fault == QLatin1String("drop_validation"))
        hidden.removeIf([](const auto &f) { return f.first == QLatin1String("__EVENTVALIDATION"); });
    // The manager takes ownership of the new, empty jar. The swap comes after both gets, so the
    // service does know a session and the post merely fails to name it.
    if (fault == QLatin1String("no_cookie"))
        client.manager_.setCookieJar(new QNetworkCookieJar);

    const Response response = client.post(service.base(), search_fields(hidden, QStringLiteral("книга")));
    QCOMPARE(response.status, status);
    QCOMPARE(has_inflection_table(response.body), table);
    // The good row must leave no mismatch at all; the others need just a part of the text, since
    // the service may record more than one difference for a post.
    if (recorded.isEmpty()) {
        QVERIFY2(service.mismatches().isEmpty(), qPrintable(service.mismatches().join(u'\n')));
    } else {
        const QString all = service.mismatches().join(u'\n');
        QVERIFY2(all.contains(recorded), qPrintable(all));
    }
}

// Two gets by one client must differ in their state values while sharing a session; a get by a
// second client must bring a new cookie and a second session. No fixtures are loaded, as the empty
// form is enough.
void TestFakeDictionaries::each_page_carries_fresh_state()
{
    FakeDeclensionService service;
    Client client;
    Client other;
    const Fields a = hidden_fields(client.get(service.base()).body);
    const Fields b = hidden_fields(client.get(service.base()).body);
    const Response c = other.get(service.base());
    QCOMPARE(a.size(), 3);
    QVERIFY(a[0].second != b[0].second);  // __VIEWSTATE
    QVERIFY(a[2].second != b[2].second);  // __EVENTVALIDATION
    QVERIFY(!c.set_cookie.isEmpty());
    QCOMPARE(service.sessions_opened(), 2);
    QVERIFY(hidden_fields(c.body)[0].second != b[0].second);
}

// Checks that a page saved from the real service gets this session's state put in place of its
// own, with the rest left at the same length, and that the next post is then accepted.
void TestFakeDictionaries::real_saved_page_is_served_with_the_session_state()
{
    QFile real(QStringLiteral(VELMORA_REAL_FIXTURES "/dictua-register-homonyms-zamok.html"));
    if (!real.open(QIODevice::ReadOnly))
        QSKIP("the real saved pages are not available (VELMORA_REAL_FIXTURES)");
    const QByteArray original = real.readAll();

    FakeDeclensionService service;
    service.add_search_result(QStringLiteral("замок"), original);
    service.add_choice_result(QStringLiteral("Select$5"),
                              read_fixture(QStringLiteral("declension/zamok-building.html")));
    Client client;
    const Response found = client.post(
        service.base(), search_fields(hidden_fields(client.get(service.base()).body), QStringLiteral("замок")));
    QCOMPARE(found.status, 200);
    const Fields served = hidden_fields(found.body);
    const Fields saved = hidden_fields(original);
    QCOMPARE(served.size(), saved.size());
    QVERIFY(served[0].second != saved[0].second);
    // The body may change in size only by what the two replaced values gain or lose. If the first
    // went from 100 to 120 characters and the other from 60 to 50, the page must be 10 bytes
    // longer. Comparing characters with bytes works because these values are plain ASCII.
    QCOMPARE(found.body.size() - original.size(),
             qsizetype(served[0].second.size() + served[2].second.size())
                 - (saved[0].second.size() + saved[2].second.size()));

    // Uses the state read from the served page; the values saved in the original file belong to no
    // session of this service.
    const Response chosen = client.post(service.base(), choice_fields(served, QStringLiteral("Select$5")));
    QCOMPARE(chosen.status, 200);
    QVERIFY(QString::fromUtf8(chosen.body).contains(QStringLiteral("(будівля)")));
    QVERIFY2(service.mismatches().isEmpty(), qPrintable(service.mismatches().join(u'\n')));
}

// Counts connections over four gets. The first two share connection 1 with a single handshake. The
// third asks for "close" but still travels on connection 1, and the fourth has to open connection
// 2, so the total ends at two and not three.
void TestFakeDictionaries::keep_alive_and_connection_close()
{
    FakeDeclensionService service;
    Client client;
    QCOMPARE(client.get(service.base()).status, 200);
    QCOMPARE(client.get(service.base()).status, 200);
    QCOMPARE(service.server().connections_accepted(), 1);
    QCOMPARE(service.server().tls_handshakes_completed(), 1);
    const QList<LoggedRequest> log = service.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].connection_id, log[1].connection_id);

    QCOMPARE(client.get(service.base(), "close").status, 200);
    QCOMPARE(client.get(service.base()).status, 200);
    QCOMPARE(service.server().connections_accepted(), 2);
    QCOMPARE(service.requests().constLast().connection_id, 2);
}

// With the rogue certificate the TCP connection is accepted, but the handshake never completes and
// no request reaches the log. A client that ignored certificate errors would fail here on all of
// these counts.
void TestFakeDictionaries::rogue_certificate_fails_verification()
{
    FakeLemmaService service;
    load_standard_fixtures(service);
    service.server().use_rogue_certificate(true);
    Client client;
    const Response refused = client.get(service.base());
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
    QVERIFY(service.requests().isEmpty());
    QCOMPARE(service.server().connections_accepted(), 1);
    QCOMPARE(service.server().tls_handshakes_completed(), 0);

    // The same client succeeds once the proper certificate is back, which shows that the refusal
    // came from the certificate and not from the client's setup.
    service.server().use_rogue_certificate(false);
    QCOMPARE(client.get(service.base()).error, QNetworkReply::NoError);
}

void TestFakeDictionaries::handshake_records_the_server_name_data()
{
    QTest::addColumn<QString>("peer_name");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("a host name travels as SNI") << QStringLiteral("localhost") << QStringLiteral("localhost");
    // An empty peer name makes Qt verify against the address it connects to, 127.0.0.1. SNI
    // carries host names only, so the server must record an empty name.
    QTest::newRow("an IP address sends none") << QString() << QString();
}

// Checks the name in three places that must agree: the server's list, its signal and the logged
// request. The socket connects to the address in both rows; just the name given for verification
// differs.
void TestFakeDictionaries::handshake_records_the_server_name()
{
    QFETCH(QString, peer_name);
    QFETCH(QString, recorded);
    HttpsServer server;
    server.set_handler([](const LoggedRequest &) { return HttpReply::plain(200, "ok\n"); });
    QVERIFY(server.listen());
    QStringList signalled;
    connect(&server, &HttpsServer::handshake_completed, this, [&](const QString &name) { signalled << name; });

    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({TestPki::instance().ca});
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port(), peer_name);
    // Creating the spy after the connect call loses nothing: the handshake needs the event loop,
    // which first runs inside wait().
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    QVERIFY2(encrypted.wait(10000), qPrintable(socket.errorString()));  // the server runs on this thread
    // In TLS 1.3 the client is ready before the server has read its last handshake message. A
    // logged request proves that the server has finished too, so the checks below cannot run too
    // early.
    socket.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    QTRY_COMPARE(server.requests().size(), 1);
    QCOMPARE(server.handshake_server_names(), QStringList{recorded});
    QCOMPARE(signalled, QStringList{recorded});
    QCOMPARE(server.requests()[0].server_name, recorded);
}

// Builds a handshake record by hand so that it can be cut at every byte. A partial record must be
// reported as incomplete, never as a finished one without a name, or the server would miss names
// that arrive in several pieces.
void TestFakeDictionaries::server_name_is_read_from_whole_client_hellos_only()
{
    // A ClientHello record as a TLS client sends it, with a server_name extension for
    // "slovnyk.ua" after another extension.
    const QByteArray name = "slovnyk.ua";
    // TLS writes numbers with the high byte first: 10 becomes the bytes 00 0a.
    const auto u16 = [](int n) {
        QByteArray bytes(2, '\0');
        bytes[0] = char(n >> 8);
        bytes[1] = char(n & 0xff);
        return bytes;
    };
    // Lengths are nested, so each layer is built before the one around it. The entry is a type
    // byte, a two-byte length and the 10-byte name, 13 bytes in all; the extension around it
    // states 13 for the list and 15 for its own content.
    const QByteArray sni_list = QByteArray(1, '\0') + u16(int(name.size())) + name;
    const QByteArray extensions = u16(0x000b) + u16(2) + QByteArray("\x01\x00", 2)  // ec_point_formats
        + u16(0x0000) + u16(int(sni_list.size()) + 2) + u16(int(sni_list.size())) + sni_list;
    const QByteArray hello = QByteArray("\x03\x03", 2) + QByteArray(32, 'r')  // version, random
        + QByteArray(1, '\0')                                                 // no session id
        + u16(2) + QByteArray("\x13\x01", 2)                                  // one cipher suite
        + QByteArray("\x01\x00", 2)                                           // null compression
        + u16(int(extensions.size())) + extensions;
    // Message type 1 is a ClientHello. Its length field has three bytes, here a zero and a
    // two-byte number, which is enough for this short message.
    const QByteArray handshake = QByteArray(1, '\x01') + QByteArray(1, '\0') + u16(int(hello.size())) + hello;
    // The sizes add up to 25 bytes of extensions, 68 of hello, 72 with the handshake header and 77
    // with the record header.
    const QByteArray record = QByteArray("\x16\x03\x01", 3) + u16(int(handshake.size())) + handshake;

    const HttpsServer::ClientHelloPeek whole = HttpsServer::peek_server_name(record);
    QVERIFY(whole.complete);
    QCOMPARE(whole.server_name, QString::fromLatin1(name));
    // Tries every shorter prefix, from empty up to 76 of the 77 bytes; a failure prints the length
    // at which it happened.
    for (qsizetype cut = 0; cut < record.size(); ++cut)
        QVERIFY2(!HttpsServer::peek_server_name(record.left(cut)).complete, qPrintable(QString::number(cut)));

    // Here "complete" means that more bytes would not help: the first byte already shows that this
    // is no TLS record, so a caller need not go on waiting for a name.
    const HttpsServer::ClientHelloPeek plain_http = HttpsServer::peek_server_name("GET / HTTP/1.1\r\n");
    QVERIFY(plain_http.complete);
    QCOMPARE(plain_http.server_name, QString());
}

// Queries are given as they travel, percent-encoded UTF-8, next to the word the service must
// decode from them. The last row covers the form rule that '+' stands for a space: "a+b" is looked
// up as "a b".
void TestFakeDictionaries::lemma_search_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("page_has");
    QTest::newRow("percent-encoded word finds its page with the audio in the heading")
        << QByteArray("swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8") << QStringLiteral("книги")
        << QStringList{QStringLiteral("<h4 class=\"text-uppercase\">КНИГА<audio src=\"/audio/knyha.mp3\"")};
    QTest::newRow("word with two lemmas gives two headings")
        << QByteArray("swrd=%D0%B1%D1%80%D0%B0%D0%B2") << QStringLiteral("брав")
        << QStringList{QStringLiteral(">БРАТИ</h4>"), QStringLiteral(">БРАТИСЯ</h4>")};
    QTest::newRow("the word typed with a capital, as the name is written, finds the same lemma")
        << QByteArray("swrd=%D0%9D%D0%B0%D0%B4%D1%96%D1%8F") << QStringLiteral("Надія")
        << QStringList{QStringLiteral("<h4 class=\"text-uppercase\">НАДІЯ</h4>")};
    QTest::newRow("unknown word gets side headings inside links and no headword")
        << QByteArray("swrd=a+b") << QStringLiteral("a b")
        << QStringList{QStringLiteral("class=\"no_underline\"><h4 class=\"text-uppercase\">ЗВЕРТАННЯ</h4></a>"),
                       QStringLiteral("відсутнє в базі")};
}

void TestFakeDictionaries::lemma_search()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, word);
    QFETCH(QStringList, page_has);
    FakeLemmaService service;
    load_standard_fixtures(service);
    Client client;
    const Response response = client.get(QUrl(service.base().toString() + u'?' + QString::fromLatin1(query)));
    QCOMPARE(response.status, 200);
    const QString page = QString::fromUtf8(response.body);
    for (const QString &expected : page_has)
        QVERIFY2(page.contains(expected), qPrintable(expected));
    // A page has this box exactly when the word was found. The unknown word is the one row
    // starting with 'a': there both sides must come out as false and true, while for the other
    // rows they are true and false.
    QVERIFY(page.contains(QStringLiteral("featured-box-primary")) != word.startsWith(u'a'));
    QCOMPARE(service.searched_words(), QStringList{word});

    // The audio is fetched in every row, whatever the word was, to check that its address resolves
    // from the service's root and that it comes with its own content type.
    const Response audio = client.get(service.root().resolved(QUrl(QStringLiteral("audio/knyha.mp3"))));
    QCOMPARE(audio.status, 200);
    QCOMPARE(audio.content_type, QByteArray("audio/mpeg"));
    QVERIFY(audio.body.startsWith("\xFF\xFB"));
}

// Writes the requests by hand on a raw socket, because a QNetworkAccessManager gives no control
// over chunk borders or over two requests in one write.
void TestFakeDictionaries::chunked_and_pipelined_requests_on_one_socket()
{
    FakeDeclensionService service;
    QSslSocket socket;
    auto config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({TestPki::instance().ca});
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), service.server().port());
    // The server runs in this thread: wait by spinning the event loop, never by blocking.
    QTRY_VERIFY2_WITH_TIMEOUT(socket.isEncrypted(), qPrintable(socket.errorString()), 10000);

    // The chunks of 6, 3 and 3 bytes join to "ab%24c=d&e=f"; ";ext=1" is a chunk extension and
    // must not enter the body. The second request follows the closing zero chunk directly, so the
    // server has to keep the bytes left over after the first. Its "close" ends the connection,
    // which is what the test waits for.
    socket.write("POST /dictua/ HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "6\r\nab%24c\r\n3;ext=1\r\n=d&\r\n3\r\ne=f\r\n0\r\n\r\n"
                 "GET /dictua/?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray received;
    // Connecting after the write is early enough, since no answer can arrive before the event loop
    // runs in the wait below.
    QObject::connect(&socket, &QIODevice::readyRead, [&] { received += socket.readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    received += socket.readAll();

    QCOMPARE(received.count("HTTP/1.1 "), 2);
    QVERIFY(received.contains("Connection: close"));
    const QList<LoggedRequest> log = service.requests();
    QCOMPARE(log.size(), 2);
    // The log keeps the body with the chunk framing removed but still escaped; decode_form then
    // turns %24 into '$'.
    QCOMPARE(log[0].body, QByteArray("ab%24c=d&e=f"));
    QCOMPARE(FakeDeclensionService::decode_form(log[0].body).first().first, QStringLiteral("ab$c"));
    QCOMPARE(log[1].path, QByteArray("/dictua/"));
    QCOMPARE(log[1].query, QByteArray("x=1"));
    QCOMPARE(log[1].header("connection"), QByteArray("close"));
    QCOMPARE(log[0].connection_id, log[1].connection_id);
}

void TestFakeDictionaries::latency_delays_connections_and_every_exchange()
{
    // The checks below set lower bounds only, so a slow machine makes the test longer but cannot
    // fail it until the 10-second waits run out.
    constexpr int rtt = 150;
    FakeDeclensionService service;
    service.set_latency_ms(rtt);
    QSslSocket socket;
    auto config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({TestPki::instance().ca});
    socket.setSslConfiguration(config);
    QElapsedTimer clock;
    clock.start();
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), service.base().port());
    QTRY_VERIFY2_WITH_TIMEOUT(socket.isEncrypted(), qPrintable(socket.errorString()), 10000);
    // One round trip for the connection, one for the TLS 1.3 handshake.
    QVERIFY2(clock.elapsed() >= 2 * rtt, qPrintable(QString::number(clock.elapsed())));

    QByteArray received;
    QObject::connect(&socket, &QIODevice::readyRead, [&] { received += socket.readAll(); });
    // The second round reuses the open connection, so its delay cannot come from a connect or a
    // handshake. That shows the latency applies to each exchange.
    for (int exchange = 0; exchange < 2; ++exchange) {
        // Without clearing, the "</html>" of the first answer would satisfy the second wait at
        // once.
        received.clear();
        clock.restart();
        socket.write("GET /dictua/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(received.contains("</html>"), 10000);
        // Half a round trip there, half back: at least one round trip per exchange.
        QVERIFY2(clock.elapsed() >= rtt, qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(service.server().connections_accepted(), 1);
    QCOMPARE(service.requests().size(), 2);
}

// Shows that the service delays its answers by timers and not by sleeping. A sleep would also
// freeze the client, which shares the thread, and tests that cancel or time out a request would
// then prove nothing.
void TestFakeDictionaries::stalled_dripped_answer_arrives_whole_without_blocking()
{
    FakeDeclensionService service;
    service.set_stall_ms(300);
    service.set_drip_ms(1);
    Client client;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A tick every 20 ms gives about 15 ticks during the 300 ms stall; asking for 10 leaves room
    // for late timers.
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    const Response response = client.get(service.base());
    QCOMPARE(response.status, 200);
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(ticks >= 10);  // the event loop ran while the server stalled
    // The page's last bytes, including the final line break, must be there: a dripped answer that
    // was cut short would lose them first.
    QVERIFY(response.body.endsWith("</html>\r\n"));
    QCOMPARE(hidden_fields(response.body).size(), 3);
}

// A redirected post must be followed by gets until the result page arrives. With a chain of two,
// the expected course is the form, the post and two gets with an "r" parameter.
void TestFakeDictionaries::redirect_chain_after_post_ends_at_the_result_page()
{
    FakeDeclensionService service;
    load_standard_fixtures(service);
    service.set_redirect_chain("POST", 2);
    Client client;
    const Response found = client.post(
        service.base(), search_fields(hidden_fields(client.get(service.base()).body), QStringLiteral("книга")));
    QCOMPARE(found.status, 200);
    QVERIFY(has_inflection_table(found.body));
    // Qt's client sends a request once more, on a new connection, when the connection it used
    // closed before any answer came; such a repeat is the same request and is counted once.
    QStringList log;
    // Two lists are kept: log has every request with its connection for the failure message, and
    // methods has the shortened lines that are compared.
    QStringList methods;
    QByteArray previous;
    for (const LoggedRequest &request : service.requests()) {
        const QByteArray line = request.method + ' ' + request.target;
        log << QString::fromLatin1(line + " (connection " + QByteArray::number(request.connection_id) + ')');
        // Repeats are recognised by the whole target, so two redirect steps count separately as
        // long as their targets differ. What is stored is cut to 11 characters, the length of
        // "/dictua/?r=", which drops the part that changes.
        if (line != previous)
            methods << QString::fromLatin1(request.method + ' ' + request.target.left(11));
        previous = line;
    }
    // The parentheses around the list keep the preprocessor from taking its commas for separators
    // between macro arguments.
    QVERIFY2(methods == (QStringList{"GET /dictua/", "POST /dictua/", "GET /dictua/?r=", "GET /dictua/?r="}),
             qPrintable(log.join(u'\n')));
}

// The two rows complement each other: the charset stands either in the Content-Type header or in
// the page's meta element, and the test checks that the other place stays without it.
void TestFakeDictionaries::charset_declarations_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<bool>("meta");
    QTest::newRow("charset in the header only") << int(FakeDeclensionService::CharsetDeclaration::Header)
                                                << QByteArray("text/html; charset=windows-1251") << false;
    QTest::newRow("charset in a meta element only")
        << int(FakeDeclensionService::CharsetDeclaration::MetaOnly) << QByteArray("text/html") << true;
}

void TestFakeDictionaries::charset_declarations()
{
    QFETCH(int, where);
    QFETCH(QByteArray, content_type);
    QFETCH(bool, meta);
    FakeDeclensionService service;
    load_standard_fixtures(service);
    service.set_charset("windows-1251", FakeDeclensionService::CharsetDeclaration(where));
    Client client;
    const Response form = client.get(service.base());
    // hidden_fields reads the page as UTF-8 although it is windows-1251. That works because the
    // inputs it looks for are ASCII, which both encodings write alike; the Cyrillic text around
    // them is garbled but not used.
    const Response found = client.post(service.base(),
                                       search_fields(hidden_fields(form.body), QStringLiteral("книга")));
    QCOMPARE(found.content_type, content_type);
    QCOMPARE(found.body.contains("<meta charset=\"windows-1251\" />"), meta);
    // Stress marks, which windows-1251 lacks, travel as character references.
    const QString decoded = QStringDecoder("windows-1251").decode(found.body);
    // 769 is the decimal form of U+0301, the combining stress mark. It stands after the vowel it
    // belongs to, so the stressed "кни́зі" arrives as "кни&#769;зі".
    QVERIFY2(decoded.contains(QStringLiteral("кни&#769;зі")), qPrintable(decoded.right(2000)));
    // The letters' UTF-8 bytes must be absent; a page that was merely labelled windows-1251 but
    // sent as UTF-8 would fail here.
    QVERIFY(!found.body.contains(QStringLiteral("кни").toUtf8()));
    QVERIFY(service.mismatches().isEmpty());
}

// Runs the tests with a QCoreApplication, which provides the event loop that sockets and timers
// need without a display. The class is declared in a source file, so the moc output has to be
// included below it.
QTEST_GUILESS_MAIN(TestFakeDictionaries)
#include "tst_fake_dictionaries.moc"
