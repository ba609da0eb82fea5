#pragma once
// A local HTTP proxy that answers CONNECT for any host name and tunnels to 127.0.0.1 at the
// port asked for. With it, a client can reach the fake services under real host names
// (https://slovnyk.ua:PORT/ lands on the fake at 127.0.0.1:PORT) while every byte stays on
// the loopback; the test certificate names those hosts. Only CONNECT is spoken.

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;

namespace velmora::testing {

class TunnelProxy : public QObject {
    Q_OBJECT
public:
    explicit TunnelProxy(QObject *parent = nullptr);

    bool listen();  // 127.0.0.1, a random free port; false (with a warning) on failure
    quint16 port() const;
    // The "host:port" of every CONNECT received, in order.
    QList<QByteArray> tunnels() const { return tunnels_; }

private:
    void on_connection();

    QTcpServer *server_;
    QList<QByteArray> tunnels_;
};

}  // namespace velmora::testing
