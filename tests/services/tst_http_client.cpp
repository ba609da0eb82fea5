// The HTTP client against a real local HTTPS server: statuses, transport and TLS failures,
// time-outs, redirects, per-session cookies and connection reuse.

#include "services/http_client.h"

#include "https_server.h"
#include "job_wait.h"
#include "patience.h"
#include "test_pki.h"
#include "tunnel_proxy.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace velmora::services;

using velmora::testing::fetch;
using velmora::testing::HttpReply;
using velmora::testing::HttpsServer;
using velmora::testing::JobOutcome;
using velmora::testing::LoggedRequest;
using velmora::testing::TestPki;
using velmora::testing::wait_for;

namespace {

QString query_value(const LoggedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot named X_data first fills the table whose
// rows X then runs through one by one. init() and cleanup() surround each row, so the server's log
// and counters, which many checks compare with exact numbers, begin anew every time. A test picks
// the server's behaviour through the path and query it asks for: handle() turns these into a
// reply, and the test then compares the client's outcome with what the server saw.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void error_statuses_fail_with_a_readable_description_data();
    void error_statuses_fail_with_a_readable_description();
    void transport_failures_are_errors_data();
    void transport_failures_are_errors();
    void certificates_are_verified_data();
    void certificates_are_verified();
    void a_stalled_answer_times_out();
    void a_slow_but_steady_answer_does_not_time_out();
    void follows_up_to_the_redirect_limit_data();
    void follows_up_to_the_redirect_limit();
    void redirects_after_a_post_data();
    void redirects_after_a_post();
    void redirects_only_to_web_urls_data();
    void redirects_only_to_web_urls();
    void sends_extra_headers_as_given();
    void each_session_sends_only_its_own_cookies();
    void cookies_set_during_redirects_are_kept();
    void sequential_requests_share_one_connection();
    void a_warmed_up_connection_serves_the_first_request();
    void a_job_let_finish_ends_unseen_data();
    void a_job_let_finish_ends_unseen();

    // Hostile servers.
    void bodies_over_the_limit_fail_data();
    void bodies_over_the_limit_fail();
    void a_huge_body_is_refused_without_reading_it();
    void only_accepted_content_types_pass_data();
    void only_accepted_content_types_pass();
    void the_whole_exchange_has_a_deadline_data();
    void the_whole_exchange_has_a_deadline();
    void redirects_never_go_from_https_to_http_data();
    void redirects_never_go_from_https_to_http();
    void warm_ups_leave_nothing_behind();
    void cookies_for_a_public_suffix_are_refused_data();
    void cookies_for_a_public_suffix_are_refused();
    void error_answers_end_at_their_head_data();
    void error_answers_end_at_their_head();
    void a_stalled_handshake_leaves_no_poisoned_connection_data();
    void a_stalled_handshake_leaves_no_poisoned_connection();
    void time_outs_say_what_was_late_data();
    void time_outs_say_what_was_late();
    void a_decompression_failure_says_why_data();
    void a_decompression_failure_says_why();
    void a_body_sink_takes_the_final_answer_as_it_arrives_data();
    void a_body_sink_takes_the_final_answer_as_it_arrives();
    void a_lookup_after_a_stalled_warm_up_goes_on_a_fresh_connection_data();
    void a_lookup_after_a_stalled_warm_up_goes_on_a_fresh_connection();
    void broken_answers_fail_data();
    void broken_answers_fail();
    void a_job_that_outlives_its_client_ends_quietly_data();
    void a_job_that_outlives_its_client_ends_quietly();

private:
    // Gives a plain request to the test server that a test then adjusts; fields not set here, such
    // as the body limit and the redirect limit, keep the defaults of HttpRequest.
    HttpRequest request_for(const QString &path_and_query) const;
    // Called by the server for a request it has taken in. It keeps no state between calls: chains
    // such as /r/N and /stall-redirect carry their remaining count in the URL.
    HttpReply handle(const LoggedRequest &request);

    // Declared before client_, so that even without cleanup() the client would be destroyed first,
    // since members go in reverse order.
    std::unique_ptr<HttpsServer> server_;
    std::unique_ptr<HttpClient> client_;
};

// Runs before each data row. A failed QVERIFY here returns early and the test itself is not run,
// so the tests can rely on both members being set.
void TestHttpClient::init()
{
    server_ = std::make_unique<HttpsServer>();
    QVERIFY(server_->listen());
    // The handler captures this and looks up server_ when a request arrives, as the /r/ pages need
    // the server's own URL. A server kept in a local variable can share the same handler, but the
    // full URLs it hands out still point to server_.
    server_->set_handler([this](const LoggedRequest &request) { return handle(request); });
    ServiceConfig config;
    // Without the test CA the client refuses the server's certificate, as
    // certificates_are_verified() shows with a default configuration.
    config.extra_ca = {TestPki::instance().ca};
    client_ = std::make_unique<HttpClient>(config);
}

void TestHttpClient::cleanup()
{
    // The client goes before the server, so that its connections are closed while their other end
    // still exists. Some tests have reset client_ themselves by now; resetting an empty pointer
    // does nothing.
    client_.reset();
    server_.reset();
}

// The time-out set here limits silence, not the length of the exchange: /drip?ms=100 needs about
// 1.5 s and still passes with a time-out of 400 ms. The limit on the whole exchange comes from
// ServiceConfig instead.
HttpRequest TestHttpClient::request_for(const QString &path_and_query) const
{
    HttpRequest request;
    request.url = server_->url(path_and_query);
    request.timeout_ms = 5000;
    return request;
}

// The test server's pages:
//   /ok                      200 "ok"
//   /status?code=N           status N
//   /stall?ms=N              200 after N ms of silence
//   /drip?ms=N               200 whose body arrives one byte every N ms
//   /close                   the connection closes without an answer
//   /r/N                     N redirects before "end" (Location as absolute path, relative
//                            reference or full URL, in turn)
//   /redirect?status=S&to=L  a redirect with status S to L
//   /echo                    200; the body is "<method> <body>"
//   /login?sid=X             sets the cookie sid=X
//   /login-redirect?sid=X    sets sid=X on a 302 to /echo
//   /set-cookie?c=V          200 with the header "Set-Cookie: V"
//   /big?bytes=N[&type=T]    200 with a body of N bytes ('x'), Content-Type T (text/html)
//   /deflated?bytes=N        200 with N bytes of zeros sent deflate-compressed (a few KB)
//   /typed?type=T            200 "typed" with Content-Type T ("-": no Content-Type at all)
//   /stall-redirect?ms=N&n=K K redirects, each after N ms of silence, then "end"
//   /error-body?code=N&bytes=B  status N with a body of B bytes, never held by the server
//   /drip-head?ms=N          200 whose status line and headers arrive one byte every N ms
//   /endless-header          a header line that never ends (1 GiB, then the server closes)
//   /many-headers?n=N[&stop=1] 200 "many" with N header lines (with stop: a Content-Length of
//                            100, so the body stops after 4 bytes)
//   /half-body               a Content-Length of 100, 10 bytes sent, then silence
//   /bomb?bytes=N            N bytes of zeros, deflate-compressed (N / 1000 bytes or so)
//   /not-deflate             "Content-Encoding: deflate" over bytes that are not
//   /chunked?size=S[&cut=1]  a chunked body whose first chunk has the size line S (hex; "zz" or
//                            "-10" are not sizes); with cut, the connection closes after it
//   /cut                     a Content-Length of 4106, 10 bytes sent, then the connection closes
//   /no-location?status=S    status S without a Location header
HttpReply TestHttpClient::handle(const LoggedRequest &request)
{
    // The path is compared without its query, and in full, except for /r/, which is matched by its
    // beginning. A path that matches no branch ends at the 404 at the bottom, so a misspelt page
    // shows up as a failed request and not as a hang.
    const QString path = QString::fromUtf8(request.path);
    if (path == u"/chunked") {
        const QByteArray size = query_value(request, QStringLiteral("size")).toUtf8();
        const bool cut = !query_value(request, QStringLiteral("cut")).isEmpty();
        // The chunk framing is written by hand so that the size line can be nonsense: size line,
        // data, line end, and then the empty chunk that ends a chunked body. With cut that last
        // chunk is left out, so the client can tell that the body is incomplete.
        HttpReply reply = HttpReply::html(size + "\r\n<html>chunk</html>\r\n" + (cut ? "" : "0\r\n\r\n"));
        reply.headers.emplaceBack("Transfer-Encoding", "chunked");
        if (cut)
            reply.missing_bytes = 1;  // closes the connection after the body
        return reply;
    }
    if (path == u"/cut") {
        HttpReply reply = HttpReply::html("0123456789");
        // These come on top of the 10 bytes really sent, which gives the announced length of 4106.
        reply.missing_bytes = 4096;
        return reply;
    }
    if (path == u"/no-location") {
        // Unlike /redirect with an empty target, this reply has no Location line at all;
        // broken_answers_fail() covers both forms.
        HttpReply reply = HttpReply::html("<html>moved</html>", query_value(request, QStringLiteral("status")).toInt());
        return reply;
    }
    if (path == u"/error-body") {
        HttpReply reply = HttpReply::html("<html>", query_value(request, QStringLiteral("code")).toInt());
        // The size is read as a 64-bit number, as the tests ask for 3 GiB, which does not fit in
        // an int.
        reply.filler_bytes = query_value(request, QStringLiteral("bytes")).toLongLong();
        return reply;
    }
    if (path == u"/drip-head") {
        HttpReply reply = HttpReply::html("dripped");
        // The interval alone drips the body, as in /drip; drip_head extends it to the status line
        // and the headers.
        reply.drip_interval_ms = query_value(request, QStringLiteral("ms")).toInt();
        reply.drip_head = true;
        return reply;
    }
    if (path == u"/endless-header") {
        HttpReply reply;
        reply.filler_header_bytes = qint64(1) << 30;
        return reply;
    }
    if (path == u"/many-headers") {
        HttpReply reply = HttpReply::html("many");
        for (int i = 1; i < query_value(request, QStringLiteral("n")).toInt(); ++i)  // Content-Type is one
            reply.headers.emplaceBack("X-Line-" + QByteArray::number(i), "x");
        // Either way the length is given outright. With stop, 96 of the 100 announced bytes stay
        // outstanding, so a client that has read the head goes on to wait for the body.
        if (!query_value(request, QStringLiteral("stop")).isEmpty())  // the last header line, and a longer body
            reply.headers.emplaceBack("Content-Length", "100");
        else
            reply.headers.emplaceBack("Content-Length", "4");
        return reply;
    }
    if (path == u"/half-body") {
        HttpReply reply = HttpReply::html("0123456789");
        // No bytes are marked as missing here, so the connection stays open and the client waits
        // in silence for the other 90 bytes. /cut is the counterpart that closes.
        reply.headers.emplaceBack("Content-Length", "100");
        return reply;
    }
    if (path == u"/bomb" || path == u"/not-deflate") {
        // For /not-deflate no bytes parameter is given, so this array is empty and the reply uses
        // 64 times 'x' instead.
        const QByteArray zeros(query_value(request, QStringLiteral("bytes")).toLongLong(), '\0');
        HttpReply reply = HttpReply::html(path == u"/bomb" ? qCompress(zeros, 9).mid(4) : QByteArray(64, 'x'));
        reply.headers.emplaceBack("Content-Encoding", "deflate");
        return reply;
    }
    if (path == u"/ok")
        return HttpReply::html("ok");
    if (path == u"/status")
        return HttpReply::plain(query_value(request, QStringLiteral("code")).toInt(), "status page");
    if (path == u"/stall") {
        HttpReply reply = HttpReply::html("late");
        reply.stall_ms = query_value(request, QStringLiteral("ms")).toInt();
        return reply;
    }
    if (path == u"/drip") {
        HttpReply reply = HttpReply::html("slow but steady");
        reply.drip_interval_ms = query_value(request, QStringLiteral("ms")).toInt();
        return reply;
    }
    if (path == u"/close") {
        HttpReply reply;
        reply.close_without_reply = true;
        return reply;
    }
    if (path.startsWith(u"/r/")) {
        // Dropping the three characters of "/r/" leaves the count: "/r/30" gives 30. Text that is
        // no number gives 0 and so ends the chain.
        const int n = path.mid(3).toInt();
        if (n == 0)
            return HttpReply::html("end");
        const QString next = QString::number(n - 1);
        // The form of the Location depends on the count, so a chain of three or more uses all of
        // them. /r/3 answers "/r/2", /r/2 answers the full URL of /r/1, and /r/1 answers just "0",
        // which resolves against /r/1 to /r/0.
        switch (n % 3) {
        case 0:
            return HttpReply::redirect(("/r/" + next).toUtf8());
        case 1:
            return HttpReply::redirect(next.toUtf8());  // relative to /r/
        default:
            return HttpReply::redirect(server_->url(QStringLiteral("/r/") + next).toEncoded());
        }
    }
    // The target is written into Location as decoded, so a test can send any scheme, or nothing:
    // "to=" gives an empty Location.
    if (path == u"/redirect")
        return HttpReply::redirect(query_value(request, QStringLiteral("to")).toUtf8(),
                                   query_value(request, QStringLiteral("status")).toInt());
    // The space is there even when the body is empty, which is why tests expect "GET " with a
    // trailing space from a request without a body.
    if (path == u"/echo")
        return HttpReply::html(request.method + ' ' + request.body);
    if (path == u"/login") {
        HttpReply reply = HttpReply::html("welcome");
        reply.headers.append(
            {"Set-Cookie", "sid=" + query_value(request, QStringLiteral("sid")).toUtf8() + "; Path=/"});
        return reply;
    }
    // The cookie sits on the redirect itself and not on the page it leads to, so it is lost if the
    // client reads cookies from the final answer only.
    if (path == u"/login-redirect") {
        HttpReply reply = HttpReply::redirect("/echo");
        reply.headers.append(
            {"Set-Cookie", "sid=" + query_value(request, QStringLiteral("sid")).toUtf8() + "; Path=/"});
        return reply;
    }
    if (path == u"/set-cookie") {
        HttpReply reply = HttpReply::html("set");
        reply.headers.emplaceBack("Set-Cookie", query_value(request, QStringLiteral("c")).toUtf8());
        return reply;
    }
    if (path == u"/big") {
        const QString type = query_value(request, QStringLiteral("type"));
        // An absent type parameter falls back to text/html. The body handed over is empty; its
        // bytes come from filler_bytes, so the server need not build a large array first.
        HttpReply reply = HttpReply::html({}, 200, type.isEmpty() ? "text/html" : type.toUtf8());
        reply.filler_bytes = query_value(request, QStringLiteral("bytes")).toLongLong();
        return reply;
    }
    if (path == u"/deflated") {
        // qCompress gives a zlib stream after a four-byte length: what HTTP calls deflate.
        const QByteArray zeros(query_value(request, QStringLiteral("bytes")).toLongLong(), '\0');
        // The bytes parameter is the size after decompression, while only a few KB go over the
        // line. That lets a test tell which of the two sizes the client's limit counts.
        HttpReply reply = HttpReply::html(qCompress(zeros, 9).mid(4));
        reply.headers.emplaceBack("Content-Encoding", "deflate");
        return reply;
    }
    if (path == u"/typed") {
        const QString type = query_value(request, QStringLiteral("type"));
        HttpReply reply = HttpReply::html("typed", 200, type.toUtf8());
        // Clearing the list is what removes the Content-Type that html() has put there.
        if (type == u"-")
            reply.headers.clear();
        return reply;
    }
    if (path == u"/stall-redirect") {
        const int ms = query_value(request, QStringLiteral("ms")).toInt();
        const int n = query_value(request, QStringLiteral("n")).toInt();
        HttpReply reply = n == 0
            ? HttpReply::html("end")
            : HttpReply::redirect(QStringLiteral("/stall-redirect?ms=%1&n=%2").arg(ms).arg(n - 1).toUtf8());
        // Set on the last page as well as on the redirects. With ms=500 and n=6 there are seven
        // answers, six redirects and "end", so the chain takes at least 3.5 s.
        reply.stall_ms = ms;
        return reply;
    }
    return HttpReply::plain(404, "no such page");
}

// The rows take both ends of the error range, 400 and 599, and successes outside it. Status 300 is
// in the 3xx range but the client treats it as an ordinary answer, so it must come back as a
// response and not as a failed redirect.
void TestHttpClient::error_statuses_fail_with_a_readable_description_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("description");  // "" when the request succeeds

    QTest::newRow("404 fails") << 404 << QStringLiteral("HTTP 404 Not Found");
    QTest::newRow("500 fails") << 500 << QStringLiteral("HTTP 500 Internal Server Error");
    QTest::newRow("400, the lowest error status, fails") << 400 << QStringLiteral("HTTP 400 Bad Request");
    QTest::newRow("599, the highest error status, fails") << 599 << QStringLiteral("HTTP 599 Status");
    QTest::newRow("200 succeeds") << 200 << QString();
    QTest::newRow("204 succeeds") << 204 << QString();
    QTest::newRow("a 3xx that is not a redirect is an answer") << 300 << QString();
}

// One body checks both outcomes: an empty description means that a response is expected, anything
// else that an error is. For 404 the full text is "HTTP 404 Not Found" followed by the request's
// URL in brackets.
void TestHttpClient::error_statuses_fail_with_a_readable_description()
{
    QFETCH(int, status);
    QFETCH(QString, description);
    const HttpRequest request = request_for(QStringLiteral("/status?code=%1").arg(status));
    const JobOutcome outcome = fetch(*client_, request);
    if (const std::optional<HttpResponse> &response = outcome.response) {
        QVERIFY2(description.isEmpty(), "the request should have failed");
        QCOMPARE(response->status, status);
    } else {
        // An outcome can hold a response, an error or neither. The last means that the wait ended
        // before the request did, and checking it first keeps the next line from reading an empty
        // optional.
        QVERIFY2(outcome.error, "the request did not finish");
        const HttpError &error = *outcome.error;
        QVERIFY2(!description.isEmpty(), qPrintable(error.description()));
        QCOMPARE(error.description(), description + QStringLiteral(" (%1)").arg(request.url.toString()));
    }
}

void TestHttpClient::transport_failures_are_errors_data()
{
    QTest::addColumn<bool>("closed_port");  // else: the server closes the connection unanswered
    QTest::newRow("nothing listens on the port") << true;
    QTest::newRow("the server closes the connection without answering") << false;
}

void TestHttpClient::transport_failures_are_errors()
{
    QFETCH(bool, closed_port);
    HttpRequest request = request_for(QStringLiteral("/close"));
    if (closed_port) {
        // Listening without a port number lets the system pick a free one. Closing the probe again
        // leaves a port where nothing listens, so the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        request.url.setPort(probe.serverPort());
        probe.close();
    }
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the request should have failed");
    const HttpError &error = *outcome.error;
    QVERIFY2(error.description().endsWith(QStringLiteral(" (%1)").arg(request.url.toString())),
             qPrintable(error.description()));
    // The brackets, the space and the URL make up the URL's length plus 3. Being longer than the
    // URL plus 5 therefore leaves at least three characters of actual reason before them. The
    // wording itself is left open, as only its presence matters here.
    QVERIFY2(error.description().size() > request.url.toString().size() + 5, qPrintable(error.description()));
}

// Each row breaks one side only: the first has a client that trusts the test CA and a server with
// a bad certificate, the second a good certificate and a client without the CA. A failure thus
// points to one check.
void TestHttpClient::certificates_are_verified_data()
{
    QTest::addColumn<bool>("rogue_server");
    QTest::addColumn<bool>("trust_test_ca");
    QTest::newRow("a certificate no one signed is refused") << true << true;
    QTest::newRow("a client that does not trust the test CA refuses its certificate") << false << false;
}

void TestHttpClient::certificates_are_verified()
{
    QFETCH(bool, rogue_server);
    QFETCH(bool, trust_test_ca);
    server_->use_rogue_certificate(rogue_server);
    // A second client is needed because the one from init() already trusts the test CA. A default
    // ServiceConfig has no extra CA, so the test certificate has nothing to chain to.
    HttpClient client(trust_test_ca ? client_->config() : ServiceConfig{});
    const JobOutcome outcome = fetch(client, request_for(QStringLiteral("/ok")));
    VERIFY_FAILED(outcome, "the request should have failed");
    const HttpError &error = *outcome.error;
    QVERIFY2(error.description().contains(QStringLiteral("SSL"), Qt::CaseInsensitive), qPrintable(error.description()));
    // The refusal has to come during the handshake: no request, with its headers or cookies, may
    // have reached the unverified server.
    QVERIFY(server_->requests().isEmpty());
}

void TestHttpClient::a_stalled_answer_times_out()
{
    HttpRequest request = request_for(QStringLiteral("/stall?ms=3000"));
    request.timeout_ms = 300;
    // The answer would come after 3 s; only the time-out ends the request with a failure.
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the request should have timed out");
    const HttpError &error = *outcome.error;
    // The kind is checked besides the text, so that code can tell a time-out from other failures
    // without reading the description.
    QCOMPARE(error.kind(), HttpError::Kind::Timeout);
    QVERIFY2(error.description().contains(QStringLiteral("timed out")), qPrintable(error.description()));
}

void TestHttpClient::a_slow_but_steady_answer_does_not_time_out()
{
    // 15 bytes at one per 100 ms: the whole answer takes far longer than the time-out, but the
    // line is never silent for that long.
    HttpRequest request = request_for(QStringLiteral("/drip?ms=100"));
    request.timeout_ms = 400;
    QElapsedTimer timer;
    timer.start();
    const JobOutcome answered = fetch(*client_, request);
    VERIFY_ANSWERED(answered);
    const HttpResponse &response = *answered.response;
    // Shows that the exchange really outlasted the time-out, about 1500 ms against 400 ms. Without
    // this check a server that stopped dripping would let the test pass while proving nothing.
    QVERIFY(timer.elapsed() > request.timeout_ms);
    QCOMPARE(response.body, QByteArray("slow but steady"));
}

// The rows stand on both sides of the default limit of 30; a change of that default in HttpRequest
// needs a change here.
void TestHttpClient::follows_up_to_the_redirect_limit_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("one redirect") << 1 << true;
    QTest::newRow("thirty redirects, the limit") << 30 << true;
    QTest::newRow("thirty-one redirects are too many") << 31 << false;
}

void TestHttpClient::follows_up_to_the_redirect_limit()
{
    QFETCH(int, hops);
    QFETCH(bool, succeeds);
    const HttpRequest request = request_for(QStringLiteral("/r/%1").arg(hops));
    const JobOutcome outcome = fetch(*client_, request);
    if (const std::optional<HttpResponse> &response = outcome.response) {
        QVERIFY2(succeeds, "the request should have failed");
        QCOMPARE(response->body, QByteArray("end"));
        QCOMPARE(response->final_url, server_->url(QStringLiteral("/r/0")));
        // One request for each redirect and one for the final page: 30 hops make 31 requests.
        QCOMPARE(server_->requests().size(), hops + 1);
    } else {
        QVERIFY2(outcome.error, "the request did not finish");
        const HttpError &error = *outcome.error;
        QVERIFY2(!succeeds, qPrintable(error.description()));
        QVERIFY2(error.description().contains(QStringLiteral("too many redirects")), qPrintable(error.description()));
        // With 31 hops the client follows 30 redirects and so sends 31 requests, from /r/31 down
        // to /r/1. The answer of /r/1 is the redirect it refuses, and /r/0 is not asked for.
        QCOMPARE(server_->requests().size(), request.max_redirects + 1);  // stopped at the limit
    }
}

// 301, 302 and 303 turn the POST into a GET, and the body's type must go along with the body. 307
// and 308 repeat the request unchanged; "%24" in the expected body shows that it is neither
// decoded nor encoded again on the way.
void TestHttpClient::redirects_after_a_post_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");  // what /echo saw
    QTest::addColumn<bool>("form_type_sent");

    QTest::newRow("303 after a POST becomes a GET without body") << 303 << QByteArray("GET ") << false;
    QTest::newRow("302 after a POST becomes a GET without body") << 302 << QByteArray("GET ") << false;
    QTest::newRow("301 after a POST becomes a GET without body") << 301 << QByteArray("GET ") << false;
    QTest::newRow("307 keeps the method and the body") << 307 << QByteArray("POST a=1&b=%24") << true;
    QTest::newRow("308 keeps the method and the body") << 308 << QByteArray("POST a=1&b=%24") << true;
}

void TestHttpClient::redirects_after_a_post()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, form_type_sent);
    HttpRequest request = request_for(QStringLiteral("/redirect?status=%1&to=/echo").arg(status));
    request.method = "POST";
    request.body = "a=1&b=%24";
    request.content_type = "application/x-www-form-urlencoded";
    const JobOutcome answered = fetch(*client_, request);
    VERIFY_ANSWERED(answered);
    const HttpResponse &response = *answered.response;
    QCOMPARE(response.body, answer);
    // The log is in the order of arrival, so the last entry is the request that followed the
    // redirect.
    const LoggedRequest followed = server_->requests().last();
    QCOMPARE(followed.path, QByteArray("/echo"));
    // Compares two truth values, so it also fails when the form type is still sent with a GET that
    // has no body.
    QCOMPARE(followed.header("Content-Type") == "application/x-www-form-urlencoded", form_type_sent);
}

void TestHttpClient::redirects_only_to_web_urls_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/echo");
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
}

// The target has to be percent-encoded, or its own characters could be taken for part of the outer
// query. The error must name the refused target, and the single logged request shows that nothing
// followed the redirect.
void TestHttpClient::redirects_only_to_web_urls()
{
    QFETCH(QString, location);
    const HttpRequest request = request_for(QStringLiteral("/redirect?status=302&to=")
                                            + QUrl::toPercentEncoding(location));
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the redirect should have been refused");
    const HttpError &error = *outcome.error;
    QVERIFY2(error.description().contains(location), qPrintable(error.description()));
    QCOMPARE(server_->requests().size(), 1);
}

void TestHttpClient::sends_extra_headers_as_given()
{
    HttpRequest request = request_for(QStringLiteral("/ok"));
    request.headers = {{"User-Agent", "Velmora-Test/1.0 (x)"}};
    VERIFY_ANSWERED(fetch(*client_, request));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok"))));
    const QList<LoggedRequest> seen = server_->requests();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].header("User-Agent"), QByteArray("Velmora-Test/1.0 (x)"));
    // The second request goes through the same client without extra headers. It must not inherit
    // the first one's User-Agent, so the headers belong to the request and not to the client.
    QVERIFY(seen[1].header("User-Agent") != QByteArray("Velmora-Test/1.0 (x)"));
    // Neither request was given a session, so neither may carry a cookie.
    for (const LoggedRequest &r : seen)
        QVERIFY(r.header("Cookie").isEmpty());
}

// Three logins on the same host set the same cookie name, so any store shared between sessions
// would overwrite or mix the values. Entries 0 to 2 of the log are the logins, 3 to 5 the requests
// to /echo in the same order.
void TestHttpClient::each_session_sends_only_its_own_cookies()
{
    auto first = std::make_shared<HttpSession>(), second = std::make_shared<HttpSession>();
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/login?sid=first")), first));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/login?sid=second")), second));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/login?sid=anonymous"))));  // kept by no one

    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/echo")), first));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/echo")), second));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/echo"))));

    const QList<LoggedRequest> seen = server_->requests();
    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen[0].cookies(), QList<QByteArray>{});
    QCOMPARE(seen[1].cookies(), QList<QByteArray>{});
    QCOMPARE(seen[3].cookies(), QList<QByteArray>{"sid=first"});
    QCOMPARE(seen[4].cookies(), QList<QByteArray>{"sid=second"});
    // The login without a session also received a cookie; an empty list here shows that it was
    // dropped and that neither session's cookie leaks into a request without one.
    QCOMPARE(seen[5].cookies(), QList<QByteArray>{});
}

// The client must store the cookie of the 302 before it sends the next hop. Storing it after the
// whole exchange would still satisfy the last check but not the one on the redirect's target.
void TestHttpClient::cookies_set_during_redirects_are_kept()
{
    auto session = std::make_shared<HttpSession>();
    const JobOutcome answered = fetch(*client_, request_for(QStringLiteral("/login-redirect?sid=hop")), session);
    VERIFY_ANSWERED(answered);
    const HttpResponse &response = *answered.response;
    QCOMPARE(response.body, QByteArray("GET "));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/echo")), session));
    const QList<LoggedRequest> seen = server_->requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[1].cookies(), QList<QByteArray>{"sid=hop"});  // the redirect's own target
    QCOMPARE(seen[2].cookies(), QList<QByteArray>{"sid=hop"});  // and later requests
}

// Each fetch ends before the next begins, so the connection is idle and can be taken again.
// Different sessions, or none, must not split the connections: cookies are kept apart by session,
// and the handshake is paid for once.
void TestHttpClient::sequential_requests_share_one_connection()
{
    auto a = std::make_shared<HttpSession>(), b = std::make_shared<HttpSession>();
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok")), a));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok")), b));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok"))));
    QCOMPARE(server_->connections_accepted(), 1);
    QCOMPARE(server_->tls_handshakes_completed(), 1);
}

void TestHttpClient::a_warmed_up_connection_serves_the_first_request()
{
    client_->warm_up(server_->url(QStringLiteral("/")), 5000);
    // Waiting for the completed handshake matters: a request started earlier might not find a
    // finished connection, and the test would not show what it means to.
    QTRY_COMPARE(server_->tls_handshakes_completed(), 1);
    QVERIFY(server_->requests().isEmpty());  // only a connection, no request
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok"))));
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok"))));
    // Counts the warm-up's own connection too, so 1 means that neither request opened another.
    QCOMPARE(server_->connections_accepted(), 1);
}

// A job nobody waits for any more is let finish, not aborted, so that its kept-alive
// connection serves the next request; it reports to no one and goes when it has ended, or
// with the client (while the client's connections are still there to abort).
void TestHttpClient::a_job_let_finish_ends_unseen_data()
{
    QTest::addColumn<bool>("client_goes_first");
    QTest::newRow("the answer comes in: the job goes, its connection serves the next request") << false;
    QTest::newRow("the client goes first: the job goes with it") << true;
}

void TestHttpClient::a_job_let_finish_ends_unseen()
{
    QFETCH(bool, client_goes_first);
    // The 300 ms of silence leave time to hand the job over after the server has its request and
    // before the answer comes.
    HttpJobPtr job = client_->start(request_for(QStringLiteral("/stall?ms=300")));
    // Becomes null when the job is deleted, which is how the test watches an object it no longer
    // owns.
    const QPointer<HttpJob> unseen = job.get();
    bool reported = false;
    // The context object of the connection below. It is declared after the flag and so destroyed
    // before it, which cuts the connection before the lambda's reference to the flag could dangle.
    QObject receiver;
    connect(job.get(), &HttpJob::finished, &receiver, [&] { reported = true; });
    QTRY_COMPARE(server_->requests().size(), 1);  // on its way
    // Ownership moves to the client here and the local pointer is empty afterwards. The check that
    // follows shows that the job was kept and not deleted on the spot.
    client_->let_finish(std::move(job));
    QVERIFY(unseen);
    if (client_goes_first) {
        // The job must be gone as soon as the client is: no events are processed between this line
        // and the check. The test returns here because the rest needs a client.
        client_.reset();
        QVERIFY(!unseen);
        return;
    }
    QTRY_VERIFY(!unseen);
    // The listener was connected before the job was handed over, so this shows that let_finish()
    // silences listeners that already exist.
    QVERIFY(!reported);
    VERIFY_ANSWERED(fetch(*client_, request_for(QStringLiteral("/ok"))));
    // Aborting the job would have closed its connection and forced the next request onto a second
    // one.
    QCOMPARE(server_->connections_accepted(), 1);
}

// The limit counts decompressed bytes: 9 MiB of zeros fail although only a few KB arrive. In the
// last row the page of 11 bytes is also over its limit of 4, yet the status must be reported, as
// it says more about what went wrong.
void TestHttpClient::bodies_over_the_limit_fail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("limit");     // 0: the default, a page's
    QTest::addColumn<QString>("failure");  // "" when the request succeeds

    constexpr qint64 mib = 1024 * 1024;
    QTest::newRow("a page of exactly 8 MiB passes")
        << QStringLiteral("/big?bytes=%1").arg(8 * mib) << qint64(0) << QString();
    QTest::newRow("a page one byte over 8 MiB fails") << QStringLiteral("/big?bytes=%1").arg(8 * mib + 1) << qint64(0)
                                                      << QStringLiteral("the answer is larger than 8 MiB");
    QTest::newRow("a compressed page counts at its decompressed size")
        << QStringLiteral("/deflated?bytes=%1").arg(9 * mib) << qint64(0)
        << QStringLiteral("the answer is larger than 8 MiB");
    QTest::newRow("a compressed page within the limit passes")
        << QStringLiteral("/deflated?bytes=%1").arg(7 * mib) << qint64(0) << QString();
    QTest::newRow("a recording's own limit of 16 MiB lets 12 MiB pass")
        << QStringLiteral("/big?bytes=%1").arg(12 * mib) << MAX_RECORDING_BYTES << QString();
    QTest::newRow("a recording one byte over 16 MiB fails")
        << QStringLiteral("/big?bytes=%1").arg(16 * mib + 1) << MAX_RECORDING_BYTES
        << QStringLiteral("the answer is larger than 16 MiB");
    QTest::newRow("an error page over the limit fails by its status")
        << QStringLiteral("/status?code=500") << qint64(4) << QStringLiteral("HTTP 500");
}

void TestHttpClient::bodies_over_the_limit_fail()
{
    QFETCH(QString, path);
    QFETCH(qint64, limit);
    QFETCH(QString, failure);
    HttpRequest request = request_for(path);
    // 0 leaves the default in place, so those rows test the default itself.
    if (limit > 0)
        request.max_body_bytes = limit;
    const JobOutcome outcome = fetch(*client_, request);
    if (const std::optional<HttpResponse> &response = outcome.response) {
        QVERIFY2(failure.isEmpty(), "the request should have failed");
        // The expected size is read back from the request's own URL. That works for /deflated too,
        // where the parameter is the size after decompression.
        const qint64 expected = QUrlQuery(request.url).queryItemValue(QStringLiteral("bytes")).toLongLong();
        QCOMPARE(response->body.size(), expected);
    } else {
        QVERIFY2(outcome.error, "the request did not finish");
        const HttpError &error = *outcome.error;
        QVERIFY2(!failure.isEmpty(), qPrintable(error.description()));
        // Only the beginning is compared, so a row may leave out the rest, as "HTTP 500" does; the
        // URL at the end is checked on its own.
        QVERIFY2(error.description().startsWith(failure), qPrintable(error.description()));
        QVERIFY2(error.description().endsWith(QStringLiteral(" (%1)").arg(request.url.toString())),
                 qPrintable(error.description()));
    }
}

void TestHttpClient::a_huge_body_is_refused_without_reading_it()
{
    // 1 GiB announced: the client stops reading once it is past its limit.
    const HttpRequest request = request_for(QStringLiteral("/big?bytes=%1").arg(qint64(1) << 30));
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the request should have failed");
    const HttpError &error = *outcome.error;
    QVERIFY2(error.description().startsWith(QStringLiteral("the answer is larger than 8 MiB")),
             qPrintable(error.description()));
    // The server may have sent more than the 8 MiB limit, because bytes wait in buffers on both
    // sides before the client stops. 64 MiB leaves room for that and is still only a sixteenth of
    // the whole body.
    QVERIFY2(server_->filler_bytes_sent() < 64 * 1024 * 1024,
             qPrintable(QString::number(server_->filler_bytes_sent())));
}

// The types are percent-encoded where they contain characters with a meaning in a query:
// "Audio/OGG%3B%20codecs%3Dvorbis" reaches the handler as "Audio/OGG; codecs=vorbis".
// "audiox/mpeg" and "audio" catch a comparison that only looks at the first letters.
void TestHttpClient::only_accepted_content_types_pass_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passes");

    const QString typed = QStringLiteral("/typed?type=");
    QTest::newRow("audio/mpeg passes") << typed + "audio/mpeg" << true;
    QTest::newRow("any audio type passes, in any case, with parameters")
        << typed + "Audio/OGG%3B%20codecs%3Dvorbis" << true;
    QTest::newRow("application/octet-stream passes") << typed + "application/octet-stream" << true;
    QTest::newRow("text/html fails") << typed + "text/html%3B%20charset%3Dutf-8" << false;
    QTest::newRow("a type without subtype fails") << typed + "audio" << false;
    QTest::newRow("a type that only begins like audio fails") << typed + "audiox/mpeg" << false;
    QTest::newRow("no Content-Type fails") << typed + "-" << false;
    // The inner address is encoded as a whole, so that its question mark and equals sign stay part
    // of the outer "to" parameter.
    QTest::newRow("a redirect's own type does not count")
        << QStringLiteral("/redirect?status=302&to=") + QUrl::toPercentEncoding(typed + "audio/mpeg") << true;
}

void TestHttpClient::only_accepted_content_types_pass()
{
    QFETCH(QString, path);
    QFETCH(bool, passes);
    HttpRequest request = request_for(path);
    // One pattern with a wildcard and one full type. Both must appear in the error text, joined by
    // "or", as checked below.
    request.accepted_types = {"audio/*", "application/octet-stream"};
    const JobOutcome outcome = fetch(*client_, request);
    if (const std::optional<HttpResponse> &response = outcome.response) {
        QVERIFY2(passes, "the request should have failed");
        QCOMPARE(response->body, QByteArray("typed"));
    } else {
        QVERIFY2(outcome.error, "the request did not finish");
        const HttpError &error = *outcome.error;
        QVERIFY2(!passes, qPrintable(error.description()));
        QVERIFY2(error.description().startsWith(QStringLiteral("unexpected content type \"")),
                 qPrintable(error.description()));
        QVERIFY2(error.description().contains(QStringLiteral("expected audio/* or application/octet-stream")),
                 qPrintable(error.description()));
    }
}

void TestHttpClient::the_whole_exchange_has_a_deadline_data()
{
    // Each wait is far shorter than the 3 s time-out, but the whole takes at least 3 s.
    QTest::addColumn<QString>("path");
    // 15 bytes at one per 200 ms make 3 s, with a wait of no more than 200 ms in between.
    QTest::newRow("an answer dripping one byte every 200 ms") << QStringLiteral("/drip?ms=200");
    QTest::newRow("redirects, each 500 ms late") << QStringLiteral("/stall-redirect?ms=500&n=6");
}

void TestHttpClient::the_whole_exchange_has_a_deadline()
{
    QFETCH(QString, path);
    // The deadline belongs to the client's configuration and not to a single request, so the test
    // needs a client of its own.
    ServiceConfig config = client_->config();
    config.request_deadline_ms = 1200;
    HttpClient client(config);
    HttpRequest request = request_for(path);
    request.timeout_ms = 3000;
    const JobOutcome outcome = fetch(client, request);
    VERIFY_FAILED(outcome, "the request should have run out of time");
    const HttpError &error = *outcome.error;
    // Named: the request that was under way when the time was up.
    const QString prefix = QStringLiteral("timed out: no complete answer within 1.2 s (")
        + server_->url(path.left(path.indexOf(u'?'))).toString();
    // The prefix ends before the query, because with redirects the request under way is not the
    // first one. At 500 ms each, the chain is at its third request, n=4, when 1.2 s are up, and
    // the exact count would make the test depend on timing.
    QVERIFY2(error.description().startsWith(prefix), qPrintable(error.description()));
}

// The rows cover redirects that would keep the method and body, and those that would turn into a
// GET: the change to http is refused whichever of them it is.
void TestHttpClient::redirects_never_go_from_https_to_http_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::newRow("a GET answered by 302") << QByteArray("GET") << 302;
    QTest::newRow("a GET answered by 301") << QByteArray("GET") << 301;
    QTest::newRow("a POST answered by 307, which would re-send its body") << QByteArray("POST") << 307;
    QTest::newRow("a POST answered by 303") << QByteArray("POST") << 303;
}

void TestHttpClient::redirects_never_go_from_https_to_http()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    // A real listener on the target port, so that a client that did follow the redirect would
    // connect and be noticed, where a dead port would only give a different error.
    QTcpServer plain;  // the unencrypted target: it must never see a connection
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    const QString target = QStringLiteral("http://127.0.0.1:%1/echo").arg(plain.serverPort());
    HttpRequest request = request_for(
        QStringLiteral("/redirect?status=%1&to=%2").arg(status).arg(QUrl::toPercentEncoding(target)));
    request.method = method;
    request.body = "secret=1";
    request.content_type = "application/x-www-form-urlencoded";
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the redirect should have been refused");
    const HttpError &error = *outcome.error;
    QCOMPARE(error.description(),
             QStringLiteral("refused a redirect from https to unencrypted http: %1 (from %2)")
                 .arg(target, request.url.toString()));
    // Gives the event loop time to take in a connection that might be under way; checked at once,
    // the list could be empty merely because nothing had been processed yet.
    QTest::qWait(50);
    QVERIFY(!plain.hasPendingConnections());
    QCOMPARE(server_->requests().size(), 1);
}

void TestHttpClient::warm_ups_leave_nothing_behind()
{
    // Looks through the client's children at any depth, so a reply that belongs to an object
    // inside the client is counted as well.
    const auto replies = [this] { return client_->findChildren<QNetworkReply *>().size(); };
    for (int i = 0; i < 500; ++i)
        client_->warm_up(server_->url(QStringLiteral("/")), 5000);
    // Warm-ups may open connections but must not send anything over them.
    QVERIFY(server_->requests().isEmpty());
    // The wait is longer than the 5 s time-out of the warm-ups, so those that have to run into it
    // can end too.
    QTRY_COMPARE_WITH_TIMEOUT(replies(), 0, 20000);
    // The connections they opened still serve requests.
    QCOMPARE(fetch(*client_, request_for(QStringLiteral("/ok"))).body(), QByteArray("ok"));
    // The ordinary request must clean up its reply as well.
    QTRY_COMPARE(replies(), 0);
}

// A public suffix is a domain such as .ua or .org.ua under which unrelated owners have their
// sites, so a cookie for it would travel between strangers. The rows show that such a cookie is
// dropped entirely, even for the host that set it, while a site's own domain covers its hosts and
// a cookie without a Domain stays with one host.
void TestHttpClient::cookies_for_a_public_suffix_are_refused_data()
{
    QTest::addColumn<QString>("setter");  // the host whose answer sets the cookie
    QTest::addColumn<QString>("set_cookie");
    QTest::addColumn<QString>("reader");  // the host asked next, in the same session
    QTest::addColumn<QList<QByteArray>>("sent");

    QTest::newRow("Domain=.ua from slovnyk.ua does not reach lcorp.ulif.org.ua")
        << "slovnyk.ua"
        << "sid=x; Domain=.ua; Path=/"
        << "lcorp.ulif.org.ua" << QList<QByteArray>{};
    QTest::newRow("nor is it kept for slovnyk.ua itself") << "slovnyk.ua"
                                                          << "sid=x; Domain=.ua; Path=/"
                                                          << "slovnyk.ua" << QList<QByteArray>{};
    QTest::newRow("Domain=.org.ua from lcorp.ulif.org.ua does not reach www.ulif.org.ua")
        << "lcorp.ulif.org.ua"
        << "sid=x; Domain=.org.ua; Path=/"
        << "www.ulif.org.ua" << QList<QByteArray>{};
    QTest::newRow("the site's own domain, ulif.org.ua, covers its hosts")
        << "lcorp.ulif.org.ua"
        << "sid=x; Domain=ulif.org.ua; Path=/"
        << "www.ulif.org.ua" << QList<QByteArray>{"sid=x"};
    QTest::newRow("a host-only cookie goes back to its host") << "slovnyk.ua"
                                                              << "sid=x; Path=/"
                                                              << "slovnyk.ua" << QList<QByteArray>{"sid=x"};
    QTest::newRow("and to no other") << "slovnyk.ua"
                                     << "sid=x; Path=/"
                                     << "lcorp.ulif.org.ua" << QList<QByteArray>{};
}

void TestHttpClient::cookies_for_a_public_suffix_are_refused()
{
    QFETCH(QString, setter);
    QFETCH(QString, set_cookie);
    QFETCH(QString, reader);
    QFETCH(QList<QByteArray>, sent);
    // The hosts are reached by name through a local tunnelling proxy that lands every
    // connection on the test server; the test certificate names them.
    velmora::testing::TunnelProxy proxy;
    QVERIFY(proxy.listen());
    ServiceConfig config = client_->config();
    // With an HTTP proxy the client asks for a tunnel to a host by name, so the names need not
    // resolve on this machine. The client is replaced because the proxy is part of its
    // configuration.
    config.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port());
    client_ = std::make_unique<HttpClient>(config);
    // Only the host is exchanged; the scheme, the port, the path and the query remain those of the
    // test server.
    const auto at = [this](const QString &host, const QString &path_and_query) {
        QUrl url = server_->url(path_and_query);
        url.setHost(host);
        HttpRequest request;
        request.url = url;
        request.timeout_ms = 5000;
        return request;
    };

    // Both requests share this session, so what the second one sends depends only on the cookie
    // rules and not on separate stores.
    auto session = std::make_shared<HttpSession>();
    VERIFY_ANSWERED(
        fetch(*client_, at(setter, QStringLiteral("/set-cookie?c=") + QUrl::toPercentEncoding(set_cookie)), session));
    VERIFY_ANSWERED(fetch(*client_, at(reader, QStringLiteral("/echo")), session));
    const QList<LoggedRequest> seen = server_->requests();
    QCOMPARE(seen.size(), 2);
    // Shows that the second request really was for the reader's name. If both had gone to the same
    // address, the rows that expect no cookie would mean little.
    QCOMPARE(seen[1].header("Host"), QStringLiteral("%1:%2").arg(reader).arg(server_->port()).toUtf8());
    QCOMPARE(seen[1].cookies(), sent);
    QCOMPARE(proxy.tunnels().first(), QStringLiteral("%1:%2").arg(setter).arg(server_->port()).toUtf8());
}

// The process's peak resident memory so far, in MiB (Linux).
static double peak_rss_mib()
{
    // VmHWM is the highest value so far, so the difference between two calls is the growth of the
    // peak. Where the file or the line is missing both calls give -1 and the difference is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read in one go and not by size. A line
    // "VmHWM:   123456 kB" gives "123456" after the label and the unit are cut off, and so about
    // 120.6 MiB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void TestHttpClient::error_answers_end_at_their_head_data()
{
    constexpr qint64 gib3 = qint64(3) << 30;
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("typed");  // a request that names its types, as a recording's does
    QTest::addColumn<QString>("failure");
    QTest::newRow("404 with 3 GiB of body") << 404 << false << "HTTP 404 Not Found";
    QTest::newRow("500 with 3 GiB of body") << 500 << false << "HTTP 500 Internal Server Error";
    // The body is text/html, which the request does not accept either; the status must still be
    // the reason given.
    QTest::newRow("404 with 3 GiB of body, to a request for audio") << 404 << true << "HTTP 404 Not Found";
    // A request without accepted types takes a 300 as an answer, as the first test shows. One that
    // names its types wants the thing itself, so anything but 2xx fails.
    QTest::newRow("300 with 3 GiB of body, to a request for audio: not 2xx")
        << 300 << true << "HTTP 300 Status is not a successful answer, expected 2xx";
    Q_UNUSED(gib3);
}

void TestHttpClient::error_answers_end_at_their_head()
{
    QFETCH(int, status);
    QFETCH(bool, typed);
    QFETCH(QString, failure);
    // Taken before the request, since earlier tests may already have raised the peak.
    const double peak_before = peak_rss_mib();
    // The cast comes before the shift, because 3 << 30 is 3221225472 and does not fit in a 32-bit
    // int.
    HttpRequest request = request_for(QStringLiteral("/error-body?code=%1&bytes=%2").arg(status).arg(qint64(3) << 30));
    if (typed) {
        request.accepted_types = {"audio/*"};
        request.max_body_bytes = MAX_RECORDING_BYTES;
    }
    // Well within the 30 s deadline: an error body read to the end would take minutes.
    const JobOutcome outcome = wait_for(client_->start(request), 10'000);
    VERIFY_FAILED(outcome, "the request should have failed");
    const HttpError &error = *outcome.error;
    QCOMPARE(error.description(), failure + QStringLiteral(" (%1)").arg(request.url.toString()));
    // The body was not read: the server could send little of it, the process holds none,
    // and the transfer does not go on after the failure (its connection is closed).
    QTRY_COMPARE_WITH_TIMEOUT(server_->open_connections(), 0, velmora::testing::PATIENCE_MS);
    QVERIFY2(server_->filler_bytes_sent() < 32 * 1024 * 1024,
             qPrintable(QString::number(server_->filler_bytes_sent())));
    // A growth of 150 MiB allows for buffers and TLS but not for a body of 3 GiB, in one piece or
    // in part.
    QVERIFY2(peak_rss_mib() - peak_before < 150,
             qPrintable(QStringLiteral("%1 -> %2 MiB").arg(peak_before).arg(peak_rss_mib())));
    // And the connection it came on is gone with it, the next request is answered.
    QCOMPARE(fetch(*client_, request_for(QStringLiteral("/ok"))).body(), QByteArray("ok"));
}

void TestHttpClient::a_stalled_handshake_leaves_no_poisoned_connection_data()
{
    QTest::addColumn<QString>("stalled");
    QTest::newRow("a warm-up whose handshake stalls is dropped at its time-out") << "warm-up";
    QTest::newRow("a request whose handshake stalls fails, and its connection goes") << "request";
    QTest::newRow("a request waiting behind a stalled warm-up goes again on a new connection") << "behind warm-up";
}

// The server accepts connections but leaves their handshakes unanswered until told otherwise. Each
// row creates one stalled connection, then the server recovers, and the test checks that the
// client closes the stalled one and uses a new one, without disturbing an exchange with another
// host.
void TestHttpClient::a_stalled_handshake_leaves_no_poisoned_connection()
{
    QFETCH(QString, stalled);
    // Another host's answer under way all along: dropping the stalled connection must not
    // break it.
    HttpsServer other;
    QVERIFY(other.listen());
    other.set_handler([this](const LoggedRequest &request) { return handle(request); });
    // Its 15 bytes take about 1.5 s, which outlasts the 300 ms and 600 ms time-outs below, so the
    // stalled connection is dropped while this answer is still arriving.
    HttpRequest steady = request_for(QStringLiteral("/drip?ms=100"));
    steady.url.setPort(other.port());
    const HttpJobPtr steady_job = client_->start(steady);

    server_->stall_handshakes(true);
    HttpJobPtr behind;
    if (stalled == u"request") {
        HttpRequest request = request_for(QStringLiteral("/ok"));
        request.timeout_ms = 300;
        const JobOutcome outcome = fetch(*client_, request);
        VERIFY_FAILED(outcome, "the request should have timed out");
        const HttpError &error = *outcome.error;
        QCOMPARE(error.description(),
                 QStringLiteral("timed out: no connection within 0.3 s (%1)").arg(request.url.toString()));
    } else {
        client_->warm_up(server_->url(QStringLiteral("/")), 600);
        // The request behind the warm-up is started only once the stalled handshake is on the
        // server, so that it does meet a connection already being set up.
        QTRY_COMPARE(server_->stalled_handshakes(), 1);
        if (stalled == u"behind warm-up")
            behind = client_->start(request_for(QStringLiteral("/ok")));
    }
    QCOMPARE(server_->stalled_handshakes(), 1);
    server_->stall_handshakes(false);  // the server is back

    // The stalled connection is closed by the client.
    QTRY_COMPARE_WITH_TIMEOUT(server_->stalled_connections_open(), 0, 5000);
    // This request outlives the connection it was waiting for. Its caller gets the answer and sees
    // nothing of the change of connection.
    if (behind)
        QCOMPARE(wait_for(behind).body(), QByteArray("ok"));
    QCOMPARE(fetch(*client_, request_for(QStringLiteral("/ok"))).body(), QByteArray("ok"));
    // The steady answer does not count here, as its handshake was with the other server.
    QCOMPARE(server_->tls_handshakes_completed(), 1);  // one new connection served both
    QCOMPARE(wait_for(steady_job).body(), QByteArray("slow but steady"));
    QCOMPARE(server_->stalled_handshakes(), 1);
    QTRY_COMPARE(client_->findChildren<QNetworkReply *>().size(), 0);  // nothing left behind
}

void TestHttpClient::time_outs_say_what_was_late_data()
{
    QTest::addColumn<QString>("path");         // "handshake": the TLS handshake is never answered
    QTest::addColumn<QString>("description");  // before " (URL)"
    const QString head = QStringLiteral("timed out: the status and headers did not arrive within 0.5 s");
    QTest::newRow("a handshake never answered: the connection") << "handshake"
                                                                << "timed out: no connection within 0.5 s";
    QTest::newRow("a request taken in and never answered: the head") << "/stall?ms=3000" << head;
    // At 20 ms a byte only about 25 bytes arrive within 0.5 s, which is less than the status line
    // and the Content-Type line together. Bytes of the head do not extend the wait, whereas bytes
    // of the body do.
    QTest::newRow("a status line dripped a byte at a time: the head") << "/drip-head?ms=20" << head;
    QTest::newRow("a header that never ends: the head") << "/endless-header" << head;
    // The client must say that the head is unreadable and not report a time-out, since waiting
    // longer would not have helped.
    QTest::newRow("150 header lines: no time-out, a head the client cannot read")
        << "/many-headers?n=150"
        << "the answer's headers could not be read: more than 100 lines, or a malformed one";
    QTest::newRow("90 header lines are read: the body that stops times out")
        << "/many-headers?n=90&stop=1"
        << "timed out: nothing more of the answer received for 0.5 s";

    QTest::newRow("a body that stops half-way: the body") << "/half-body"
                                                          << "timed out: nothing more of the answer received for 0.5 s";
}

void TestHttpClient::time_outs_say_what_was_late()
{
    QFETCH(QString, path);
    QFETCH(QString, description);
    server_->stall_handshakes(path == u"handshake");
    // "handshake" is not a page but a mark for the row, so a page that would succeed is asked for
    // and only the stalled handshake can be the cause of the failure.
    HttpRequest request = request_for(path == u"handshake" ? QStringLiteral("/ok") : path);
    request.timeout_ms = 500;
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the request should have timed out");
    const HttpError &error = *outcome.error;
    QCOMPARE(error.description(), description + QStringLiteral(" (%1)").arg(request.url.toString()));
    // Matters for the header that never ends: the client has to stop taking it in, here before a
    // quarter of the 1 GiB has been sent.
    QVERIFY2(server_->filler_bytes_sent() < 256 * 1024 * 1024,
             qPrintable(QString::number(server_->filler_bytes_sent())));
}

void TestHttpClient::a_decompression_failure_says_why_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // Qt gives no reason for either; the description names both possible ones.
    const QString why = QStringLiteral("its bytes are not valid deflate data, or they unpack to far more than their "
                                       "own size, as a compression bomb does");
    QTest::newRow("a compression bomb") << QStringLiteral("/bomb?bytes=%1").arg(64 * 1024 * 1024) << why;
    QTest::newRow("bytes that are not deflate data") << "/not-deflate" << why;
}

// The time-out and the size limit must not come first, or the error would name them. The default
// limit of 8 MiB would already do so for the bomb, so it is raised here.
void TestHttpClient::a_decompression_failure_says_why()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    HttpRequest request = request_for(path);
    request.max_body_bytes = 32 * 1024 * 1024;  // above Qt's own guard, which starts at 10 MiB
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "the request should have failed");
    const HttpError &error = *outcome.error;
    const QString prefix = QStringLiteral("the answer (Content-Encoding: deflate) could not be decompressed: ");
    const QString suffix = QStringLiteral(" (%1)").arg(request.url.toString());
    // Has to be checked before the reason is cut out below: chopped() requires a text at least as
    // long as what it removes, and a failed check leaves the function.
    QVERIFY2(error.description().startsWith(prefix) && error.description().endsWith(suffix),
             qPrintable(error.description()));
    QCOMPARE(error.description().mid(prefix.size()).chopped(suffix.size()), reason);
}

// The sink must receive only what the caller asked for: not the text of a redirect, not an error
// page, and not more than the limit. In the second row 4 MiB are offered against a limit of 1 MiB,
// and the part written before the failure is not taken back.
void TestHttpClient::a_body_sink_takes_the_final_answer_as_it_arrives_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("sunk");  // what the sink holds afterwards ("x…": that many x)
    QTest::addColumn<QString>("failure");  // "" when the request succeeds
    QTest::newRow("the final answer's body, not the redirect's")
        << QStringLiteral("/redirect?status=302&to=/echo") << MAX_RECORDING_BYTES << QByteArray("GET ") << QString();
    QTest::newRow("a body over the limit stops there; what came stays")
        << QStringLiteral("/big?bytes=%1").arg(4 * 1024 * 1024) << qint64(1024 * 1024) << QByteArray("x…")
        << "the answer is larger than 1 MiB";
    QTest::newRow("an error page reaches no sink")
        << QStringLiteral("/status?code=404") << MAX_RECORDING_BYTES << QByteArray() << "HTTP 404 Not Found";
}

void TestHttpClient::a_body_sink_takes_the_final_answer_as_it_arrives()
{
    QFETCH(QString, path);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, sunk);
    QFETCH(QString, failure);
    QBuffer sink;
    QVERIFY(sink.open(QIODevice::WriteOnly));
    HttpRequest request = request_for(path);
    request.max_body_bytes = limit;
    // The request holds a plain pointer, so the buffer has to live at least as long as the
    // exchange; fetch() waits for its end before the buffer goes out of scope.
    request.body_sink = &sink;
    const JobOutcome outcome = fetch(*client_, request);
    if (const std::optional<HttpResponse> &response = outcome.response) {
        QVERIFY2(failure.isEmpty(), "the request should have failed");
        // With a sink the response carries no copy of the body, only its size, which must agree
        // with what was written.
        QCOMPARE(response->body, QByteArray());
        QCOMPARE(response->body_bytes, sink.data().size());
    } else {
        QVERIFY2(outcome.error, "the request did not finish");
        const HttpError &error = *outcome.error;
        QVERIFY2(!failure.isEmpty(), qPrintable(error.description()));
        QVERIFY2(error.description().startsWith(failure), qPrintable(error.description()));
    }
    // How much arrives before the client stops depends on how the data is split on the way, so the
    // test fixes no number: something was written, it is within the limit, and it is nothing but
    // the body's own bytes.
    if (sunk == "x…") {
        QVERIFY(!sink.data().isEmpty());
        QVERIFY2(sink.data().size() <= limit, qPrintable(QString::number(sink.data().size())));
        QCOMPARE(sink.data(), QByteArray(sink.data().size(), 'x'));
    } else {
        QCOMPARE(sink.data(), sunk);
    }
}

void TestHttpClient::a_lookup_after_a_stalled_warm_up_goes_on_a_fresh_connection_data()
{
    // What waits behind the stalled handshake: the lookup's own request, or the form page
    // asked for right behind the warm-up, which the lookup needs after its request to the
    // other host.
    QTest::addColumn<bool>("form_page_behind");
    QTest::newRow("the lookup's request to the stalled host") << false;
    QTest::newRow("a form page asked for behind the warm-up") << true;
}

// In the first row the lookup goes to the stalled host itself. In the second it goes to the other
// host, while the form page waits behind the stalled handshake; starting the lookup must free that
// one as well.
void TestHttpClient::a_lookup_after_a_stalled_warm_up_goes_on_a_fresh_connection()
{
    // Start-up as the window makes it: both hosts warmed up with the services' time-outs.
    // The handshakes with one host stall; the server is back after 4 s.
    QFETCH(bool, form_page_behind);
    HttpsServer other;
    QVERIFY(other.listen());
    other.set_handler([this](const LoggedRequest &request) { return handle(request); });
    const int warm_up_timeout_ms = 15000;
    server_->stall_handshakes(true);
    client_->warm_up(server_->url(QStringLiteral("/")), warm_up_timeout_ms);
    QUrl other_root = server_->url(QStringLiteral("/"));
    other_root.setPort(other.port());
    client_->warm_up(other_root, 12000);
    HttpRequest form_page = request_for(QStringLiteral("/ok"));
    form_page.timeout_ms = warm_up_timeout_ms;
    HttpJobPtr prepared;
    if (form_page_behind)
        prepared = client_->start(form_page);
    // Both warm-ups must have reached their states, one stalled and one complete, before the pause
    // begins. Otherwise the recovery would not start from the situation described above.
    QTRY_COMPARE(server_->stalled_handshakes(), 1);
    QTRY_COMPARE(other.tls_handshakes_completed(), 1);
    QTest::qWait(4000);  // the server is away for 4 s
    server_->stall_handshakes(false);

    // The lookup: nothing of it waits for the stalled handshake's time-out.
    QElapsedTimer since_back;
    since_back.start();
    HttpRequest lookup = request_for(QStringLiteral("/echo"));
    lookup.timeout_ms = warm_up_timeout_ms;
    if (form_page_behind)
        lookup.url.setPort(other.port());
    // The spy has to exist before the job is started, because the signal comes during start()
    // itself: the count is checked right after it, without the event loop having run.
    QSignalSpy dropped(client_.get(), &HttpClient::connections_dropped);
    const HttpJobPtr job = client_->start(lookup);
    // Its start dropped the stalled connection, before the warm-up's time-out could.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(wait_for(job).body(), QByteArray("GET "));
    if (prepared)
        QCOMPARE(wait_for(prepared).body(), QByteArray("ok"));
    const qint64 recovery_ms = since_back.elapsed();
    qInfo("answered %lld ms after the server came back", recovery_ms);
    // Still one: neither the answers nor the request sent again led to another drop.
    QCOMPARE(dropped.size(), 1);
    // When the server is back the warm-up still has about 11 s of its 15 s left. A lookup that
    // waited for it would take longer than the 10 s allowed here, so the bound separates the two
    // cases with little dependence on the machine's speed.
    QVERIFY2(recovery_ms < warm_up_timeout_ms - 5000, "the lookup waited for the stalled warm-up's time-out");
    // Each request went out once, on a fresh connection; the stalled one is closed.
    QStringList paths;
    for (const LoggedRequest &request : server_->requests())
        paths << QString::fromUtf8(request.path);
    // In the second row the lookup went to the other server, so this one must have seen the form
    // page alone. A request repeated after the drop must not show up twice.
    QCOMPARE(paths, QStringList{form_page_behind ? QStringLiteral("/ok") : QStringLiteral("/echo")});
    QCOMPARE(server_->stalled_handshakes(), 1);
    QTRY_COMPARE(server_->stalled_connections_open(), 0);
}

void TestHttpClient::broken_answers_fail_data()
{
    // An answer that cannot be the page the server meant: never a response, whatever part of
    // it came in.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("description");  // its start; the URL follows in brackets
    // Qt 6.4 reads a chunk size it cannot parse as the last chunk, and the answer ends with
    // no error and no body.
    QTest::newRow("a chunk size that is not a number") << "/chunked?size=zz"
                                                       << "the answer has no body";
    QTest::newRow("a negative chunk size") << "/chunked?size=-10"
                                           << "the answer has no body";
    // An empty description accepts any wording: the failure must come and name the URL, but its
    // text is not fixed. The same goes for the next row.
    QTest::newRow("a chunked body cut off before its last chunk") << "/chunked?size=13&cut=1"
                                                                  << "";
    QTest::newRow("a body shorter than its Content-Length") << "/cut"
                                                            << "";
    // An empty Location and an absent one count as the same fault, and the rows together cover the
    // five statuses that the client follows as redirects.
    QTest::newRow("a 302 with an empty Location") << "/redirect?status=302&to="
                                                  << "HTTP 302 Found is a redirect without a Location";
    QTest::newRow("a 301 without a Location") << "/no-location?status=301"
                                              << "HTTP 301 Moved Permanently is a redirect without a Location";
    QTest::newRow("a 303 without a Location") << "/no-location?status=303"
                                              << "HTTP 303 See Other is a redirect without a Location";
    QTest::newRow("a 307 with an empty Location") << "/redirect?status=307&to="
                                                  << "HTTP 307 Temporary Redirect is a redirect without a Location";
    QTest::newRow("a 308 without a Location") << "/no-location?status=308"
                                              << "HTTP 308 Permanent Redirect is a redirect without a Location";
}

void TestHttpClient::broken_answers_fail()
{
    QFETCH(QString, path);
    QFETCH(QString, description);
    const HttpRequest request = request_for(path);
    const JobOutcome outcome = fetch(*client_, request);
    VERIFY_FAILED(outcome, "a broken answer must fail");
    const HttpError &error = *outcome.error;
    // Checked for each row, including those without a fixed description, so a failure can be
    // traced to its request.
    QVERIFY2(error.description().endsWith(QStringLiteral("(%1)").arg(request.url.toString())),
             qPrintable(error.description()));
    if (!description.isEmpty())
        QVERIFY2(error.description().startsWith(description), qPrintable(error.description()));
    // The client is not left with a broken connection: the next request is answered.
    QCOMPARE(fetch(*client_, request_for(QStringLiteral("/ok"))).body(), QByteArray("ok"));
}

// The rows stop the job at different stages: before the head, within the body, and within the body
// with a sink attached. Neither page completes by itself during the test, so only the end of the
// client can end the job.
void TestHttpClient::a_job_that_outlives_its_client_ends_quietly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sink");
    QTest::newRow("waiting for the head") << "/stall?ms=60000" << false;
    QTest::newRow("in the middle of the body") << "/half-body" << false;
    QTest::newRow("streaming into a sink") << "/half-body" << true;
}

void TestHttpClient::a_job_that_outlives_its_client_ends_quietly()
{
    // A window's recording download or speculative search is deleted after the client that
    // carries it: the client's manager has deleted the job's reply by then.
    QFETCH(QString, path);
    QFETCH(bool, sink);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HttpRequest request = request_for(path);
    if (sink)
        request.body_sink = &buffer;
    HttpJobPtr job = client_->start(request);
    // Connected before the client goes, so it records a signal sent while the client is destroyed
    // as well as a later one.
    QSignalSpy finished(job.get(), &HttpJob::finished);
    // The job has to be truly under way when the client is deleted. Without this wait the client
    // might go before anything had been sent, which would test much less.
    QTRY_COMPARE(server_->requests().size(), 1);
    QTRY_VERIFY(server_->open_connections() == 1);

    client_.reset();
    // The connection went with the client, and the job says nothing more.
    QTRY_COMPARE(server_->open_connections(), 0);
    // The job outlived its client but must know that it is over, so that its owner does not wait
    // for it.
    QVERIFY(job->is_finished());
    // The job is destroyed after the reply it was using, so its destructor must not touch that
    // reply.
    job.reset();
    // Deletions put off with deleteLater() are normally carried out only on the way back to an
    // event loop. Sending them by hand, and then processing the rest, brings out any late call
    // into the job before the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Covers the whole time since the start: not at the client's end, nor at the job's, nor in the
    // events left over.
    QCOMPARE(finished.size(), 0);
}

// Sets up a QCoreApplication without a GUI, whose event loop the network classes need. As the
// class with Q_OBJECT is defined in this .cpp file, its generated moc code has to be included
// below.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
