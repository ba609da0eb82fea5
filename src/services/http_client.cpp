#include "services/http_client.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

namespace velmora::services {

// ---- cookies -------------------------------------------------------------------------------

QList<QNetworkCookie> HttpSession::cookies_for(const QUrl &url) const { return jar_.cookiesForUrl(url); }

void HttpSession::store(const QList<QNetworkCookie> &cookies, const QUrl &from)
{
    // The jar refuses cookies for another site or for a public suffix, and a cookie whose
    // expiry has passed deletes the one it names.
    jar_.setCookiesFromUrl(cookies, from);
}

void HttpSession::apply_cookies(QNetworkRequest &request, const QUrl &url) const
{
    const QList<QNetworkCookie> cookies = cookies_for(url);
    if (!cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
}

void HttpSession::keep_cookies(const QNetworkReply &reply, const QUrl &url)
{
    store(reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>(), url);
}

// ---- the steps of a request ----------------------------------------------------------------

static bool is_web_scheme(const QUrl &url) { return url.scheme() == u"http" || url.scheme() == u"https"; }

static QString seconds_text(int ms) { return QString::number(ms / 1000.0, 'g', 6) + QStringLiteral(" s"); }

static QString size_text(qint64 bytes)
{
    constexpr qint64 mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

std::variant<QUrl, HttpError> redirect_target(const QUrl &from, const QByteArray &location)
{
    const QUrl target = from.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || !is_web_scheme(target) || target.host().isEmpty())
        return HttpError(HttpError::Kind::Redirects,
                         QStringLiteral("redirect to an unsupported URL: %1 (from %2)")
                             .arg(QString::fromUtf8(location), from.toDisplayString()));
    if (from.scheme() == u"https" && target.scheme() != u"https")
        return HttpError(HttpError::Kind::Redirects,
                         QStringLiteral("refused a redirect from https to unencrypted http: %1 (from %2)")
                             .arg(target.toDisplayString(), from.toDisplayString()));
    return target;
}

// "Audio/MPEG; charset=x" -> "audio/mpeg"
static QByteArray media_type(const QByteArray &content_type)
{
    const qsizetype semicolon = content_type.indexOf(';');
    return (semicolon < 0 ? content_type : content_type.left(semicolon)).trimmed().toLower();
}

static bool type_matches(const QByteArray &type, const QByteArray &pattern)
{
    if (pattern.endsWith("/*"))
        return type.startsWith(pattern.chopped(1)) && type.size() > pattern.size() - 1;
    return type == pattern;
}

std::optional<HttpError> check_content_type(const HttpRequest &request, const QByteArray &content_type, const QUrl &url)
{
    if (request.accepted_types.isEmpty())
        return std::nullopt;
    const QByteArray type = media_type(content_type);
    for (const QByteArray &pattern : request.accepted_types)
        if (type_matches(type, pattern.toLower()))
            return std::nullopt;
    return HttpError(HttpError::Kind::Content,
                     QStringLiteral("unexpected content type \"%1\", expected %2 (%3)")
                         .arg(QString::fromLatin1(content_type),
                              QString::fromLatin1(request.accepted_types.join(" or ")), url.toDisplayString()));
}

// What the network thread may hold of an answer that we have not taken yet.
constexpr qint64 read_ahead_bytes = 1024 * 1024;

std::optional<HttpError> check_body_size(const HttpRequest &request, qint64 received, const QUrl &url)
{
    if (received > request.max_body_bytes)
        return HttpError(HttpError::Kind::TooLarge,
                         QStringLiteral("the answer is larger than %1 (%2)")
                             .arg(size_text(request.max_body_bytes), url.toDisplayString()));
    return std::nullopt;
}

HttpError connection_timeout_error(int timeout_ms, const QUrl &url)
{
    return HttpError(
        HttpError::Kind::Timeout,
        QStringLiteral("timed out: no connection within %1 (%2)").arg(seconds_text(timeout_ms), url.toDisplayString()));
}

HttpError head_timeout_error(int timeout_ms, const QUrl &url)
{
    return HttpError(HttpError::Kind::Timeout,
                     QStringLiteral("timed out: the status and headers did not arrive within %1 (%2)")
                         .arg(seconds_text(timeout_ms), url.toDisplayString()));
}

HttpError body_timeout_error(int timeout_ms, const QUrl &url)
{
    return HttpError(HttpError::Kind::Timeout,
                     QStringLiteral("timed out: nothing more of the answer received for %1 (%2)")
                         .arg(seconds_text(timeout_ms), url.toDisplayString()));
}

HttpError deadline_error(int deadline_ms, const QUrl &url)
{
    return HttpError(HttpError::Kind::Timeout,
                     QStringLiteral("timed out: no complete answer within %1 (%2)")
                         .arg(seconds_text(deadline_ms), url.toDisplayString()));
}

HttpError decompression_error(const QByteArray &content_encoding, const QString &reason, const QUrl &url)
{
    // Qt 6.4 names no reason, neither for bytes that are not what the encoding says nor when
    // its guard against compression bombs stops the transfer (past 10 MiB unpacked, at 40
    // times the compressed size for deflate and gzip), and nothing else tells the two apart.
    const QString why = reason.isEmpty()
        ? QStringLiteral("its bytes are not valid %1 data, or they unpack to far more than their own size, "
                         "as a compression bomb does")
              .arg(QString::fromLatin1(content_encoding))
        : reason;
    return HttpError(HttpError::Kind::Content,
                     QStringLiteral("the answer (Content-Encoding: %1) could not be decompressed: %2 (%3)")
                         .arg(QString::fromLatin1(content_encoding), why, url.toDisplayString()));
}

std::optional<HttpError> status_error(int status, const QString &reason, const QUrl &url)
{
    if (status < 400 || status > 599)
        return std::nullopt;
    return HttpError(HttpError::Kind::Status,
                     QStringLiteral("HTTP %1%2 (%3)")
                         .arg(status)
                         .arg(reason.isEmpty() ? QString() : u' ' + reason)
                         .arg(url.toDisplayString()),
                     status);
}

std::optional<HttpError> check_answer_head(const HttpRequest &request, int status, const QString &reason,
                                           const QByteArray &content_type, const QUrl &url)
{
    if (std::optional<HttpError> error = status_error(status, reason, url))
        return error;
    if (request.accepted_types.isEmpty())
        return std::nullopt;
    if (status < 200 || status > 299)
        return HttpError(HttpError::Kind::Content,
                         QStringLiteral("HTTP %1%2 is not a successful answer, expected 2xx (%3)")
                             .arg(status)
                             .arg(reason.isEmpty() ? QString() : u' ' + reason)
                             .arg(url.toDisplayString()),
                         status);
    return check_content_type(request, content_type, url);
}

static bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// " Found" for a reply with the reason phrase "Found", "" without one.
static QString reason_suffix(const QNetworkReply &reply)
{
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return reason.isEmpty() ? QString() : u' ' + reason;
}

namespace {

// Marks the replies that Qt makes for warm-ups.
const char *const warm_up_property = "velmora_warm_up";
// When a reply started to open its connection (steady clock, ms), and whether its request
// has gone out (for a warm-up: its reply finishing says the connection is open).
const char *const opening_since_property = "velmora_opening_since";
const char *const sent_property = "velmora_sent";

qint64 steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// One request and its answer: takes the body in as it arrives, never more than the request
// allows, and stops at the first failure of its own (an error status or a refused answer as
// soon as the head is in, too large, past the deadline, the sink failing) by aborting the
// reply. `done` is called once, when the reply has finished.
class Exchange {
public:
    // How far the exchange got, for saying what a time-out waited for.
    enum class Stage { Connecting, Sent, HeadIn };

    Exchange(QNetworkReply *reply, const HttpRequest &request, const QUrl &url, int deadline_ms,
             QDeadlineTimer deadline, std::function<void()> done)
        : reply_(reply), request_(request), url_(url), done_(std::move(done))
    {
        // Qt's network thread reads ahead into the reply without bound; when this thread is
        // busy, hundreds of MiB of a body over its limit would arrive before take_data sees
        // them. A bounded buffer makes the socket wait for us.
        reply->setReadBufferSize(read_ahead_bytes);
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [this, reply] {
            reply->setProperty(sent_property, true);
            if (stage_ == Stage::Connecting)
                stage_ = Stage::Sent;
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { step(&Exchange::check_head); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { step(&Exchange::take_data); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { done_(); });
        deadline_timer_.setSingleShot(true);
        deadline_timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % late
        QObject::connect(&deadline_timer_, &QTimer::timeout, reply,
                         [this, deadline_ms] { fail(deadline_error(deadline_ms, url_)); });
        deadline_timer_.start(std::chrono::milliseconds(deadline.remainingTime()));
        done_later_.setSingleShot(true);
        done_later_.setInterval(0);
        QObject::connect(&done_later_, &QTimer::timeout, [this] { done_(); });
    }
    ~Exchange()
    {
        // The reply is its manager's child: it is gone when the manager went first.
        QNetworkReply *reply = reply_.data();
        if (!reply)
            return;
        QObject::disconnect(reply, nullptr, reply, nullptr);  // our handlers only
        if (reply->isFinished()) {
            reply->deleteLater();
            return;
        }
        if (!qt_reports_error()) {
            reply->abort();
            reply->deleteLater();
            return;
        }
        // See fail(): deleting the reply at once ends its transfer without a second error.
        delete reply;
    }
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    QNetworkReply &reply() const { return *reply_; }
    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    Stage stage() const { return stage_; }
    // A redirect that the job follows: its type and body do not count.
    bool is_hop() const { return is_redirect(status()) && !reply_->rawHeader("Location").isEmpty(); }

    // After `done`: the failure of our own, if any; without one the rest of the body is
    // taken in, which may fail too.
    std::optional<HttpError> finish()
    {
        deadline_timer_.stop();
        if (!failure_) {
            step(&Exchange::check_head);
            step(&Exchange::take_data);
        }
        return failure_;
    }
    QByteArray take_body() { return std::move(body_); }
    qint64 received() const { return received_; }

private:
    // Runs one check, unless the exchange has failed already; a failure ends the exchange.
    void step(std::optional<HttpError> (Exchange::*check)())
    {
        if (failure_)
            return;
        if (const std::optional<HttpError> error = (this->*check)())
            fail(*error);
    }

    void fail(const HttpError &error)
    {
        if (failure_)
            return;
        failure_ = error;
        if (!qt_reports_error()) {
            reply_->abort();  // finishes the reply, so `done` follows
            return;
        }
        // For a status 400-599 Qt's network thread reports an error of its own, already on
        // its way with the head, and goes on downloading the body. Aborting now would report
        // a second error (Qt warns "this method must only be called once"); so the reply is
        // deleted instead, when the exchange is let go, which ends the transfer too.
        QObject::disconnect(reply_.data(), nullptr, reply_.data(), nullptr);
        done_later_.start();
    }

    bool qt_reports_error() const
    {
        const int code = status();
        return code >= 400 && code <= 599;
    }

    // As soon as the status is known: an answer that will fail is aborted before its body
    // is read, so an endless error page costs nothing.
    std::optional<HttpError> check_head()
    {
        const int code = status();
        if (code <= 0)
            return std::nullopt;  // no head yet
        stage_ = Stage::HeadIn;
        if (head_checked_)
            return std::nullopt;
        head_checked_ = true;
        // Qt 6.4 keeps none of the headers of a head it cannot read (more than 100 lines, or a
        // malformed one), only the status; it would then wait for a body without a length.
        if (reply_->rawHeaderList().isEmpty() && code != 204 && code != 304)
            return HttpError(
                HttpError::Kind::Content,
                QStringLiteral("the answer's headers could not be read: more than 100 lines, or a malformed one (%1)")
                    .arg(url_.toDisplayString()));
        if (is_hop())
            return std::nullopt;
        // Without a Location its body would pass for the page asked for (an ASP.NET
        // "Object moved" page has no table), telling the learner the word has none.
        if (is_redirect(code))
            return HttpError(HttpError::Kind::Redirects,
                             QStringLiteral("HTTP %1%2 is a redirect without a Location (%3)")
                                 .arg(code)
                                 .arg(reason_suffix(*reply_))
                                 .arg(url_.toDisplayString()),
                             code);
        return check_answer_head(request_, code,
                                 reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                                 reply_->rawHeader("Content-Type"), url_);
    }

    // Qt hands over the body decompressed, so this counts what the program would hold. Only
    // the final answer's body is kept; a redirect's is dropped unread.
    std::optional<HttpError> take_data()
    {
        if (!reply_->isOpen())
            return std::nullopt;
        if (std::optional<HttpError> error = check_head())
            return error;
        const qint64 available = reply_->bytesAvailable();
        if (is_hop()) {
            received_ += available;
            if (std::optional<HttpError> error = check_body_size(request_, received_, url_))
                return error;
            reply_->skip(available);
            return std::nullopt;
        }
        // A sink keeps what fits within the limit, also when the answer then fails by it.
        const qint64 room = std::max<qint64>(request_.max_body_bytes - received_, 0);
        const QByteArray data = reply_->read(std::min(available, room));
        received_ += available;
        if (request_.body_sink) {
            if (request_.body_sink->write(data) != data.size())
                return HttpError(HttpError::Kind::Sink,
                                 QStringLiteral("cannot keep the answer: %1 (%2)")
                                     .arg(request_.body_sink->errorString(), url_.toDisplayString()));
        } else {
            body_ += data;
        }
        return check_body_size(request_, received_, url_);
    }

    // Held by QPointer: the manager deletes its replies when it goes, and a job may outlive
    // the client (its owner is deleted later than the client's owner).
    QPointer<QNetworkReply> reply_;
    const HttpRequest &request_;
    QUrl url_;
    std::function<void()> done_;
    QTimer deadline_timer_;
    QTimer done_later_;  // `done` for a reply that is not aborted (see fail())
    QByteArray body_;
    qint64 received_ = 0;
    Stage stage_ = Stage::Connecting;
    bool head_checked_ = false;
    std::optional<HttpError> failure_;
};

// ---- requests ------------------------------------------------------------------------------

HttpClient::HttpClient(const ServiceConfig &config, QObject *parent)
    : QObject(parent), config_(config), manager_(make_manager())
{ }

QNetworkAccessManager *HttpClient::make_manager()
{
    auto *manager = new QNetworkAccessManager(this);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (config_.proxy.type() != QNetworkProxy::DefaultProxy)
        manager->setProxy(config_.proxy);
    return manager;
}

// A connection whose TLS handshake stalls stays in Qt's pool for good, and every later
// request to that host waits behind it until it times out (checked with Qt 6.4: aborting the
// warm-up's reply, or the request's, leaves the connection). clearConnectionCache() would
// drop it, but also breaks the other host's requests under way. So the manager is replaced:
// requests not yet sent go again on the new one, the old one lives on for the requests it
// still carries and is deleted (with its connections) after the last of them.
void HttpClient::drop_connections()
{
    QNetworkAccessManager *old = manager_;
    manager_ = make_manager();
    emit connections_dropped();

    const auto delete_when_idle = [old] {
        if (old->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty())
            old->deleteLater();
    };
    for (QNetworkReply *reply : old->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        connect(reply, &QObject::destroyed, old,
                [old, delete_when_idle] { QMetaObject::invokeMethod(old, delete_when_idle, Qt::QueuedConnection); });
        if (reply->property(warm_up_property).toBool())
            reply->abort();  // finishing deletes it
    }
    delete_when_idle();
}

bool HttpClient::has_stalled_opening() const
{
    const qint64 now = steady_ms();
    for (const QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (reply->isFinished() || reply->property(sent_property).toBool())
            continue;
        const QVariant since = reply->property(opening_since_property);
        if (since.isValid() && now - since.toLongLong() > STALLED_OPENING_MS)
            return true;
    }
    return false;
}

void HttpClient::drop_stalled_connections()
{
    if (has_stalled_opening())
        drop_connections();
}

HttpClient::~HttpClient()
{
    // The jobs let go of their replies before the managers, whose children the replies are,
    // delete them: a job owned by an object deleted after the client then finds nothing to
    // abort. No job reports anything after this.
    emit closing();
}

// The system's root certificates, read once per process: Qt parses the whole store on each
// call (about 300 certificates), which costs a tenth of a second or more.
static const QList<QSslCertificate> &system_ca_certificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

void HttpClient::prepare_tls() const { ssl_configuration(); }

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

QNetworkRequest HttpClient::network_request(const HttpRequest &request, const QUrl &url) const
{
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
    return req;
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

void HttpClient::let_finish(HttpJobPtr job)
{
    if (!job || job->is_finished())
        return;  // nothing on its way: it goes with `job`
    HttpJob *unseen = job.release();
    disconnect(unseen, &HttpJob::finished, nullptr, nullptr);
    connect(unseen, &HttpJob::finished, unseen, &QObject::deleteLater);
    // At the latest as the client goes, while its manager and the job's reply are still there.
    connect(this, &QObject::destroyed, unseen, [unseen] { delete unseen; });
}

HttpJobPtr HttpClient::failed_job(HttpError error)
{
    HttpJobPtr job(new HttpJob(*this, HttpRequest{}, nullptr));
    job->finish_with(std::move(error));
    return job;
}

HttpJob::HttpJob(HttpClient &client, const HttpRequest &request, std::shared_ptr<HttpSession> session)
    : client_(client),
      request_(request),
      session_(std::move(session)),
      url_(request.url),
      deadline_(client.config().request_deadline_ms)
{
    connect(&client_, &HttpClient::connections_dropped, this, &HttpJob::on_connections_dropped);
    connect(&client_, &HttpClient::closing, this, &HttpJob::abort);
}

void HttpJob::on_connections_dropped()
{
    // Nothing of this hop has gone out yet, so it can go again, on a new connection, without
    // a request sent twice. The deadline runs on.
    if (finished_ || !exchange_ || exchange_->stage() != Exchange::Stage::Connecting)
        return;
    exchange_.reset();
    send();
}

HttpJob::~HttpJob() { abort(); }

void HttpJob::abort()
{
    finished_ = true;   // nothing more is reported
    exchange_.reset();  // aborts the reply
}

void HttpJob::finish_with(HttpError error)
{
    exchange_.reset();
    error_ = std::move(error);
    // Reported from the event loop, never from within start(): the caller connects first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (finished_)
                return;
            finished_ = true;
            emit finished();
        },
        Qt::QueuedConnection);
}

void HttpJob::send()
{
    if (!is_web_scheme(url_) || url_.host().isEmpty())
        return finish_with(HttpError(HttpError::Kind::UnsupportedUrl,
                                     QStringLiteral("unsupported URL: %1").arg(url_.toDisplayString())));
    const int deadline_ms = client_.config().request_deadline_ms;
    if (deadline_.hasExpired())
        return finish_with(deadline_error(deadline_ms, url_));

    // Behind a connection that has not opened for seconds, this request would wait for that
    // connection's time-out (the server may well be back by now): start afresh instead.
    client_.drop_stalled_connections();
    QNetworkRequest req = client_.network_request(request_, url_);
    if (session_)
        session_->apply_cookies(req, url_);
    QNetworkReply *sent = nullptr;
    if (request_.method == "POST") {
        if (!request_.content_type.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, request_.content_type);
        sent = client_.manager_->post(req, request_.body);
    } else {
        sent = client_.manager_->get(req);
    }
    sent->setProperty(opening_since_property, steady_ms());
    // The exchange is let go on the next turn of the event loop, not inside its own signal.
    exchange_ = std::make_unique<Exchange>(sent, request_, url_, deadline_ms, deadline_, [this] {
        QMetaObject::invokeMethod(this, &HttpJob::on_hop_finished, Qt::QueuedConnection);
    });
}

void HttpJob::on_hop_finished()
{
    if (finished_ || !exchange_)
        return;
    std::optional<HttpError> error = finish_hop();
    if (!error)
        return;  // answered, or on its way to the redirect's target
    // A connection that was never open in time may be a stalled handshake that Qt would
    // keep: the next request must not wait behind it.
    const bool never_connected = exchange_ && exchange_->stage() == Exchange::Stage::Connecting
        && error->kind() == HttpError::Kind::Timeout;
    finish_with(std::move(*error));
    if (never_connected)
        client_.drop_connections();
}

std::optional<HttpError> HttpJob::finish_hop()
{
    Exchange &exchange = *exchange_;
    const QNetworkReply &reply = exchange.reply();
    const QUrl url = url_;
    const int status = exchange.status();
    if (session_ && status > 0)
        session_->keep_cookies(reply, url);  // from every answer, redirects and error pages included

    // Our own failures first: status and type, size, deadline, sink.
    if (std::optional<HttpError> failure = exchange.finish())
        return failure;
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nothing else cancels a request we did not abort: Qt's transfer time-out, which
        // counts from the start until the head is in, then from each piece of the body.
        switch (exchange.stage()) {
        case Exchange::Stage::Connecting:
            return connection_timeout_error(request_.timeout_ms, url);
        case Exchange::Stage::Sent:
            return head_timeout_error(request_.timeout_ms, url);
        case Exchange::Stage::HeadIn:
            return body_timeout_error(request_.timeout_ms, url);
        }
    }
    if (const QByteArray encoding = reply.rawHeader("Content-Encoding"); error == QNetworkReply::UnknownContentError
        && !encoding.isEmpty() && exchange.stage() == Exchange::Stage::HeadIn) {
        // Qt's text is "Decompression failed: " and its reason, which Qt 6.4 leaves empty.
        QString reason = reply.errorString();
        if (const qsizetype colon = reason.indexOf(u':'); colon >= 0)
            reason = reason.mid(colon + 1).trimmed();
        return decompression_error(encoding, reason, url);
    }
    if (error != QNetworkReply::NoError)
        return HttpError(HttpError::Kind::Transport,
                         QStringLiteral("%1 (%2)").arg(reply.errorString(), url.toDisplayString()));

    const QByteArray location = reply.rawHeader("Location");
    if (is_redirect(status) && !location.isEmpty()) {
        if (redirects_ >= request_.max_redirects)
            return HttpError(HttpError::Kind::Redirects,
                             QStringLiteral("too many redirects (more than %1) from %2")
                                 .arg(request_.max_redirects)
                                 .arg(request_.url.toDisplayString()));
        std::variant<QUrl, HttpError> target = redirect_target(url, location);
        if (HttpError *refused = std::get_if<HttpError>(&target))
            return std::move(*refused);
        if (request_.method == "POST" && (status == 301 || status == 302 || status == 303)) {
            request_.method = "GET";
            request_.body.clear();
            request_.content_type.clear();
        }
        ++redirects_;
        url_ = std::get<QUrl>(std::move(target));
        send();  // the next hop replaces this one
        return std::nullopt;
    }

    // Neither a page nor a recording is ever empty. An empty body is what Qt 6.4 makes of
    // a chunked answer whose first chunk size is not a hexadecimal number ("zz", "-10"): it
    // takes it for the last chunk and reports no error.
    if (exchange.received() == 0 && status != 204 && status != 205)
        return HttpError(HttpError::Kind::Content,
                         QStringLiteral("the answer has no body: HTTP %1%2, %3 (%4)")
                             .arg(status)
                             .arg(reason_suffix(reply))
                             .arg(reply.hasRawHeader("Transfer-Encoding")
                                      ? QStringLiteral("a broken chunked transfer or nothing sent")
                                      : QStringLiteral("nothing sent"))
                             .arg(url.toDisplayString()));
    response_.final_url = url;
    response_.status = status;
    response_.content_type = reply.rawHeader("Content-Type");
    response_.body_bytes = exchange.received();
    response_.body = exchange.take_body();
    exchange_.reset();
    finished_ = true;
    emit finished();
    return std::nullopt;
}

void HttpClient::warm_up(const QUrl &url, int timeout_ms)
{
    // Qt opens the connection through a reply of its own that it never deletes: take it
    // and delete it once the connection is open or has failed.
    drop_stalled_connections();
    QNetworkAccessManager *manager = manager_;
    const QList<QNetworkReply *> before = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (url.scheme() == u"https")
        manager->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)), ssl_configuration());
    else if (url.scheme() == u"http")
        manager->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (before.contains(reply))
            continue;
        reply->setProperty(warm_up_property, true);
        reply->setProperty(opening_since_property, steady_ms());
        if (reply->isFinished()) {
            reply->deleteLater();
            continue;
        }
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        // Qt gives a warm-up no time-out of its own.
        QTimer::singleShot(timeout_ms, reply, [this, manager] {
            if (manager == manager_)
                drop_connections();
        });
    }
}

}  // namespace velmora::services
