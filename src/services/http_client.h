#pragma once
// The program's one HTTP client. Requests are synchronous for the caller: they wait in a
// local event loop that excludes user input, so the window keeps repainting while the
// flow stays sequential. One QNetworkAccessManager serves every request, so connections and
// TLS sessions are reused; cookies are kept per HttpSession, never shared.

#include "services/http_error.h"
#include "services/service_config.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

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
    QByteArray method = "GET";  // GET or POST
    QByteArray body;             // for POST
    QByteArray content_type;     // for POST
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers (e.g. User-Agent)
    int timeout_ms = 15000;      // connecting and each wait for data
    int max_redirects = 30;
    qint64 max_body_bytes = MAX_PAGE_BYTES;  // of any answer's body, after decompression
    // Media types the final answer may have ("audio/*" stands for every audio type);
    // empty: any.
    QList<QByteArray> accepted_types;
};

struct HttpResponse {
    QUrl final_url;
    int status = 0;
    QByteArray content_type;  // the Content-Type header as received
    QByteArray body;
};

// The steps of one request, each failing with an HttpError that says what went wrong.
// Every failure names the URL it concerns.

// The URL a redirect from `from` leads to. Only http and https targets, and never from
// https down to http.
QUrl redirect_target(const QUrl &from, const QByteArray &location);
// Fails when the answer's Content-Type is not one of request.accepted_types.
void check_content_type(const HttpRequest &request, const QByteArray &content_type, const QUrl &url);
// Fails when `received` bytes of body exceed request.max_body_bytes.
void check_body_size(const HttpRequest &request, qint64 received, const QUrl &url);
// The failures of waiting: nothing received for the transfer time-out, or no complete answer
// before the overall deadline.
HttpError timeout_error(int timeout_ms, const QUrl &url);
HttpError deadline_error(int deadline_ms, const QUrl &url);
// Statuses 400-599 are failures.
std::optional<HttpError> status_error(int status, const QString &reason, const QUrl &url);

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(const ServiceConfig &config, QObject *parent = nullptr);
    ~HttpClient() override;

    // Follows redirects (301/302/303 after a POST become a GET without body; see
    // redirect_target), fails with HttpError on transport failures, time-outs, TLS errors,
    // too many redirects, statuses 400-599, a body over its limit, a Content-Type the request
    // does not accept, and when the whole exchange, redirects included, takes longer than
    // config().request_deadline_ms. `session` may be null: no cookie is sent or kept.
    HttpResponse fetch(const HttpRequest &request, HttpSession *session);

    // Opens a TLS connection to the host ahead of time (no request is sent). Nothing is left
    // behind once the connection is open (or has failed).
    void warm_up(const QUrl &url);

    QNetworkAccessManager *manager() const { return manager_; }
    // The TLS configuration every request of this client uses (system CAs plus extra_ca).
    const QSslConfiguration &ssl_configuration() const;
    const ServiceConfig &config() const { return config_; }

private:
    QNetworkRequest network_request(const HttpRequest &request, const QUrl &url) const;

    ServiceConfig config_;
    mutable std::optional<QSslConfiguration> ssl_config_;  // the same for every request and warm-up
    QNetworkAccessManager *manager_;
};

}  // namespace velmora::services
