#pragma once
// The lemma dictionary, played locally. GET /index.php?swrd=<form-encoded word> answers the
// page registered for the decoded word ("+" is a space, %XX are UTF-8 bytes); a word it does
// not know gets the "not found" page, whose only h4.text-uppercase headings are the side
// boxes' headings wrapped in links, as on the real service. Audio files are served from the
// paths given to add_audio. Faults: a status for everything, a stall, redirect chains.

#include "https_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace velmora::testing {

class FakeLemmaService {
public:
    FakeLemmaService();  // listens at once; qFatal if it cannot

    // A page like the real result page: one featured box per heading, each
    // <h4 class="text-uppercase">HEADING<audio src="AUDIO"></audio></h4> (the audio element
    // only in the first heading, and only when audio_src is given), with <meta charset="utf-8">.
    void add_word(const QString &word, const QStringList &headings, const QString &audio_src = {});
    // A raw page for the word, served with this Content-Type.
    void add_page(const QString &word, const QByteArray &html,
                  const QByteArray &content_type = "text/html; charset=utf-8");
    // A file at `path` ("/audio/knyha.mp3"), served as audio/mpeg.
    void add_audio(const QString &path, const QByteArray &bytes, int status = 200, int stall_ms = 0);
    // Any reply at `path`: a recording of another type or size, a redirect, ...
    void add_audio_reply(const QString &path, const HttpReply &reply);

    void set_status(int status);        // 0: normal; otherwise every answer has this status
    void set_stall_ms(int stall_ms);    // every answer waits this long before a byte is sent
    void set_redirect_chain(int hops);  // the search answers with `hops` 302s before the page

    // The page a word without its own page gets.
    static QByteArray not_found_page(const QString &word);
    // The page add_word builds.
    static QByteArray word_page(const QString &word, const QStringList &headings, const QString &audio_src = {});
    // The swrd value of a query string, decoded as a form-encoded UTF-8 value; null if absent.
    static QString decode_search_word(const QByteArray &query);

    QUrl base() const;  // https://127.0.0.1:PORT/index.php
    QUrl root() const;  // https://127.0.0.1:PORT/
    // Makes the service look `round_trip_ms` away (see HttpsServer::set_latency_ms).
    void set_latency_ms(int round_trip_ms) { server_.set_latency_ms(round_trip_ms); }
    // The answer to one request, as this service's own server gives it; lets one server
    // play several services.
    HttpReply answer(const LoggedRequest &request) { return handle(request); }

    HttpsServer &server() { return server_; }
    const HttpsServer &server() const { return server_; }
    QList<LoggedRequest> requests() const { return server_.requests(); }
    // The decoded words of every search request received, in order.
    QStringList searched_words() const;

private:
    struct Page {
        QByteArray body;
        QByteArray content_type;
    };
    struct Audio {
        QByteArray bytes;
        int status = 200;
        int stall_ms = 0;
    };
    HttpReply handle(const LoggedRequest &request);

    HttpsServer server_;
    QHash<QString, Page> pages_;
    QHash<QString, Audio> audio_;
    QHash<QString, HttpReply> audio_replies_;
    int status_ = 0;
    int stall_ms_ = 0;
    int redirect_hops_ = 0;
};

}  // namespace velmora::testing
