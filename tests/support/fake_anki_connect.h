#pragma once
// A fake of AnkiConnect, the Anki add-on, for tests: a plain HTTP/1.1 server on 127.0.0.1 (real
// sockets, keep-alive) that answers version 6 of the add-on's protocol as its documentation
// describes it, POST {"action", "version", "params", "key"} answered by {"result", "error"},
// with the add-on's own error strings. It keeps a small collection (decks, note types with
// their fields, notes, media files) and logs every request. Faults on demand: an API key, an
// older add-on without canAddNotesWithErrorDetail, an error string for any action, a raw
// HTTP answer instead of the add-on's.

#include "https_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace velmora::testing {

class FakeAnkiConnect : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString action;
        int version = 0;
        QJsonObject params;
        QJsonValue key;
        QByteArray method;
        QByteArray path;
        QByteArray content_type;
    };
    struct Note {
        QString deck;
        QString model;
        QMap<QString, QString> fields;
        QStringList tags;
    };

    explicit FakeAnkiConnect(QObject *parent = nullptr);
    ~FakeAnkiConnect() override;

    // Listens on 127.0.0.1 at `port` (0: a free one). False, with a warning, on failure.
    bool listen(quint16 port = 0);
    // Stops listening and drops every connection: Anki has quit.
    void close();
    quint16 port() const;
    QUrl url() const;  // http://127.0.0.1:PORT

    // The collection: decks (Default), note types with their fields in order (Basic: Front,
    // Back), notes, media files by name.
    QStringList decks{QStringLiteral("Default")};
    QMap<QString, QStringList> models{{QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}}};
    QMap<QString, QJsonObject> model_definitions;  // createModel's params, by name
    QList<Note> notes;
    QMap<QString, QByteArray> media;
    QStringList browsed;  // the queries of guiBrowse

    // The add-on's settings and age.
    QString api_key;                 // set: every request must carry it as "key"
    bool knows_error_detail = true;  // false: an add-on older than canAddNotesWithErrorDetail
    // An error string answered for an action, instead of its result.
    QHash<QString, QString> errors;
    // An HTTP answer sent instead of any of the add-on's (a redirect, say).
    std::optional<HttpReply> raw_reply;

    const QList<Request> &requests() const { return log_; }
    QStringList actions() const;  // the actions of the log, in order
    void clear_log() { log_.clear(); }

signals:
    void request_received(const QString &action);

private:
    struct Connection;
    void on_ready_read(QTcpSocket *socket);
    QByteArray answer(const QByteArray &method, const QByteArray &path, const QByteArray &content_type,
                      const QByteArray &body);
    // The result of one action, or its error string.
    std::pair<QJsonValue, QString> act(const QString &action, const QJsonObject &params);
    std::pair<QJsonValue, QString> can_add(const QJsonObject &note) const;

    QTcpServer *server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<Request> log_;
    qint64 next_id_ = 1700000000000;
};

}  // namespace velmora::testing
