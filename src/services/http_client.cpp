#include "services/http_client.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace velmora::services {

// ---- cookies -------------------------------------------------------------------------------

// A cookie's domain as normalised by QNetworkCookie: "host" for a host-only cookie,
// ".example.org" for one that also covers the subdomains.
static bool domain_matches(const QString &domain, const QString &host)
{
    if (domain.startsWith(u'.'))
        return host.compare(QStringView(domain).mid(1), Qt::CaseInsensitive) == 0
            || host.endsWith(domain, Qt::CaseInsensitive);
    return host.compare(domain, Qt::CaseInsensitive) == 0;
}

static bool path_matches(const QString &cookie_path, const QUrl &url)
{
    QString path = url.path();
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (!path.startsWith(cookie_path))
        return false;
    return path.size() == cookie_path.size() || cookie_path.endsWith(u'/')
        || path.at(cookie_path.size()) == u'/';
}

static bool expired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

QList<QNetworkCookie> HttpSession::cookies_for(const QUrl &url) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool https = url.scheme() == u"https";
    QList<QNetworkCookie> result;
    for (const QNetworkCookie &cookie : cookies_) {
        if (expired(cookie, now) || (cookie.isSecure() && !https)
            || !domain_matches(cookie.domain(), url.host()) || !path_matches(cookie.path(), url))
            continue;
        result.append(cookie);
    }
    // More specific paths first, as browsers send them.
    std::stable_sort(result.begin(), result.end(), [](const QNetworkCookie &a, const QNetworkCookie &b) {
        return a.path().size() > b.path().size();
    });
    return result;
}

void HttpSession::store(const QList<QNetworkCookie> &cookies, const QUrl &from)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (QNetworkCookie cookie : cookies) {
        cookie.normalize(from);  // host-only domain and default path when the server gave none
        if (!domain_matches(cookie.domain(), from.host()))
            continue;  // a server may not set cookies for another site
        cookies_.removeIf([&](const QNetworkCookie &kept) { return kept.hasSameIdentifier(cookie); });
        if (!expired(cookie, now))  // an expiry in the past deletes the cookie
            cookies_.append(cookie);
    }
}

// ---- requests ------------------------------------------------------------------------------

HttpClient::HttpClient(const ServiceConfig &config, QObject *parent)
    : QObject(parent),
      config_(config),
      manager_(new QNetworkAccessManager(this))
{
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

const QSslConfiguration &HttpClient::ssl_configuration() const
{
    // Made at first use: loading the TLS library and the system's CAs is a fifth of the
    // program's start-up, and the window's first frame does not need it.
    if (!ssl_config_) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(config_.extra_ca);
        // HTTP/1.1 only: requests and ahead-of-time connections must agree on the protocol,
        // or a warmed-up connection would not be the one that the next request uses.
        ssl.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        ssl_config_ = ssl;
    }
    return *ssl_config_;
}

HttpClient::~HttpClient() = default;

static bool is_web_scheme(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

static QString seconds_text(int ms)
{
    return QString::number(ms / 1000.0, 'g', 6) + QStringLiteral(" s");
}

void HttpJobDeleter::operator()(HttpJob *job) const
{
    job->abort();
    job->deleteLater();
}

HttpJobPtr HttpClient::start(const HttpRequest &request, std::shared_ptr<HttpSession> session)
{
    HttpJobPtr job(new HttpJob(*this, request, std::move(session)));
    job->send();
    return job;
}

HttpJob::HttpJob(HttpClient &client, const HttpRequest &request, std::shared_ptr<HttpSession> session)
    : client_(client), request_(request), session_(std::move(session)), url_(request.url)
{
}

HttpJob::~HttpJob() { abort(); }

const HttpResponse &HttpJob::result() const
{
    if (error_)
        throw *error_;
    return response_;
}

void HttpJob::abort()
{
    finished_ = true;  // nothing more is reported
    if (reply_) {
        QNetworkReply *reply = std::exchange(reply_, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpJob::finish_with(HttpError error)
{
    error_ = std::move(error);
    // Reported from the event loop, never from within start(): the caller connects first.
    QMetaObject::invokeMethod(this, [this] {
        if (finished_)
            return;
        finished_ = true;
        emit finished();
    }, Qt::QueuedConnection);
}

void HttpJob::send()
{
    if (!is_web_scheme(url_) || url_.host().isEmpty()) {
        finish_with(HttpError(HttpError::Kind::UnsupportedUrl,
                              QStringLiteral("unsupported URL: %1").arg(url_.toDisplayString())));
        return;
    }

    QNetworkRequest req(url_);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setSslConfiguration(client_.ssl_configuration());
    req.setTransferTimeout(request_.timeout_ms);
    for (const auto &[name, value] : request_.headers)
        req.setRawHeader(name, value);
    if (session_) {
        QByteArray cookie_header;
        for (const QNetworkCookie &cookie : session_->cookies_for(url_)) {
            if (!cookie_header.isEmpty())
                cookie_header += "; ";
            cookie_header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        if (!cookie_header.isEmpty())
            req.setRawHeader("Cookie", cookie_header);
    }

    if (request_.method == "POST") {
        if (!request_.content_type.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, request_.content_type);
        reply_ = client_.manager_->post(req, request_.body);
    } else {
        reply_ = client_.manager_->get(req);
    }
    connect(reply_, &QNetworkReply::finished, this, &HttpJob::on_reply_finished);
}

void HttpJob::on_reply_finished()
{
    QNetworkReply *reply = std::exchange(reply_, nullptr);
    if (!reply || finished_)
        return;
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> held(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QUrl url = url_;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (session_ && status > 0) {
        // Cookies count from every answer, redirects and error pages included.
        session_->store(reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>(), url);
    }

    if (status >= 400 && status <= 599) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        finish_with(HttpError(HttpError::Kind::Status,
                              QStringLiteral("HTTP %1%2 (%3)")
                                  .arg(status)
                                  .arg(reason.isEmpty() ? QString() : u' ' + reason)
                                  .arg(url.toDisplayString()),
                              status));
        return;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nothing but the transfer time-out cancels a request we did not abort.
        finish_with(HttpError(HttpError::Kind::Timeout,
                              QStringLiteral("timed out: nothing received for %1 (%2)")
                                  .arg(seconds_text(request_.timeout_ms), url.toDisplayString())));
        return;
    }
    if (error != QNetworkReply::NoError) {
        finish_with(HttpError(HttpError::Kind::Transport,
                              QStringLiteral("%1 (%2)").arg(reply->errorString(), url.toDisplayString())));
        return;
    }

    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const QByteArray location = reply->rawHeader("Location");
    if (redirect && !location.isEmpty()) {
        if (redirects_ >= request_.max_redirects) {
            finish_with(HttpError(HttpError::Kind::Redirects,
                                  QStringLiteral("too many redirects (more than %1) from %2")
                                      .arg(request_.max_redirects)
                                      .arg(request_.url.toDisplayString())));
            return;
        }
        const QUrl target = url.resolved(QUrl::fromEncoded(location));
        if (!target.isValid() || !is_web_scheme(target)) {
            finish_with(HttpError(HttpError::Kind::Redirects,
                                  QStringLiteral("redirect to an unsupported URL: %1 (from %2)")
                                      .arg(QString::fromUtf8(location), url.toDisplayString())));
            return;
        }
        if (request_.method == "POST" && (status == 301 || status == 302 || status == 303)) {
            request_.method = "GET";
            request_.body.clear();
            request_.content_type.clear();
        }
        ++redirects_;
        url_ = target;
        send();
        return;
    }

    response_.final_url = url;
    response_.status = status;
    response_.content_type = reply->rawHeader("Content-Type");
    response_.body = reply->readAll();
    finished_ = true;
    emit finished();
}

void HttpClient::warm_up(const QUrl &url)
{
    if (url.scheme() == u"https")
        manager_->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)), ssl_configuration());
    else if (url.scheme() == u"http")
        manager_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

}  // namespace velmora::services
