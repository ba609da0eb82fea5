/*
 * Plays AnkiConnect for tests: a small HTTP server on the loopback address that takes JSON
 * requests and keeps decks, models, notes and media in memory. Bytes gather per socket in
 * buffers_, on_ready_read() cuts whole requests out of them, and answer() logs each one and
 * chooses between a raw reply, an error and act(), which works on the stored collections. What one
 * request adds is seen by later ones, so a note from addNote makes the same note a duplicate
 * afterwards. Everything runs from Qt signals, so the thread's event loop must turn for an answer
 * to go out.
 */
#include "fake_anki_connect.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::testing {

FakeAnkiConnect::FakeAnkiConnect(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so they are taken
        // until none is left.
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            buffers_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
            // The socket's pointer is the key in buffers_, so the entry must go before the socket
            // does. deleteLater() is needed because the socket is still emitting this signal.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeAnkiConnect::~FakeAnkiConnect() = default;

// Port 0 lets the system choose a free port, which port() and url() then report.
bool FakeAnkiConnect::listen(quint16 port)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    qWarning("FakeAnkiConnect: cannot listen on 127.0.0.1:%u: %s", port, qPrintable(server_->errorString()));
    return false;
}

void FakeAnkiConnect::close()
{
    server_->close();
    // abort() can emit disconnected at once, and that handler removes the socket from buffers_.
    // The loop is not upset by this because keys() returns a separate list.
    for (QTcpSocket *socket : buffers_.keys())
        socket->abort();
    buffers_.clear();
}

quint16 FakeAnkiConnect::port() const { return server_->serverPort(); }

QUrl FakeAnkiConnect::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

QStringList FakeAnkiConnect::actions() const
{
    QStringList actions;
    for (const Request &request : log_)
        actions << request.action;
    return actions;
}

namespace {

// A Content-Length among the given headers goes out unchanged, even when it disagrees with the
// body, so a raw reply can promise more bytes than it sends. Without one, the body's size is used.
QByteArray http_answer(int status, const QByteArray &reason, const HeaderList &headers, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    bool has_length = false;
    for (const auto &[name, value] : headers) {
        out += name + ": " + value + "\r\n";
        has_length = has_length || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!has_length)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

}  // namespace

void FakeAnkiConnect::on_ready_read(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    // One arrival may hold part of a request or several requests, so the loop runs until what is
    // left is incomplete.
    for (;;) {
        const qsizetype head_end = buffer.indexOf("\r\n\r\n");
        if (head_end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(head_end).split('\n');
        const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
        // Stays 0 without a Content-Length header, and the request then ends with its head.
        qsizetype length = 0;
        bool close = false;
        QByteArray content_type;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "connection")
                close = value.toLower() == "close";
            else if (name == "content-type")
                content_type = value;
        }
        // The 4 is the blank line's own bytes: a head of 100 bytes with Content-Length 20 needs
        // 124. Until they are in, the buffer stays untouched and the head is parsed again at the
        // next arrival.
        if (buffer.size() < head_end + 4 + length)
            return;
        const QByteArray body = buffer.mid(head_end + 4, length);
        buffer.remove(0, head_end + 4 + length);
        socket->write(answer(request_line.value(0), request_line.value(1), content_type, body));
        if (close) {
            // Bytes already written are still sent before the connection closes. Return at once:
            // the disconnected handler may have removed the entry that buffer refers to.
            socket->disconnectFromHost();
            return;
        }
    }
}

QByteArray FakeAnkiConnect::answer(const QByteArray &method, const QByteArray &path, const QByteArray &content_type,
                                   const QByteArray &body)
{
    Request request;
    request.method = method;
    request.path = path;
    request.content_type = content_type;
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    request.action = json.value(u"action").toString();
    request.version = json.value(u"version").toInt();
    request.params = json.value(u"params").toObject();
    request.key = json.value(u"key");
    // Logged before any decision, so requests refused for their key or met with a raw reply count
    // in actions() too. A directly connected slot of the signal below can still change how this
    // very request is answered.
    log_.append(request);
    emit request_received(request.action);

    // A raw reply skips the key check and act(), so the stored collections stay as they were.
    if (raw_reply)
        return http_answer(raw_reply->status, raw_reply->reason.isEmpty() ? QByteArray("OK") : raw_reply->reason,
                           raw_reply->headers, raw_reply->body);

    QJsonValue result;
    QString error;
    // A wrong key wins over an error set for the action, and either one keeps act() from running:
    // an addNote that is told to fail adds nothing.
    if (!api_key.isEmpty() && request.key.toString() != api_key)
        error = QStringLiteral("valid api key must be provided");
    else if (errors.contains(request.action))
        error = errors.value(request.action);
    else
        std::tie(result, error) = act(request.action, request.params);
    // One of the two members is null in every reply, and errors too travel with HTTP status 200.
    const QJsonObject reply{{QStringLiteral("result"), error.isEmpty() ? result : QJsonValue()},
                            {QStringLiteral("error"), error.isEmpty() ? QJsonValue() : QJsonValue(error)}};
    return http_answer(200, "OK", {{"Content-Type", "application/json"}},
                       QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// The first check that fails gives the reason, in the order model, deck, empty first field,
// duplicate.
std::pair<QJsonValue, QString> FakeAnkiConnect::can_add(const QJsonObject &note) const
{
    const QString model = note.value(u"modelName").toString();
    const QString deck = note.value(u"deckName").toString();
    if (!models.contains(model))
        return {false, QStringLiteral("model was not found: ") + model};
    if (!decks.contains(deck))
        return {false, QStringLiteral("deck was not found: ") + deck};
    // The first field is the first in the model's own list, whatever the order in the note. A
    // model without fields gives an empty name here.
    const QString first_name = models.value(model).value(0);
    const QString first = note.value(u"fields").toObject().value(first_name).toString();
    if (first.trimmed().isEmpty())
        return {false, QStringLiteral("cannot create note because it is empty")};
    // The deck plays no part: the same first field in another deck is still a duplicate, but under
    // another model it is not. The text is compared untrimmed, so "a" and "a " differ.
    for (const Note &existing : notes)
        if (existing.model == model && existing.fields.value(first_name) == first)
            return {false, QStringLiteral("cannot create note because it is a duplicate")};
    return {true, QString()};
}

std::pair<QJsonValue, QString> FakeAnkiConnect::act(const QString &action, const QJsonObject &params)
{
    const auto names = [](const QStringList &list) { return QJsonValue(QJsonArray::fromStringList(list)); };
    if (action == u"version")
        return {6, {}};
    if (action == u"deckNames")
        return {names(decks), {}};
    if (action == u"createDeck") {
        const QString deck = params.value(u"deck").toString();
        if (!decks.contains(deck))
            decks << deck;
        // Decks and notes draw on the same counter, and asking for a deck that exists uses up a
        // number as well.
        return {double(next_id_++), {}};
    }
    if (action == u"modelNames")
        return {names(models.keys()), {}};
    if (action == u"modelFieldNames") {
        const QString model = params.value(u"modelName").toString();
        if (!models.contains(model))
            return {{}, QStringLiteral("model was not found: ") + model};
        return {names(models.value(model)), {}};
    }
    if (action == u"createModel") {
        const QString model = params.value(u"modelName").toString();
        if (models.contains(model))
            return {{}, QStringLiteral("Model name already exists")};
        QStringList fields;
        for (const QJsonValue &field : params.value(u"inOrderFields").toArray())
            fields << field.toString();
        if (fields.isEmpty() || params.value(u"cardTemplates").toArray().isEmpty())
            return {{}, QStringLiteral("Must provide at least one field for inOrderFields")};
        models.insert(model, fields);
        model_definitions.insert(model, params);
        return {QJsonObject{{QStringLiteral("name"), model}}, {}};
    }
    // With knows_error_detail off, this action falls through to "unsupported action" at the end,
    // and a caller is left with canAddNotes.
    if (action == u"canAddNotesWithErrorDetail" && knows_error_detail) {
        QJsonArray verdicts;
        // Each note is judged against the stored notes only, so two equal new notes in one request
        // both get true.
        for (const QJsonValue &note : params.value(u"notes").toArray()) {
            const auto [can, why] = can_add(note.toObject());
            QJsonObject verdict{{QStringLiteral("canAdd"), can}};
            if (!why.isEmpty())
                verdict.insert(QStringLiteral("error"), why);
            verdicts.append(verdict);
        }
        return {verdicts, {}};
    }
    if (action == u"canAddNotes") {
        QJsonArray verdicts;
        for (const QJsonValue &note : params.value(u"notes").toArray())
            verdicts.append(can_add(note.toObject()).first);
        return {verdicts, {}};
    }
    if (action == u"addNote") {
        const QJsonObject note = params.value(u"note").toObject();
        // Checked again here, whatever an earlier canAddNotes said, because notes may have been
        // added since.
        const auto [can, why] = can_add(note);
        if (!can.toBool())
            return {{}, why};
        Note added;
        added.deck = note.value(u"deckName").toString();
        added.model = note.value(u"modelName").toString();
        const QJsonObject fields = note.value(u"fields").toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            added.fields.insert(it.key(), it.value().toString());
        for (const QJsonValue &tag : note.value(u"tags").toArray())
            added.tags << tag.toString();
        notes << added;
        return {double(next_id_++), {}};
    }
    if (action == u"storeMediaFile") {
        QString name = params.value(u"filename").toString();
        const QByteArray data = QByteArray::fromBase64(params.value(u"data").toString().toLatin1());
        if (name.isEmpty() || data.isEmpty())
            return {{}, QStringLiteral("You must provide a \"data\", \"path\", or \"url\" field.")};
        // As Anki does without deleteExisting: a different file of that name keeps it.
        if (media.contains(name) && media.value(name) != data && !params.value(u"deleteExisting").toBool(true)) {
            // "a.mp3" has its last dot at 1 and becomes "a-1.mp3". When deleteExisting is absent
            // it counts as true, and the old file is replaced under its own name.
            const qsizetype dot = name.lastIndexOf(u'.');
            name = name.left(dot) + QStringLiteral("-1") + name.mid(dot);
        }
        media.insert(name, data);
        // The name may differ from the one asked for, so a caller must refer to the file by this
        // one.
        return {name, {}};
    }
    if (action == u"guiBrowse") {
        browsed << params.value(u"query").toString();
        return {QJsonArray{}, {}};
    }
    return {{}, QStringLiteral("unsupported action")};
}

}  // namespace velmora::testing
