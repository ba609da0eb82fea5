#include "services/http_client.h"

#include <QDateTime>
#include <QEventLoop>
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

// The system's root certificates, read once per process: Qt parses the whole store on each
// call (about 300 certificates), which costs a tenth of a second or more.
static const QList<QSslCertificate> &system_ca_certificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

const QSslConfiguration &HttpClient::ssl_configuration() const
{
    // Made at first use: loading the TLS library and the system's CAs is a fifth of the
    // program's start-up, and the window's first frame does not need it.
    if (!ssl_config_) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The default configuration loads the system's root certificates on demand. Any
        // change to its CA list switches that off (even adding an empty list), so extra CAs
        // come with the system's roots read in full, and without extras the list stays as is.
        if (!config_.extra_ca.isEmpty())
            ssl.setCaCertificates(system_ca_certificates() + config_.extra_ca);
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

namespace {
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;
}  // namespace

HttpResponse HttpClient::fetch(const HttpRequest &request, HttpSession *session)
{
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    QByteArray content_type = request.content_type;

    for (int redirects = 0;; ++redirects) {
        if (!is_web_scheme(url) || url.host().isEmpty())
            throw HttpError(QStringLiteral("unsupported URL: %1").arg(url.toDisplayString()));

        QNetworkRequest req(url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        req.setSslConfiguration(ssl_configuration());
        req.setTransferTimeout(request.timeout_ms);
        for (const auto &[name, value] : request.headers)
            req.setRawHeader(name, value);
        if (session) {
            QByteArray cookie_header;
            for (const QNetworkCookie &cookie : session->cookies_for(url)) {
                if (!cookie_header.isEmpty())
                    cookie_header += "; ";
                cookie_header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
            }
            if (!cookie_header.isEmpty())
                req.setRawHeader("Cookie", cookie_header);
        }

        ReplyPtr reply;
        if (method == "POST") {
            if (!content_type.isEmpty())
                req.setHeader(QNetworkRequest::ContentTypeHeader, content_type);
            reply.reset(manager_->post(req, body));
        } else {
            reply.reset(manager_->get(req));
        }
        if (!reply->isFinished()) {
            QEventLoop loop;
            connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (session && status > 0) {
            // Cookies count from every answer, redirects and error pages included.
            session->store(reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>(),
                           url);
        }

        if (status >= 400 && status <= 599) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            throw HttpError(QStringLiteral("HTTP %1%2 (%3)")
                                .arg(status)
                                .arg(reason.isEmpty() ? QString() : u' ' + reason)
                                .arg(url.toDisplayString()));
        }
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            // Nothing but the transfer time-out cancels a request of ours.
            throw HttpError(QStringLiteral("timed out: nothing received for %1 (%2)")
                                .arg(seconds_text(request.timeout_ms), url.toDisplayString()));
        }
        if (error != QNetworkReply::NoError)
            throw HttpError(QStringLiteral("%1 (%2)").arg(reply->errorString(), url.toDisplayString()));

        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        const QByteArray location = reply->rawHeader("Location");
        if (redirect && !location.isEmpty()) {
            if (redirects >= request.max_redirects)
                throw HttpError(QStringLiteral("too many redirects (more than %1) from %2")
                                    .arg(request.max_redirects)
                                    .arg(request.url.toDisplayString()));
            const QUrl target = url.resolved(QUrl::fromEncoded(location));
            if (!target.isValid() || !is_web_scheme(target))
                throw HttpError(QStringLiteral("redirect to an unsupported URL: %1 (from %2)")
                                    .arg(QString::fromUtf8(location), url.toDisplayString()));
            if (method == "POST" && (status == 301 || status == 302 || status == 303)) {
                method = "GET";
                body.clear();
                content_type.clear();
            }
            url = target;
            continue;
        }

        HttpResponse response;
        response.final_url = url;
        response.status = status;
        response.content_type = reply->rawHeader("Content-Type");
        response.body = reply->readAll();
        return response;
    }
}

void HttpClient::warm_up(const QUrl &url)
{
    if (url.scheme() == u"https")
        manager_->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)), ssl_configuration());
    else if (url.scheme() == u"http")
        manager_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

}  // namespace velmora::services
