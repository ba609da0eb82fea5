// The cookies one lookup's session keeps and sends back: which answers may set them, and which
// requests get them.

#include "services/http_client.h"

#include <QNetworkCookie>
#include <QTest>

using velmora::services::HttpSession;

// Each data row replays a list of answers into a fresh HttpSession through store(), asks
// cookies_for() what a later request would carry, and compares the result as one Cookie header
// string. Addresses and header text go straight into the session, so no connection is made and
// hosts such as h.test need not exist.
class TestHttpSession : public QObject {
    Q_OBJECT
private slots:
    void sends_back_matching_cookies_data();
    void sends_back_matching_cookies();
};

void TestHttpSession::sends_back_matching_cookies_data()
{
    // Each answer is "URL Set-Cookie-value" (the first space separates them).
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("request");
    // An empty string expects that no cookie at all goes out.
    QTest::addColumn<QString>("cookie_header");

    // With no Domain attribute this cookie is host-only, which the second row relies on.
    const QStringList session_id{"https://127.0.0.1/dictua/ ASP.NET_SessionId=abc; path=/; HttpOnly"};
    QTest::newRow("a cookie goes back to the host that set it") << session_id << "https://127.0.0.1/dictua/"
                                                                << "ASP.NET_SessionId=abc";
    QTest::newRow("a host-only cookie is not sent to another host") << session_id << "https://127.0.0.2/dictua/"
                                                                    << "";
    QTest::newRow("ports do not separate cookies") << session_id << "https://127.0.0.1:8443/dictua/"
                                                   << "ASP.NET_SessionId=abc";
    QTest::newRow("a cookie for another site is refused")
        << QStringList{"https://www.example.org/ a=1; Domain=example.net"} << "https://www.example.net/"
        << "";
    // Had it been accepted, a cookie for .ua would match this unrelated host, as both names end in
    // .ua.
    QTest::newRow("a cookie for the public suffix .ua is refused")
        << QStringList{"https://slovnyk.ua/ sid=x; Domain=.ua"} << "https://lcorp.ulif.org.ua/dictua/"
        << "";
    // Asking the setting host itself tells a refusal from a fallback: a session that merely
    // ignored the bad Domain would keep a host-only cookie and send sid=x here.
    QTest::newRow("a refused public-suffix cookie is not kept for its own host either")
        << QStringList{"https://slovnyk.ua/ sid=x; Domain=ua"} << "https://slovnyk.ua/"
        << "";
    // This suffix has two labels, so a check that refused only single-label domains would let it
    // through.
    QTest::newRow("a cookie for the public suffix .org.ua is refused")
        << QStringList{"https://lcorp.ulif.org.ua/dictua/ sid=x; Domain=.org.ua"} << "https://www.ulif.org.ua/dictua/"
        << "";
    QTest::newRow("a cookie for the site's own registered domain is kept")
        << QStringList{"https://lcorp.ulif.org.ua/dictua/ sid=x; Domain=.ulif.org.ua"}
        << "https://www.ulif.org.ua/dictua/"
        << "sid=x";
    QTest::newRow("a domain cookie covers the domain's other hosts")
        << QStringList{"https://www.example.org/ a=1; Domain=example.org"} << "https://lcorp.example.org/x"
        << "a=1";
    // "/dictuax" starts with the characters "/dictua" but is a sibling, not a sub-path, so a bare
    // prefix comparison would fail this row.
    QTest::newRow("a path limits the cookie to that path and below")
        << QStringList{"https://h.test/dictua/ a=1; Path=/dictua"} << "https://h.test/dictuax"
        << "";
    QTest::newRow("a path also covers its sub-paths")
        << QStringList{"https://h.test/dictua/ a=1; Path=/dictua"} << "https://h.test/dictua/x.aspx"
        << "a=1";
    // The default path for /dictua/page.aspx is /dictua, which does not cover /other/.
    QTest::newRow("without a path the cookie belongs to the request's folder")
        << QStringList{"https://h.test/dictua/page.aspx a=1"} << "https://h.test/other/"
        << "";
    QTest::newRow("a secure cookie is not sent over plain http")
        << QStringList{"https://h.test/ a=1; Secure"} << "http://h.test/"
        << "";
    QTest::newRow("a cookie set again takes the new value")
        << QStringList{"https://h.test/ a=1", "https://h.test/ a=2"} << "https://h.test/"
        << "a=2";
    // The surviving b=2 shows that the expired answer removes only the cookie it names, and that
    // "gone" is not stored.
    QTest::newRow("a cookie set again with an expiry in the past is deleted")
        << QStringList{"https://h.test/ a=1", "https://h.test/ b=2",
                       "https://h.test/ a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}
        << "https://h.test/"
        << "b=2";
    QTest::newRow("Max-Age 0 deletes the cookie")
        << QStringList{"https://h.test/ a=1", "https://h.test/ a=; Max-Age=0"} << "https://h.test/"
        << "";
    // The answers arrive as a, then b, so the expected "b=2; a=1" cannot come from insertion
    // order.
    QTest::newRow("more specific paths come first")
        << QStringList{"https://h.test/ a=1; Path=/", "https://h.test/ b=2; Path=/dictua/"} << "https://h.test/dictua/"
        << "b=2; a=1";
}

void TestHttpSession::sends_back_matching_cookies()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, request);
    QFETCH(QString, cookie_header);

    HttpSession session;
    for (const QString &answer : answers) {
        // Only the first space splits the entry; later ones, as in "a=1; Path=/dictua", stay in
        // the cookie text.
        const qsizetype space = answer.indexOf(u' ');
        session.store(QNetworkCookie::parseCookies(answer.mid(space + 1).toUtf8()), QUrl(answer.left(space)));
    }
    QStringList sent;
    for (const QNetworkCookie &cookie : session.cookies_for(QUrl(request)))
        sent << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    QCOMPARE(sent.join(QStringLiteral("; ")), cookie_header);
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestHttpSession)
#include "tst_http_session.moc"
