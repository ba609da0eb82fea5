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
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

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

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(const ServiceConfig &config, QObject *parent = nullptr);
    ~HttpClient() override;

    // Follows redirects (301/302/303 after a POST become a GET without body; only http and
    // https targets), fails with HttpError on transport failures, time-outs, TLS errors,
    // too many redirects and statuses 400-599. `session` may be null: no cookie is sent
    // or kept.
    HttpResponse fetch(const HttpRequest &request, HttpSession *session);

    // Opens a TLS connection to the host ahead of time (no request is sent).
    void warm_up(const QUrl &url);

    QNetworkAccessManager *manager() const { return manager_; }
    // The TLS configuration every request of this client uses (system CAs plus extra_ca).
    const QSslConfiguration &ssl_configuration() const;
    const ServiceConfig &config() const { return config_; }

private:
    ServiceConfig config_;
    mutable std::optional<QSslConfiguration> ssl_config_;  // the same for every request and warm-up
    QNetworkAccessManager *manager_;
};

}  // namespace velmora::services
