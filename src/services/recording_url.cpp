/*
 * Decides by scheme and host alone: https passes unchanged, http is upgraded on the service's own
 * hosts, and everything else becomes an UnsupportedUrl error.
 */
#include "services/recording_url.h"

namespace velmora::services {

namespace {

bool on_service_host(const QUrl &url, const QUrl &service_root)
{
    const QString host = url.host().toLower();
    const QString own = service_root.host().toLower();
    // With an empty root host the suffix below would be a bare ".", which any host written with a
    // trailing dot matches.
    if (own.isEmpty())
        return false;
    // The added dot keeps the match on a label boundary: audio.slovnyk.ua passes, notslovnyk.ua
    // does not.
    return host == own || host.endsWith(QLatin1Char('.') + own);
}

}  // namespace

std::variant<QUrl, HttpError> recording_fetch_url(const QUrl &url, const QUrl &service_root)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return url;
    if (scheme == u"http") {
        if (on_service_host(url, service_root)) {
            QUrl secure = url;
            secure.setScheme(QStringLiteral("https"));
            // An explicit port 80 is the plain-text one; the secure address uses the default.
            if (secure.port() == 80)
                secure.setPort(-1);
            return secure;
        }
        return HttpError(
            HttpError::Kind::UnsupportedUrl,
            QStringLiteral("refused to fetch a recording over unencrypted http: %1").arg(url.toDisplayString()));
    }
    // A relative address has an empty scheme and ends here too, so resolve it before the call.
    return HttpError(HttpError::Kind::UnsupportedUrl, QStringLiteral("unsupported URL: %1").arg(url.toDisplayString()));
}

}  // namespace velmora::services
