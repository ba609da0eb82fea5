#pragma once
// The program's one HTTP client. Requests are asynchronous: start() gives an HttpJob that
// reports once, by its finished signal, with a response or an error, and that can be
// aborted (deleting it aborts it too). One QNetworkAccessManager serves every request, so
// connections and TLS sessions are reused; cookies are kept per HttpSession, never shared.

#include "services/http_error.h"
#include "services/service_config.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora::services {

// The cookies of one lemma lookup.
class HttpSession {
public:
    QList<QNetworkCookie> cookies_for(const QUrl &url) const;
    void store(const QList<QNetworkCookie> &cookies, const QUrl &from);

private:
    QList<QNetworkCookie> cookies_;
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
};

struct HttpResponse {
    QUrl final_url;
    int status = 0;
    QByteArray content_type;  // the Content-Type header as received
    QByteArray body;
};

class HttpClient;

// One request on its way, redirects included. It reports exactly once through finished(),
// unless it is aborted first; after an abort it reports nothing.
class HttpJob : public QObject {
    Q_OBJECT
public:
    ~HttpJob() override;

    bool is_finished() const { return finished_; }
    // After finished(): either the error or the response.
    const std::optional<HttpError> &error() const { return error_; }
    const HttpResponse &response() const { return response_; }
    // The response, or the error thrown.
    const HttpResponse &result() const;

    // Drops the request; no finished() follows.
    void abort();

signals:
    void finished();

private:
    friend class HttpClient;
    HttpJob(HttpClient &client, const HttpRequest &request, std::shared_ptr<HttpSession> session);
    void send();
    void on_reply_finished();
    void finish_with(HttpError error);

    HttpClient &client_;
    HttpRequest request_;
    std::shared_ptr<HttpSession> session_;
    QUrl url_;  // where the current hop goes
    int redirects_ = 0;
    QNetworkReply *reply_ = nullptr;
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

    // Follows redirects (301/302/303 after a POST become a GET without body; only http and
    // https targets); the job fails with HttpError on transport failures, time-outs, TLS
    // errors, too many redirects and statuses 400-599. `session` may be null: no cookie is
    // sent or kept. The request goes out when the event loop next runs.
    HttpJobPtr start(const HttpRequest &request, std::shared_ptr<HttpSession> session = nullptr);

    // Opens a TLS connection to the host ahead of time (no request is sent).
    void warm_up(const QUrl &url);

    QNetworkAccessManager *manager() const { return manager_; }
    // The TLS configuration every request of this client uses (system CAs plus extra_ca).
    const QSslConfiguration &ssl_configuration() const;
    const ServiceConfig &config() const { return config_; }

private:
    friend class HttpJob;
    ServiceConfig config_;
    mutable std::optional<QSslConfiguration> ssl_config_;  // the same for every request and warm-up
    QNetworkAccessManager *manager_;
};

}  // namespace velmora::services
