#include "latency_proxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

namespace velmora::testing {

namespace {

// Bytes of one direction on their way: each chunk leaves at its own time, in order.
class Direction : public QObject {
public:
    Direction(QTcpSocket *from, QTcpSocket *to, QElapsedTimer &clock, qint64 not_before_ms, int delay_ms,
              QObject *parent)
        : QObject(parent), from_(from), to_(to), clock_(clock), not_before_ms_(not_before_ms), delay_ms_(delay_ms)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &Direction::deliver);
        connect(from_, &QIODevice::readyRead, this, &Direction::take);
    }

    void take()
    {
        const QByteArray bytes = from_->readAll();
        if (bytes.isEmpty())
            return;
        // With a 100 ms round trip, the client's first bytes read at 3 ms are due at max(3, 100) +
        // 50 = 150, while bytes read at 210 are due at 260.
        const qint64 due = std::max(clock_.elapsed(), not_before_ms_) + delay_ms_;
        queue_.push_back({std::max(due, last_due_), bytes});
        last_due_ = queue_.back().due;
        schedule();
    }

    // Bytes still queued when the source disconnects must reach the other side first, so with a
    // non-empty queue this only sets the flag and deliver() closes after the last chunk.
    void close_when_delivered()
    {
        closing_ = true;
        if (queue_.empty())
            to_->disconnectFromHost();
    }

private:
    struct Chunk {
        qint64 due;
        QByteArray bytes;
    };

    void schedule()
    {
        // The queue is in due order, so a running timer already waits for the earliest chunk and
        // must not be restarted.
        if (queue_.empty() || timer_.isActive())
            return;
        timer_.start(int(std::max<qint64>(0, queue_.front().due - clock_.elapsed())));
    }

    void deliver()
    {
        while (!queue_.empty() && queue_.front().due <= clock_.elapsed()) {
            to_->write(queue_.front().bytes);
            queue_.pop_front();
        }
        if (queue_.empty() && closing_)
            to_->disconnectFromHost();
        schedule();
    }

    QTcpSocket *from_;
    QTcpSocket *to_;
    QElapsedTimer &clock_;
    qint64 not_before_ms_;
    int delay_ms_;
    qint64 last_due_ = 0;
    bool closing_ = false;
    std::deque<Chunk> queue_;
    QTimer timer_;
};

}  // namespace

struct LatencyProxy::Link : QObject {
    QElapsedTimer clock;

    ~Link() override
    {
        // The children go in the order they were made: the client's socket, the upstream
        // one, then the two directions. A socket deleted while connected still reports its
        // disconnection, and what listens would reach the socket deleted before it (the
        // relay used to crash when the proxy went with a connection open). Nothing listens
        // from here on.
        for (QObject *child : children())
            if (qobject_cast<QTcpSocket *>(child))
                QObject::disconnect(child, nullptr, nullptr, nullptr);
    }
};

LatencyProxy::LatencyProxy(quint16 target_port, int round_trip_ms, QObject *parent)
    : QObject(parent), server_(new QTcpServer(this)), target_port_(target_port), round_trip_ms_(round_trip_ms)
{
    if (!server_->listen(QHostAddress::LocalHost, 0))
        qFatal("LatencyProxy: cannot listen: %s", qPrintable(server_->errorString()));
    connect(server_, &QTcpServer::newConnection, this, &LatencyProxy::accept);
}

LatencyProxy::~LatencyProxy() = default;

quint16 LatencyProxy::port() const { return server_->serverPort(); }

void LatencyProxy::accept()
{
    while (QTcpSocket *client = server_->nextPendingConnection()) {
        auto *link = new Link;
        link->setParent(this);
        link->clock.start();
        client->setParent(link);
        auto *upstream = new QTcpSocket(link);
        upstream->connectToHost(QHostAddress::LocalHost, target_port_);
        // Integer division: a 25 ms round trip gives 12 ms each way.
        const int half = round_trip_ms_ / 2;
        // Nothing the client sends arrives before the connection would have been set up.
        auto *up = new Direction(client, upstream, link->clock, round_trip_ms_, half, link);
        auto *down = new Direction(upstream, client, link->clock, 0, half, link);
        connect(client, &QTcpSocket::disconnected, up, [up] { up->close_when_delivered(); });
        connect(upstream, &QTcpSocket::disconnected, down, [down] { down->close_when_delivered(); });
        // Runs on either socket's disconnect, but the link must outlive the first one while the
        // other is still open. Deletion is deferred because a socket it owns is still emitting the
        // signal.
        auto end = [link, client, upstream] {
            if (client->state() == QAbstractSocket::UnconnectedState
                && upstream->state() == QAbstractSocket::UnconnectedState)
                link->deleteLater();
        };
        connect(client, &QTcpSocket::disconnected, link, end);
        connect(upstream, &QTcpSocket::disconnected, link, end);
        connect(upstream, &QTcpSocket::errorOccurred, link, [client] { client->disconnectFromHost(); });
    }
}

}  // namespace velmora::testing
