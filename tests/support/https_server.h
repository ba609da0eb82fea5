#pragma once
// A small HTTPS/1.1 server on 127.0.0.1 for tests: real sockets, a random port, keep-alive,
// request bodies by Content-Length or chunked, "Connection: close" honoured. Every request
// is logged. What it answers is decided by a handler; a reply can stall, drip its body one
// byte at a time, or close the connection without answering. Waiting is done with timers,
// never by blocking the event loop. The server name a client asks for in its TLS handshake
// (SNI) is recorded, so one address can tell apart the host names it plays.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>

class QSslServer;

namespace velmora::testing {
class LatencyProxy;
}
class QSslSocket;

namespace velmora::testing {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct LoggedRequest {
    QByteArray method;
    QByteArray target;  // path?query as sent
    QByteArray path;
    QByteArray query;  // without the "?"
    HeaderList headers;
    QByteArray body;        // de-chunked
    int connection_id = 0;  // 1 for the first accepted connection, 2 for the next, ...
    QString server_name;    // what the client asked for in its TLS handshake (SNI); "" if nothing

    // Case-insensitive header lookup; "" if absent (the first one if repeated).
    QByteArray header(const QByteArray &name) const;
    // The "name=value" pairs of every Cookie header, in order.
    QList<QByteArray> cookies() const;
};

struct HttpReply {
    int status = 200;
    QByteArray reason;   // empty: the usual phrase for the status
    HeaderList headers;  // Content-Length is added unless it or Transfer-Encoding is given
    QByteArray body;
    int stall_ms = 0;          // wait before sending anything
    int drip_interval_ms = 0;  // send the body one byte per interval
    bool drip_head = false;    // with drip_interval_ms: the status line and headers too
    // After `body`, this many more bytes ('x'), written as the client takes them in: a huge
    // body that the server never holds. Counted in the Content-Length.
    qint64 filler_bytes = 0;
    // After the status line, a header "X-Filler: xxx..." of this many bytes that never ends
    // (no line end follows): a head that grows without limit. The body is never sent.
    qint64 filler_header_bytes = 0;
    bool close_without_reply = false;  // (after the stall) close the connection, send nothing
    // Promised in the Content-Length but never sent: the connection closes after the body,
    // an answer that fails part-way.
    qint64 missing_bytes = 0;

    static HttpReply html(const QByteArray &body, int status = 200,
                          const QByteArray &content_type = "text/html; charset=utf-8");
    static HttpReply redirect(const QByteArray &location, int status = 302);
    static HttpReply plain(int status, const QByteArray &text);
};

class HttpsServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const LoggedRequest &)>;

    explicit HttpsServer(QObject *parent = nullptr);
    ~HttpsServer() override;

    // Listens on 127.0.0.1 at `port` (0: a random free port). False (with a warning) on failure.
    bool listen(quint16 port = 0);
    // The port clients connect to (the latency relay's, when one is set).
    quint16 port() const;
    // https://127.0.0.1:PORT + path_and_query ("/dictua/", "/index.php?swrd=a").
    QUrl url(const QString &path_and_query) const;

    // Makes the server look `round_trip_ms` away (see LatencyProxy); 0 removes the delay.
    // Only connections made after the call, through url()/port(), are delayed.
    void set_latency_ms(int round_trip_ms);

    // New connections present the self-signed rogue certificate instead of the CA-signed one.
    void use_rogue_certificate(bool rogue);
    // New connections present this certificate (and the chain up to its CA, if given).
    void use_certificate(const QSslCertificate &cert, const QSslKey &key, const QList<QSslCertificate> &chain = {});

    // Decides every reply; without one, everything is 404.
    void set_handler(Handler handler);

    QList<LoggedRequest> requests() const;
    void clear_log();
    int connections_accepted() const;      // TCP connections, whether or not TLS succeeded
    int tls_handshakes_completed() const;  // connections that finished the TLS handshake
    int open_connections() const;
    // The SNI of every completed TLS handshake, in order ("" where the client sent none).
    QStringList handshake_server_names() const;
    qint64 filler_bytes_sent() const { return filler_sent_; }  // of every reply so far

    // Closes every open connection (e.g. to make the client reconnect).
    void close_all_connections();

    // While on, a new connection is accepted but its TLS handshake is never answered; those
    // connections stay stalled for the life of the server. Off: new connections are served
    // again (a server that recovered).
    void stall_handshakes(bool stall);
    int stalled_handshakes() const;  // connections whose handshake was left unanswered
    int stalled_connections_open();  // of those, the ones the client has not closed

    // The server name a TLS ClientHello record asks for. `complete` is false while `record`
    // does not yet hold the whole record; `server_name` is "" when the client sent none or
    // the bytes are not a ClientHello.
    struct ClientHelloPeek {
        bool complete = false;
        QString server_name;
    };
    static ClientHelloPeek peek_server_name(QByteArrayView record);

signals:
    void handshake_completed(const QString &server_name);
    void request_received(const velmora::testing::LoggedRequest &request);

private:
    struct Connection;
    void on_handshake_started(QSslSocket *socket);
    void on_ready_read(Connection *connection);
    void process_next(Connection *connection);
    void send_reply(Connection *connection, const HttpReply &reply, bool close_after);
    void send_filler(Connection *connection, qint64 bytes, bool close_after);
    void drip(Connection *connection, const QByteArray &bytes, int interval_ms, bool close_after);
    void finish_reply(Connection *connection, bool close_after);
    void drop(Connection *connection);

    class SniServer;
    SniServer *server_;
    QStringList handshake_names_;
    LatencyProxy *latency_ = nullptr;
    Handler handler_;
    QList<LoggedRequest> log_;
    QList<Connection *> connections_;
    int accepted_ = 0;
    int handshakes_ = 0;
    qint64 filler_sent_ = 0;
    bool rogue_ = false;
};

}  // namespace velmora::testing
