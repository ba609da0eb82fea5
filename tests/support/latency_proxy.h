#pragma once
// A TCP relay on 127.0.0.1 that makes a local server look far away: every chunk of bytes,
// in either direction, arrives half a round-trip time after it was sent, and a new
// connection carries nothing for one round trip first (the TCP handshake). TLS passes
// through untouched, so its handshake pays its own round trip as it would over the wire.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace velmora::testing {

class LatencyProxy : public QObject {
    Q_OBJECT
public:
    LatencyProxy(quint16 target_port, int round_trip_ms, QObject *parent = nullptr);
    ~LatencyProxy() override;

    quint16 port() const;
    int round_trip_ms() const { return round_trip_ms_; }

private:
    struct Link;
    void accept();

    QTcpServer *server_;
    quint16 target_port_;
    int round_trip_ms_;
};

}  // namespace velmora::testing
