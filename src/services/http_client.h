#pragma once
// The program's one HTTP client. Requests are asynchronous: start() gives an HttpJob that
// reports once, by its finished signal, with a response or an error (a value: nothing here
// throws), and that can be aborted (letting go of it aborts it too). One network access
// manager, the client's own, serves every request, so connections and TLS sessions are
// reused (it is replaced only to drop a stalled connection); cookies are kept per
// HttpSession, never shared. Pages and recordings take the same path: a recording's body
// streams into a body sink.

#include "services/http_error.h"
#include "services/service_config.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

class QNetworkAccessManager;
class QNetworkRequest;
class QNetworkReply;

namespace velmora::services {

// The largest body, after decompression, that a request accepts by default (a page) and
// the largest recording.
inline constexpr qint64 MAX_PAGE_BYTES = 8 * 1024 * 1024;
inline constexpr qint64 MAX_RECORDING_BYTES = 16 * 1024 * 1024;

// The cookies of one lemma lookup, kept by the browser rules (Qt's cookie jar: domain and
// path matching, Secure, expiry, and no cookie for a public suffix such as ".ua").
class HttpSession {
public:
    QList<QNetworkCookie> cookies_for(const QUrl &url) const;
    void store(const QList<QNetworkCookie> &cookies, const QUrl &from);

    // Sets this session's cookies for `url` on `request`.
    void apply_cookies(QNetworkRequest &request, const QUrl &url) const;
    // Keeps the cookies that `reply` (an answer from `url`) sets.
    void keep_cookies(const QNetworkReply &reply, const QUrl &url);

private:
    QNetworkCookieJar jar_;
};
using HttpSessionPtr = std::shared_ptr<HttpSession>;

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";                         // GET or POST
    QByteArray body;                                   // for POST
    QByteArray content_type;                           // for POST
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers (e.g. User-Agent)
    int timeout_ms = 15000;                            // connecting and each wait for data
    int max_redirects = 30;
    qint64 max_body_bytes = MAX_PAGE_BYTES;  // of any answer's body, after decompression
    // Media types the final answer may have ("audio/*" stands for every audio type);
    // empty: any. With types named, the final answer must also have a 2xx status.
    QList<QByteArray> accepted_types;
    // Where the final answer's body goes as it arrives, instead of HttpResponse::body: an
    // open device that the caller owns and keeps until the job has finished. What was
    // written stays there when the request fails part-way.
    QPointer<QIODevice> body_sink;
};

struct HttpResponse {
    QUrl final_url;
    int status = 0;
    QByteArray content_type;  // the Content-Type header as received
    QByteArray body;          // empty when the request had a body sink
    qint64 body_bytes = 0;    // the body's size, also when it went to the sink
};

// A connection (a warm-up's, or a request's that has not gone out) that has not opened for
// this long is taken for stalled when the next request or warm-up starts: a handshake over
// the longest real round trips takes under a second.
inline constexpr int STALLED_OPENING_MS = 3000;

// The steps of one request, each giving the HttpError that says what went wrong, or nothing
// when the step passes. Every failure names the URL it concerns.

// The URL a redirect from `from` leads to, or why it is refused. Only http and https
// targets, and never from https down to http.
std::variant<QUrl, HttpError> redirect_target(const QUrl &from, const QByteArray &location);
// Fails when the answer's Content-Type is not one of request.accepted_types.
std::optional<HttpError> check_content_type(const HttpRequest &request, const QByteArray &content_type,
                                            const QUrl &url);
// The head of an answer that is not a redirect to follow: fails on a status 400-599 (with
// the server's reason phrase), and, for a request that names its types, on any status but
// 2xx and on a type it does not accept. Checked as soon as the head is in, so a failing
// answer's body is never read.
std::optional<HttpError> check_answer_head(const HttpRequest &request, int status, const QString &reason,
                                           const QByteArray &content_type, const QUrl &url);
// Fails when `received` bytes of body exceed request.max_body_bytes.
std::optional<HttpError> check_body_size(const HttpRequest &request, qint64 received, const QUrl &url);
// The failures of waiting, each saying what did not come in time: the connection (TCP and
// TLS), the status and headers after the request went out, the next part of the body, or
// the whole answer before the overall deadline.
HttpError connection_timeout_error(int timeout_ms, const QUrl &url);
HttpError head_timeout_error(int timeout_ms, const QUrl &url);
HttpError body_timeout_error(int timeout_ms, const QUrl &url);
HttpError deadline_error(int deadline_ms, const QUrl &url);
// A body that Qt could not decompress; `reason` is Qt's, which may be empty.
HttpError decompression_error(const QByteArray &content_encoding, const QString &reason, const QUrl &url);
// Statuses 400-599 are failures.
std::optional<HttpError> status_error(int status, const QString &reason, const QUrl &url);

class HttpClient;
class Exchange;  // one hop of a request: its reply, its limits, its deadline

// One request on its way, redirects included. It reports exactly once through finished(),
// unless it is aborted first; after an abort it reports nothing.
class HttpJob : public QObject {
    Q_OBJECT
public:
    ~HttpJob() override;

    bool is_finished() const { return finished_; }
    // After finished(): the error, or none and the response.
    const std::optional<HttpError> &error() const { return error_; }
    const HttpResponse &response() const { return response_; }

    // Drops the request; no finished() follows.
    void abort();

signals:
    void finished();

private:
    friend class HttpClient;
    HttpJob(HttpClient &client, const HttpRequest &request, std::shared_ptr<HttpSession> session);
    void send();
    void on_connections_dropped();
    void on_hop_finished();
    // Ends the hop that has finished: follows its redirect (the next hop is sent) or reports
    // its answer. Gives the hop's failure instead, for on_hop_finished to report.
    std::optional<HttpError> finish_hop();
    void finish_with(HttpError error);

    HttpClient &client_;
    HttpRequest request_;
    std::shared_ptr<HttpSession> session_;
    QUrl url_;                 // where the current hop goes
    QDeadlineTimer deadline_;  // for the whole request, redirects included
    int redirects_ = 0;
    std::unique_ptr<Exchange> exchange_;
    bool finished_ = false;
    std::optional<HttpError> error_;
    HttpResponse response_;
};

// Jobs are deleted later, so that a job may be let go from its own finished() handler.
struct HttpJobDeleter {
    void operator()(HttpJob *job) const;
};
using HttpJobPtr = std::unique_ptr<HttpJob, HttpJobDeleter>;

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(const ServiceConfig &config, QObject *parent = nullptr);
    ~HttpClient() override;

    // Starts a request. It follows redirects (301/302/303 after a POST become a GET without
    // body; see redirect_target) and fails with an HttpError on transport failures, time-outs,
    // TLS errors, too many redirects, statuses 400-599, a body over its limit, a
    // Content-Type the request does not accept, and when the whole exchange, redirects
    // included, takes longer than config().request_deadline_ms. `session` may be null: no
    // cookie is sent or kept.
    HttpJobPtr start(const HttpRequest &request, std::shared_ptr<HttpSession> session = nullptr);
    // A job that sends nothing and fails with `error` (from the event loop, as any job).
    HttpJobPtr failed_job(HttpError error);
    // Takes a job whose answer nobody waits for any more and lets it finish unseen, instead
    // of aborting it (an abort closes a kept-alive connection that the next request could
    // use): it reports to no one, and is deleted when it ends, or with the client.
    void let_finish(HttpJobPtr job);

    // Opens a TLS connection to the host ahead of time (no request is sent). Nothing is left
    // behind once the connection is open (or has failed). A connection not open within
    // `timeout_ms` is dropped (see drop_connections); so is one not open for
    // STALLED_OPENING_MS when a request or another warm-up starts, which then goes on a
    // fresh connection at once.
    void warm_up(const QUrl &url, int timeout_ms);

    // Makes the TLS configuration now, which is otherwise made at the first request or
    // warm-up: with extra CAs that reads the whole of the system's store.
    void prepare_tls() const;
    const ServiceConfig &config() const { return config_; }

signals:
    // The connections were dropped: a job whose request has not gone out yet sends it again.
    void connections_dropped();
    // The client is being deleted: every job aborts, before the replies go with the manager.
    void closing();

private:
    friend class HttpJob;
    // The TLS configuration every request and warm-up of this client uses (the system's CAs
    // plus config().extra_ca).
    const QSslConfiguration &ssl_configuration() const;
    QNetworkRequest network_request(const HttpRequest &request, const QUrl &url) const;
    QNetworkAccessManager *make_manager();
    // After a connection whose handshake stalled: every later request gets a new one.
    void drop_connections();
    // Whether the current manager has a connection opening for longer than STALLED_OPENING_MS.
    bool has_stalled_opening() const;
    void drop_stalled_connections();

    ServiceConfig config_;
    mutable std::optional<QSslConfiguration> ssl_config_;  // the same for every request and warm-up
    QNetworkAccessManager *manager_;
};

}  // namespace velmora::services
