/*
 * Sends one action to AnkiConnect as a JSON POST and turns whatever comes back into either a JSON
 * value or an AnkiError. AnkiConnect::call checks the address, builds the body with request_body
 * and starts an HTTP job that the returned AnkiCall holds. When the job finishes, transport and
 * status failures are sorted first, then read_answer separates result from error and error_kind
 * classifies the add-on's text. AnkiCall::finish stores the outcome and emits finished(). The
 * caller owns the call and has to connect to it before returning to the event loop.
 */
#include "anki/anki_connect.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkProxy>

namespace velmora::anki {

AnkiError::Kind error_kind(const QString &error)
{
    // The constants compared with are in lower case and must stay so, or they would never match.
    // An unsupported action is looked for at the start of the text; the other two may stand
    // anywhere in it, so words added around them do no harm.
    const QString folded = error.trimmed().toLower();
    if (folded.startsWith(UNSUPPORTED_ACTION))
        return AnkiError::Kind::UnsupportedAction;
    if (folded.contains(API_KEY_REQUIRED))
        return AnkiError::Kind::ApiKeyRequired;
    if (folded.contains(DUPLICATE_NOTE))
        return AnkiError::Kind::Duplicate;
    return AnkiError::Kind::Other;
}

bool is_loopback_http(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so a plain comparison will do; https is refused as
    // well.
    if (url.scheme() != u"http" || !url.userInfo().isEmpty())
        return false;
    QHostAddress address;
    // setAddress parses a literal IP address and looks nothing up, so even "localhost" is refused.
    return address.setAddress(url.host()) && address.isLoopback();
}

QByteArray request_body(const QString &action, const QJsonObject &params)
{
    const QJsonObject request{{QStringLiteral("action"), action},
                              {QStringLiteral("version"), ANKI_CONNECT_VERSION},
                              {QStringLiteral("params"), params}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

std::variant<QJsonValue, AnkiError> read_answer(const QByteArray &body)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse_error);
    // For a body that is no object this is an empty one, so it can be taken before the checks.
    const QJsonObject answer = document.object();
    // Both keys have to be present, though either may be null: {"result": null, "error": null} is
    // a success whose result is null.
    if (parse_error.error != QJsonParseError::NoError || !document.isObject() || !answer.contains(u"result")
        || !answer.contains(u"error"))
        return AnkiError{
            AnkiError::Kind::Other,
            QStringLiteral("the answer is not one of AnkiConnect's (no JSON object with \"result\" and \"error\")")};
    const QJsonValue error = answer.value(u"error");
    if (error.isNull())
        return answer.value(u"result");
    // A JSON document has an array or object at its top, so an error of another type is wrapped in
    // an array to be shown: 5 becomes "[5]".
    const QString text = error.isString()
        ? error.toString()
        : QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact));
    return AnkiError{error_kind(text), text};
}

void AnkiCall::finish(AnkiResult result)
{
    // Stored before the signal, because receivers read result() from within it.
    result_ = std::move(result);
    emit finished();
}

namespace {

services::ServiceConfig loopback_config(const services::ServiceConfig &config)
{
    // A copy, so the settings of the program's other connections keep their proxy and CAs.
    services::ServiceConfig own = config;
    // A proxy would be a peer off this computer; the loopback is reached directly.
    own.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    own.extra_ca.clear();
    return own;
}

}  // namespace

AnkiConnect::AnkiConnect(const QUrl &address, const services::ServiceConfig &config, QObject *parent)
    : QObject(parent), address_(address), config_(loopback_config(config)), timeout_ms_(config.declension_timeout_ms)
{ }

AnkiConnect::~AnkiConnect() = default;

AnkiCallPtr AnkiConnect::call(const QString &action, const QJsonObject &params)
{
    // Owned by the caller alone; it must not outlive this client, whose HTTP client it uses.
    AnkiCallPtr call(new AnkiCall(action, nullptr));
    // The owning pointer moves to the caller, so the lambdas use this plain one. The call is also
    // their context object: if it is destroyed first, they do not run.
    AnkiCall *c = call.get();
    if (!is_loopback_http(address_)) {
        const QString why =
            QStringLiteral(
                "refused to send to %1: AnkiConnect is only reached over http on this computer's loopback address")
                .arg(address_.toDisplayString());
        // Queued, since the caller has no call to connect to until this function returns; a signal
        // emitted now would be lost.
        QMetaObject::invokeMethod(
            c,
            [c, why] {
                c->finish(AnkiError{AnkiError::Kind::Other, why});
            },
            Qt::QueuedConnection);
        return call;
    }
    services::HttpRequest request;
    request.url = address_;
    request.method = "POST";
    request.content_type = "application/json";
    request.body = request_body(action, params);
    request.timeout_ms = timeout_ms_;
    request.max_redirects = 0;  // a redirect would lead away from the loopback
    request.max_body_bytes = MAX_ANSWER_BYTES;
    if (!http_)
        http_ = std::make_unique<services::HttpClient>(config_);
    c->job_ = http_->start(request);
    connect(c->job_.get(), &services::HttpJob::finished, c, [c] {
        const services::HttpJob &job = *c->job_;
        // A transport failure is read as Anki not running, which the window can explain to the
        // learner; the remaining kinds become Other with their description.
        if (const std::optional<services::HttpError> &error = job.error()) {
            using HttpKind = services::HttpError::Kind;
            if (error->kind() == HttpKind::Transport)
                return c->finish(AnkiError{AnkiError::Kind::NotRunning, error->description()});
            if (error->kind() == HttpKind::Redirects)
                return c->finish(
                    AnkiError{AnkiError::Kind::Other,
                              QStringLiteral("AnkiConnect's address answered with a redirect, which is not followed: ")
                                  + error->description()});
            return c->finish(AnkiError{AnkiError::Kind::Other, error->description()});
        }
        const services::HttpResponse &response = job.response();
        // Tested before the body is parsed, so an error page is reported by its status and not as
        // malformed JSON.
        if (response.status < 200 || response.status > 299)
            return c->finish(AnkiError{AnkiError::Kind::Other,
                                       QStringLiteral("AnkiConnect answered HTTP %1 (%2)")
                                           .arg(response.status)
                                           .arg(response.final_url.toDisplayString())});
        std::variant<QJsonValue, AnkiError> answer = read_answer(response.body);
        // The kind stays as read_answer set it; the description gains the action, as in
        // "AnkiConnect (addNote): ...".
        if (AnkiError *failed = std::get_if<AnkiError>(&answer))
            failed->description = QStringLiteral("AnkiConnect (%1): %2").arg(c->action(), failed->description);
        c->finish(std::move(answer));
    });
    return call;
}

}  // namespace velmora::anki
