/*
 * Runs an HTTPS/1.1 server on the loopback address that logs requests and can misbehave on demand.
 * SniServer notes the name a client asks for and lets the TLS handshake go on; a finished
 * handshake becomes a Connection. Incoming bytes are parsed into that connection's queue,
 * process_next() takes one request at a time to the handler, and send_reply() writes the answer
 * whole, slowly, cut short or padded. finish_reply() then closes the connection or moves on to the
 * next request. The work is done in event loop callbacks, so the loop must run while a client
 * waits.
 */
#include "https_server.h"

#include "latency_proxy.h"
#include "test_pki.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace velmora::testing {

namespace {

// These dynamic properties carry the connection's number and the requested name on the socket,
// from the handshake stage to the Connection and its requests.
const char *const connection_id_property = "velmora_connection_id";
const char *const server_name_property = "velmora_server_name";

QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Compares whole comma-separated elements without regard to case: "close" is found in "keep-alive,
// Close" but not in "closed".
bool has_token(const QByteArray &header_value, const QByteArray &token)
{
    for (const QByteArray &part : header_value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Incomplete leaves the buffer untouched, so parsing starts over from its front when more bytes
// arrive. Malformed means the connection cannot be read further.
enum class ParseResult { Incomplete, Complete, Malformed };

// Takes one request off the front of `buffer` when it is all there.
ParseResult parse_request(QByteArray &buffer, LoggedRequest &out)
{
    const qsizetype head_end = buffer.indexOf("\r\n\r\n");
    // The 64 KiB limit applies while the end of the head has not been seen, and stops a head
    // without end from growing the buffer for good.
    if (head_end < 0)
        return buffer.size() > 64 * 1024 ? ParseResult::Malformed : ParseResult::Incomplete;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // takes off.
    const QList<QByteArray> lines = buffer.left(head_end).split('\n');
    const QList<QByteArray> request_line = lines.first().trimmed().split(' ');
    if (request_line.size() != 3 || !request_line[2].startsWith("HTTP/1."))
        return ParseResult::Malformed;

    // A local request is filled first, so neither out nor the buffer changes unless the whole
    // request is there.
    LoggedRequest request;
    request.method = request_line[0];
    request.target = request_line[1];
    // The target "/a?b=1" gives the path "/a" and the query "b=1". Both stay percent-encoded.
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return ParseResult::Malformed;
        request.headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // HTTP/1.0 closes by default. Writing that down as a header lets later code test just the
    // Connection header, whatever the version; it also shows up in the logged request.
    if (request_line[2] == "HTTP/1.0" && !has_token(request.header("Connection"), "keep-alive"))
        request.headers.emplaceBack("Connection", "close");

    qsizetype pos = head_end + 4;
    // Chunked framing is tested first, so a Content-Length sent beside it is ignored.
    if (has_token(request.header("Transfer-Encoding"), "chunked")) {
        QByteArray body;
        for (;;) {
            const qsizetype line_end = buffer.indexOf("\r\n", pos);
            if (line_end < 0)
                return ParseResult::Incomplete;
            // The size line is hexadecimal and may carry an extension after a semicolon: "1A;x=y"
            // is cut to "1A" and means 26 bytes.
            QByteArray size_text = buffer.mid(pos, line_end - pos);
            if (const qsizetype semicolon = size_text.indexOf(';'); semicolon >= 0)
                size_text.truncate(semicolon);
            bool ok = false;
            const qlonglong size = size_text.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return ParseResult::Malformed;
            pos = line_end + 2;
            if (size == 0) {
                // Trailers, up to an empty line.
                for (;;) {
                    // Trailer lines are skipped and not added to the headers. The request is
                    // complete at the empty line, where the line end is found right at pos.
                    const qsizetype trailer_end = buffer.indexOf("\r\n", pos);
                    if (trailer_end < 0)
                        return ParseResult::Incomplete;
                    const bool empty = trailer_end == pos;
                    pos = trailer_end + 2;
                    if (empty)
                        break;
                }
                break;
            }
            // The two extra bytes are the line end after the chunk's data, which must be there
            // before the chunk is taken.
            if (buffer.size() < pos + size + 2)
                return ParseResult::Incomplete;
            if (buffer.mid(pos + size, 2) != "\r\n")
                return ParseResult::Malformed;
            body += buffer.mid(pos, size);
            pos += size + 2;
        }
        request.body = body;
    } else if (const QByteArray length = request.header("Content-Length"); !length.isEmpty()) {
        bool ok = false;
        const qlonglong size = length.toLongLong(&ok);
        if (!ok || size < 0)
            return ParseResult::Malformed;
        if (buffer.size() < pos + size)
            return ParseResult::Incomplete;
        request.body = buffer.mid(pos, size);
        pos += size;
    }
    // What stays in the buffer is the start of the next request, if the client sent several
    // without waiting.
    buffer.remove(0, pos);
    out = request;
    return ParseResult::Complete;
}

}  // namespace

// Holds each new connection back until its ClientHello has arrived, reads the server name
// from it with MSG_PEEK (the bytes stay in the kernel for the TLS library), then hands the
// connection to QSslServer.
class HttpsServer::SniServer : public QSslServer {
public:
    using QSslServer::QSslServer;
    // Stalled descriptors were not handed to a socket object, so nothing else would close them.
    ~SniServer() override
    {
        for (const qintptr descriptor : std::as_const(stalled_))
            ::close(int(descriptor));
    }

    bool stall = false;  // leave new connections' handshakes unanswered
    int stalled_count() const { return int(stalled_.size()); }
    int stalled_open()
    {
        int open = 0;
        for (const qintptr descriptor : std::as_const(stalled_)) {
            // Read past the ClientHello: what follows is the client's close, or nothing yet.
            char buffer[4096];
            ssize_t got = 0;
            // Draining first makes the last result tell the state: 0 means the client has closed,
            // and "would block" means it is still connected. Other errors, such as a reset, count
            // as closed.
            while ((got = ::recv(int(descriptor), buffer, sizeof buffer, MSG_DONTWAIT)) > 0) { }
            open += got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return open;
    }

    // The server name of the connection on `descriptor`, forgotten once taken.
    QString take_server_name(qintptr descriptor) { return names_.take(descriptor); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (stall) {
            // Kept open and never read: the client's ClientHello goes unanswered.
            stalled_.append(descriptor);
            return;
        }
        // No socket object exists yet, so a bare notifier watches the descriptor until there is
        // something to peek at.
        auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
            // Room for one TLS record of 16 KiB with its five-byte header.
            char buffer[16 * 1024 + 5];
            const ssize_t got = ::recv(int(descriptor), buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
            // When the peer has closed or the read fails, the peek counts as complete with no
            // name, and QSslServer deals with the connection.
            const ClientHelloPeek peek = got > 0 ? peek_server_name(QByteArrayView(buffer, got))
                                                 : ClientHelloPeek{true, QString()};
            // With the buffer full, looking again would show the same bytes, so the handover goes
            // ahead even if the record seems unfinished.
            if (!peek.complete && got < qsizetype(sizeof buffer)) {
                // The rest of the record is on its way; look again shortly.
                notifier->setEnabled(false);
                QTimer::singleShot(1, notifier, [notifier] { notifier->setEnabled(true); });
                return;
            }
            // The notifier is switched off before the socket takes over the descriptor with
            // notifiers of its own. It is deleted later because this code runs inside its signal.
            notifier->setEnabled(false);
            notifier->deleteLater();
            // Must come before the handover, since the name is looked up by descriptor once the
            // handshake is done.
            names_.insert(descriptor, peek.server_name);
            QSslServer::incomingConnection(descriptor);
        });
    }

private:
    // A name whose handshake fails is not taken. It stays until the system reuses the descriptor
    // number and insert overwrites it.
    QHash<qintptr, QString> names_;
    QList<qintptr> stalled_;
};

// Walks the record by offsets. The result is incomplete only when bytes of the record are still to
// come; a record of another type or shape is complete with an empty name, so the caller does not
// wait for it.
HttpsServer::ClientHelloPeek HttpsServer::peek_server_name(QByteArrayView record)
{
    const auto byte = [&](qsizetype at) { return int(quint8(record[at])); };
    // Lengths are big-endian: the bytes 01 02 give 258.
    const auto u16 = [&](qsizetype at) { return byte(at) << 8 | byte(at + 1); };
    if (record.size() < 5)
        return {false, QString()};
    if (byte(0) != 0x16)  // not a handshake record
        return {true, QString()};
    // The record length is in bytes 3 and 4 and leaves out the five-byte header: a length of 512
    // puts the end at 517.
    const qsizetype end = 5 + u16(3);
    if (record.size() < end)
        return {false, QString()};
    // Handshake header (type 1: ClientHello, 3 length bytes), version, random.
    qsizetype at = 5;
    // Checks the fixed part and the session id's length byte in one go, so the two steps below
    // read inside the record.
    if (end < at + 4 + 2 + 32 + 1 || byte(at) != 1)
        return {true, QString()};
    at += 4 + 2 + 32;
    // A variable field is its length plus its data: a 32-byte session id moves the offset by 33.
    // The offset may now lie past the end, hence the check before the next read.
    at += 1 + byte(at);  // session id
    if (at + 2 > end)
        return {true, QString()};
    at += 2 + u16(at);  // cipher suites
    if (at + 1 > end)
        return {true, QString()};
    at += 1 + byte(at);  // compression methods
    if (at + 2 > end)
        return {true, QString()};
    // The announced length is cut to the record's end, so a wrong length cannot lead the loop
    // outside it.
    const qsizetype extensions_end = qMin(end, at + 2 + u16(at));
    at += 2;
    while (at + 4 <= extensions_end) {
        const int type = u16(at);
        const qsizetype data_end = qMin(extensions_end, at + 4 + u16(at + 2));
        at += 4;
        if (type == 0) {  // server_name: a list of (type, length, name); type 0 is a host name
            // Starts after the list's own two-byte length. An entry has three bytes before its
            // name, so for "localhost" the name ends at entry + 12.
            for (qsizetype entry = at + 2; entry + 3 <= data_end;) {
                const qsizetype name_end = entry + 3 + u16(entry + 1);
                if (name_end > data_end)
                    break;
                if (byte(entry) == 0)
                    return {true, QString::fromLatin1(record.sliced(entry + 3, name_end - entry - 3))};
                entry = name_end;
            }
            return {true, QString()};
        }
        at = data_end;
    }
    // No server_name extension was found, as when a client connects to a bare IP address.
    return {true, QString()};
}

QByteArray LoggedRequest::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. An absent header gives an empty value, so
    // callers can test isEmpty() for both cases.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray("");
}

// Gathers the pairs of all Cookie headers in order: "a=1; b=2" gives "a=1" and "b=2".
QList<QByteArray> LoggedRequest::cookies() const
{
    QList<QByteArray> result;
    for (const auto &[key, value] : headers) {
        if (key.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &pair : value.split(';')) {
            const QByteArray trimmed = pair.trimmed();
            if (!trimmed.isEmpty())
                result.append(trimmed);
        }
    }
    return result;
}

HttpReply HttpReply::html(const QByteArray &body, int status, const QByteArray &content_type)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", content_type}};
    reply.body = body;
    return reply;
}

HttpReply HttpReply::redirect(const QByteArray &location, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = {{"Location", location}, {"Content-Type", "text/html; charset=utf-8"}};
    reply.body = "<html><body>Object moved to <a href=\"" + location + "\">here</a>.</body></html>";
    return reply;
}

HttpReply HttpReply::plain(int status, const QByteArray &text)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = text;
    return reply;
}

// One accepted connection. Timers use it as their context, and `dead` guards the time
// between the socket going away and the deferred deletion.
struct HttpsServer::Connection : QObject {
    // Turns null by itself when the socket is deleted, so code that runs later tests it before
    // use.
    QPointer<QSslSocket> socket;
    int id = 0;
    // Bytes received but not yet parsed, which may end in the middle of a request.
    QByteArray buffer;
    // Parsed requests waiting for their turn while an earlier reply is under way.
    QList<LoggedRequest> queue;
    bool busy = false;     // a reply is on its way (stalling or dripping)
    bool closing = false;  // no further request is read
    bool dead = false;
};

HttpsServer::HttpsServer(QObject *parent) : QObject(parent), server_(new SniServer(this))
{
    use_rogue_certificate(false);
    connect(server_, &QSslServer::startedEncryptionHandshake, this,
            [this](QSslSocket *socket) { on_handshake_started(socket); });
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several connections, so the loop takes them until none is left.
        while (server_->hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(server_->nextPendingConnection());
            if (!socket)
                continue;
            ++handshakes_;
            const QString server_name = server_->take_server_name(socket->socketDescriptor());
            handshake_names_.append(server_name);
            socket->setProperty(server_name_property, server_name);
            // Emitted before the Connection exists, so open_connections() does not count this one
            // yet in a directly connected slot.
            emit handshake_completed(server_name);
            auto *connection = new Connection;
            connection->setParent(this);
            connection->id = socket->property(connection_id_property).toInt();
            connection->socket = socket;
            // The connection owns the socket from here on, so deleting the connection deletes
            // both.
            socket->setParent(connection);
            connections_.append(connection);
            connect(socket, &QIODevice::readyRead, connection, [this, connection] { on_ready_read(connection); });
            connect(socket, &QAbstractSocket::disconnected, connection, [this, connection] { drop(connection); });
            // Data may have arrived before readyRead was connected. Without this call such a
            // request would wait until the client sent more.
            if (socket->bytesAvailable() > 0)
                on_ready_read(connection);
        }
    });
}

HttpsServer::~HttpsServer()
{
    // The child objects are destroyed after this class's members are gone. With dead set, a late
    // drop() returns before it touches connections_.
    for (Connection *connection : std::as_const(connections_))
        connection->dead = true;
}

bool HttpsServer::listen(quint16 port)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    qWarning("HttpsServer: cannot listen on 127.0.0.1:%u: %s", unsigned(port), qPrintable(server_->errorString()));
    return false;
}

// With a delay set, clients must go through the proxy's port, so a URL taken before
// set_latency_ms() changed the delay does not follow the change.
quint16 HttpsServer::port() const { return latency_ ? latency_->port() : server_->serverPort(); }

void HttpsServer::set_latency_ms(int round_trip_ms)
{
    // The pointer is cleared before the old proxy is deleted, so port() cannot reach a deleted
    // object. The server must be listening by now, because the new proxy is given its port.
    delete std::exchange(latency_, nullptr);
    if (round_trip_ms > 0)
        latency_ = new LatencyProxy(server_->serverPort(), round_trip_ms, this);
}

QUrl HttpsServer::url(const QString &path_and_query) const
{
    // The path is filled in last, so percent escapes in it, such as "%20", are not taken for place
    // markers.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path_and_query));
}

void HttpsServer::use_rogue_certificate(bool rogue)
{
    const TestPki &pki = TestPki::instance();
    rogue_ = rogue;
    use_certificate(rogue ? pki.rogue_cert : pki.server_cert, rogue ? pki.rogue_key : pki.server_key);
}

void HttpsServer::use_certificate(const QSslCertificate &cert, const QSslKey &key, const QList<QSslCertificate> &chain)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first, followed by those that lead up to its issuer.
    config.setLocalCertificateChain(QList<QSslCertificate>{cert} + chain);
    config.setPrivateKey(key);
    // The server asks clients for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Takes effect for connections accepted from now on; those already open keep their
    // certificate.
    server_->setSslConfiguration(config);
}

void HttpsServer::set_handler(Handler handler) { handler_ = std::move(handler); }

QList<LoggedRequest> HttpsServer::requests() const { return log_; }

void HttpsServer::clear_log() { log_.clear(); }

int HttpsServer::connections_accepted() const { return accepted_; }

int HttpsServer::tls_handshakes_completed() const { return handshakes_; }

int HttpsServer::open_connections() const { return int(connections_.size()); }

QStringList HttpsServer::handshake_server_names() const { return handshake_names_; }

void HttpsServer::close_all_connections()
{
    // Works on a copy because drop() removes entries from connections_. abort() may already have
    // led to drop() through the disconnected signal, in which case the second call does nothing.
    const QList<Connection *> all = connections_;
    for (Connection *connection : all) {
        if (connection->socket)
            connection->socket->abort();
        drop(connection);
    }
}

// Affects connections that arrive later. Turning it off does not revive those already held.
void HttpsServer::stall_handshakes(bool stall) { server_->stall = stall; }

int HttpsServer::stalled_handshakes() const { return server_->stalled_count(); }

int HttpsServer::stalled_connections_open() { return server_->stalled_open(); }

void HttpsServer::on_handshake_started(QSslSocket *socket)
{
    // The running count doubles as the connection's number, starting at 1. A handshake that fails
    // later has used up its number too.
    ++accepted_;
    socket->setProperty(connection_id_property, accepted_);
}

void HttpsServer::on_ready_read(Connection *connection)
{
    if (connection->dead || !connection->socket)
        return;
    connection->buffer += connection->socket->readAll();
    // Takes every complete request in the buffer, so a client may send several without waiting for
    // the answers.
    while (!connection->closing) {
        LoggedRequest request;
        const ParseResult result = parse_request(connection->buffer, request);
        if (result == ParseResult::Incomplete)
            break;
        if (result == ParseResult::Malformed) {
            connection->closing = true;
            connection->buffer.clear();
            // The 400 is written only when no reply is under way, since it would otherwise land in
            // the middle of that reply.
            if (!connection->busy)
                send_reply(connection, HttpReply::plain(400, "malformed request\n"), true);
            break;
        }
        request.connection_id = connection->id;
        request.server_name = connection->socket->property(server_name_property).toString();
        connection->queue.append(request);
        // Bytes after a request that asks to close are left unparsed, but the request itself is
        // still answered.
        if (has_token(request.header("Connection"), "close"))
            connection->closing = true;
    }
    process_next(connection);
}

void HttpsServer::process_next(Connection *connection)
{
    // The busy test keeps replies in the order of their requests: the next one is started by
    // finish_reply().
    if (connection->dead || connection->busy || connection->queue.isEmpty())
        return;
    const LoggedRequest request = connection->queue.takeFirst();
    // A request enters the log when its turn comes, not when it arrives, so one dropped from the
    // queue does not appear there.
    log_.append(request);
    emit request_received(request);
    HttpReply reply = handler_ ? handler_(request) : HttpReply::plain(404, "no handler\n");
    // Either side can ask for the close: the client in its request or the handler in its reply.
    bool close_after = has_token(request.header("Connection"), "close");
    for (const auto &[key, value] : reply.headers)
        if (key.compare("Connection", Qt::CaseInsensitive) == 0 && has_token(value, "close"))
            close_after = true;
    if (request.method == "HEAD")
        reply.drip_interval_ms = 0;
    // Set before the stall begins, so requests that arrive meanwhile stay in the queue.
    connection->busy = true;
    if (reply.stall_ms > 0) {
        QTimer::singleShot(reply.stall_ms, connection, [this, connection, reply, close_after] {
            if (!connection->dead)
                send_reply(connection, reply, close_after);
        });
    } else {
        send_reply(connection, reply, close_after);
    }
}

void HttpsServer::send_reply(Connection *connection, const HttpReply &reply, bool close_after)
{
    QSslSocket *socket = connection->socket;
    if (connection->dead || !socket)
        return;
    // Set again here because a 400 reaches this method without passing through process_next().
    connection->busy = true;
    if (reply.close_without_reply) {
        connection->closing = true;
        connection->queue.clear();
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + (reply.reason.isEmpty() ? reason_phrase(reply.status) : reply.reason) + "\r\n";
    // The head gets no blank line at its end: the filler becomes one long header value, the
    // reply's own headers and body are left out, and the connection closes afterwards.
    if (reply.filler_header_bytes > 0) {
        socket->write(head + "X-Filler: ");
        send_filler(connection, reply.filler_header_bytes, true);
        return;
    }
    bool has_length = false;
    for (const auto &[key, value] : reply.headers) {
        // The reply's own Connection header is left out because close_after already reflects it
        // and is written below.
        if (key.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        // A reply that names its own framing (chunked, say) gets no Content-Length beside it.
        if (key.compare("Content-Length", Qt::CaseInsensitive) == 0
            || key.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            has_length = true;
        head += key + ": " + value + "\r\n";
    }
    // The length counts bytes that will not be sent: a 10-byte body with 5 missing bytes announces
    // 15, and the client sees the connection end after 10.
    if (!has_length)
        head += "Content-Length: " + QByteArray::number(reply.body.size() + reply.filler_bytes + reply.missing_bytes)
            + "\r\n";
    head += close_after ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";

    if (reply.missing_bytes > 0) {
        socket->write(head + reply.body);
        // The connection has to close here, or the client would take the next reply's bytes for
        // the missing ones.
        finish_reply(connection, true);
        return;
    }
    if (reply.filler_bytes > 0) {
        socket->write(head + reply.body);
        send_filler(connection, reply.filler_bytes, close_after);
        return;
    }
    // An empty body leaves nothing to drip unless the head is dripped as well, so it goes out at
    // once.
    if (reply.drip_interval_ms <= 0 || (reply.body.isEmpty() && !reply.drip_head)) {
        socket->write(head + reply.body);
        finish_reply(connection, close_after);
        return;
    }
    if (reply.drip_head) {
        drip(connection, head + reply.body, reply.drip_interval_ms, close_after);
        return;
    }
    socket->write(head);
    drip(connection, reply.body, reply.drip_interval_ms, close_after);
}

// Sends one byte per interval, the first after a full interval: 100 bytes at 20 ms take about two
// seconds. Being a child of the connection, the timer goes away with it.
void HttpsServer::drip(Connection *connection, const QByteArray &bytes, int interval_ms, bool close_after)
{
    auto *timer = new QTimer(connection);
    timer->setInterval(interval_ms);
    // The position is shared because a plain captured copy could not be changed inside the lambda.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, connection, [this, connection, timer, sent, bytes, close_after] {
        if (connection->dead || !connection->socket) {
            timer->stop();
            return;
        }
        connection->socket->write(bytes.mid(*sent, 1));
        if (++*sent >= bytes.size()) {
            timer->stop();
            timer->deleteLater();
            finish_reply(connection, close_after);
        }
    });
    timer->start();
}

void HttpsServer::send_filler(Connection *connection, qint64 bytes, bool close_after)
{
    // Keeps about 1 MiB queued in the socket and tops it up as it drains, so a client that
    // stops reading (or aborts) leaves the rest unsent.
    constexpr qint64 chunk = 256 * 1024;
    constexpr qint64 queued_max = 1024 * 1024;
    const QByteArray filler(chunk, 'x');
    // The connected slot holds its own copy of top_up, so both copies must count down the same
    // number.
    auto left = std::make_shared<qint64>(bytes);
    auto top_up = [this, connection, left, filler, close_after] {
        // The slot stays connected after the filler is done. On a kept connection, later replies
        // still trigger it, and the zero count makes it return.
        if (connection->dead || !connection->socket || *left <= 0)
            return;
        QSslSocket *socket = connection->socket;
        // Counts both the encrypted bytes and those still waiting for encryption, since either can
        // pile up when the client stops reading.
        while (*left > 0 && socket->encryptedBytesToWrite() + socket->bytesToWrite() < queued_max) {
            const qint64 n = std::min<qint64>(*left, filler.size());
            socket->write(filler.constData(), n);
            *left -= n;
            // Counts bytes handed to the socket, which may be up to about the queue limit more
            // than the client has received.
            filler_sent_ += n;
        }
        if (*left <= 0)
            finish_reply(connection, close_after);
    };
    connect(connection->socket, &QSslSocket::encryptedBytesWritten, connection, top_up);
    // The first call fills the queue; after that, drained bytes keep it going.
    top_up();
}

void HttpsServer::finish_reply(Connection *connection, bool close_after)
{
    connection->busy = false;
    if (close_after) {
        connection->closing = true;
        connection->queue.clear();
        // disconnectFromHost() lets data already written go out before it closes, so the end of
        // the reply is not lost.
        if (connection->socket)
            connection->socket->disconnectFromHost();
        return;
    }
    // A request that waited during this reply is answered now; with an empty queue the connection
    // stays idle until more data arrives.
    process_next(connection);
}

void HttpsServer::drop(Connection *connection)
{
    if (connection->dead)
        return;
    connection->dead = true;
    connections_.removeOne(connection);
    // Deletion is deferred because this can run inside a signal of the socket, which is deleted
    // along with the connection.
    connection->deleteLater();
}

}  // namespace velmora::testing
