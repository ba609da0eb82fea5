#pragma once
// The client of AnkiConnect, the Anki add-on that takes requests on a local port: version 6 of
// its protocol, a POST of {"action", "version": 6, "params"} answered by {"result", "error"}.
// Requests go through the program's own HTTP client, with its time-outs and size limits (an
// answer from this computer is still outside input), to a loopback address only, over a
// network access manager of its own that no proxy ever stands in front of, and a redirect
// is never followed.

#include "anki/anki_error.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <variant>

namespace velmora::anki {

inline constexpr int ANKI_CONNECT_VERSION = 6;
// The add-on's answers are small (a list of decks, a note's id); a recording goes the other way.
inline constexpr qint64 MAX_ANSWER_BYTES = 4 * 1024 * 1024;

// The add-on's own error strings that mean something to the program.
inline const QString UNSUPPORTED_ACTION = QStringLiteral("unsupported action");
inline const QString API_KEY_REQUIRED = QStringLiteral("valid api key must be provided");
inline const QString DUPLICATE_NOTE = QStringLiteral("cannot create note because it is a duplicate");

// The kind of an error string of the add-on.
AnkiError::Kind error_kind(const QString &error);

// Whether `url` is one the client may send to: http to an IP address of this computer's
// loopback (127.0.0.0/8, ::1), never a host name that something else could resolve.
bool is_loopback_http(const QUrl &url);

// The body of one request.
QByteArray request_body(const QString &action, const QJsonObject &params);
// What an answer's body says: the result, or the error (its string, or why the body is not an
// answer of the add-on's).
std::variant<QJsonValue, AnkiError> read_answer(const QByteArray &body);

using AnkiResult = std::variant<QJsonValue, AnkiError>;

// One request on its way; reports once, by finished(). Let go of it before the client.
class AnkiCall : public QObject {
    Q_OBJECT
public:
    const QString &action() const { return action_; }
    // After finished().
    const AnkiResult &result() const { return result_; }

signals:
    void finished();

private:
    friend class AnkiConnect;
    AnkiCall(const QString &action, QObject *parent) : QObject(parent), action_(action) { }
    void finish(AnkiResult result);

    QString action_;
    services::HttpJobPtr job_;
    AnkiResult result_ = QJsonValue();
};
using AnkiCallPtr = std::unique_ptr<AnkiCall>;

class AnkiConnect : public QObject {
    Q_OBJECT
public:
    // `config` gives the time-outs; its proxy and CAs are not used.
    AnkiConnect(const QUrl &address, const services::ServiceConfig &config, QObject *parent = nullptr);
    ~AnkiConnect() override;

    const QUrl &address() const { return address_; }

    // Sends one action. Failures (nothing listening, a time-out, an HTTP error, a redirect, an
    // answer that is not the add-on's, the add-on's error string) come as an AnkiError.
    AnkiCallPtr call(const QString &action, const QJsonObject &params = {});

private:
    QUrl address_;
    services::ServiceConfig config_;  // loopback only, no proxy
    // Made at the first call: most runs add no card, and the program starts without it.
    std::unique_ptr<services::HttpClient> http_;
    int timeout_ms_;
};

}  // namespace velmora::anki
