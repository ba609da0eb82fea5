/*
 * Accepts loopback connections, gathers each client's request head, and joins the client to a
 * second socket on the port its CONNECT line names. The handlers of one connection share two heap
 * objects: the head bytes so far, and a pointer to the upstream socket, null until a valid
 * CONNECT, which selects between parsing and relaying. When either side disconnects, the other is
 * closed too. port() is useful only after listen() has succeeded.
 */
#include "tunnel_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace velmora::testing {

TunnelProxy::TunnelProxy(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &TunnelProxy::on_connection);
}

bool TunnelProxy::listen()
{
    if (server_->listen(QHostAddress::LocalHost, 0))
        return true;
    qWarning("TunnelProxy: cannot listen on 127.0.0.1: %s", qPrintable(server_->errorString()));
    return false;
}

quint16 TunnelProxy::port() const { return server_->serverPort(); }

void TunnelProxy::on_connection()
{
    while (QTcpSocket *client = server_->nextPendingConnection()) {
        auto head = std::make_shared<QByteArray>();
        auto upstream = std::make_shared<QPointer<QTcpSocket>>();
        connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
            if (*upstream)
                (*upstream)->disconnectFromHost();
            client->deleteLater();
        });
        connect(client, &QTcpSocket::readyRead, client, [this, client, head, upstream] {
            if (*upstream) {  // tunnelling
                (*upstream)->write(client->readAll());
                return;
            }
            *head += client->readAll();
            // The head may come in several reads, so nothing is parsed until the blank line that
            // ends it.
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> request = head->left(head->indexOf("\r\n")).split(' ');
            const QByteArray authority = request.value(1);
            bool ok = false;
            // For "slovnyk.ua:8443" the last colon is at 10, so the text from 11 on gives 8443; a
            // missing port or one over 65535 clears ok and gets the 400.
            const quint16 port = authority.mid(authority.lastIndexOf(':') + 1).toUShort(&ok);
            if (request.value(0) != "CONNECT" || !ok) {
                client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            tunnels_.append(authority);
            const QByteArray early = head->mid(end + 4);  // bytes sent before the answer
            // A child of client, so the client's deleteLater frees both sockets.
            auto *target = new QTcpSocket(client);
            *upstream = target;
            connect(target, &QTcpSocket::connected, client, [client, target, early] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                if (!early.isEmpty())
                    target->write(early);
            });
            connect(target, &QTcpSocket::readyRead, client, [client, target] { client->write(target->readAll()); });
            connect(target, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            // A refused connection never emits connected, so the client is closed here without
            // having seen a 200.
            connect(target, &QTcpSocket::errorOccurred, client,
                    [client](QAbstractSocket::SocketError) { client->disconnectFromHost(); });
            target->connectToHost(QHostAddress::LocalHost, port);
        });
    }
}

}  // namespace velmora::testing
