/*
 * Plays a word dictionary's web site on a local HTTPS server. Tests register pages under words and
 * recordings under paths, and handle() looks them up when a request comes in, so registrations and
 * faults can change between requests. A fault status wins over everything else, then come raw
 * replies, audio files, searches and at last a 404. Words are matched exactly, capitals included.
 */
#include "fake_lemma_service.h"

#include <QtGlobal>

namespace velmora::testing {

namespace {

// Quotes are escaped too, so the result fits a double-quoted attribute such as the audio src as
// well as plain text.
QByteArray escape(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

// The head and the side boxes both kinds of page share. Each side box heading is an
// h4.text-uppercase inside a link, as on the real service.
QByteArray page_head(const QByteArray &title)
{
    // The title goes in as given, so callers escape its variable part first. Five divs stay open
    // here, and page_tail closes those five.
    return "<!DOCTYPE html>\n<html lang=\"uk\">\n<head>\n<meta charset=\"utf-8\" />\n<title>" + title
        + "</title>\n</head>\n<body>\n<div class=\"body\">\n<div role=\"main\" class=\"main\">\n"
          "<div class=\"container\">\n<div class=\"row\">\n<div class=\"col-lg-8\">\n";
}

QByteArray side_boxes()
{
    QByteArray html = "<div class=\"row\">\n";
    const std::pair<const char *, const char *> boxes[] = {
        {"names.php", "ЗВЕРТАННЯ"},
        {"pravopys.php", "НОВИЙ ПРАВОПИС"},
        {"user_dict.php", "СЛОВНИКАРНЯ"},
    };
    for (const auto &[href, heading] : boxes) {
        html += "<div class=\"col-lg-6 col-md-6\"><div class=\"featured-box featured-box-tertiary\">"
                "<div class=\"box-content\">\n<a href=\"";
        html += href;
        html += "\" target=\"_self\" class=\"no_underline\"><h4 class=\"text-uppercase\">";
        html += heading;
        html += "</h4></a>\n<p>…</p>\n</div></div></div>\n";
    }
    return html + "</div>\n";
}

const QByteArray page_tail = "</div>\n</div>\n</div>\n</div>\n</div>\n</body>\n</html>\n";

// Returns -1 for a character that is no hex digit, which lets decode_search_word leave a broken
// escape as it stands.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

FakeLemmaService::FakeLemmaService()
{
    if (!server_.listen())
        qFatal("FakeLemmaService: cannot listen");
    server_.set_handler([this](const LoggedRequest &request) { return handle(request); });
}

void FakeLemmaService::add_word(const QString &word, const QStringList &headings, const QString &audio_src)
{
    add_page(word, word_page(word, headings, audio_src));
}

void FakeLemmaService::add_page(const QString &word, const QByteArray &html, const QByteArray &content_type)
{
    // Registering a word again replaces its earlier page, whether that came from here or from
    // add_word.
    pages_.insert(word, Page{html, content_type});
}

void FakeLemmaService::add_audio(const QString &path, const QByteArray &bytes, int status, int stall_ms)
{
    // The key is compared with the raw request path: no query, and percent escapes not decoded.
    audio_.insert(path, Audio{bytes, status, stall_ms});
}

void FakeLemmaService::add_audio_reply(const QString &path, const HttpReply &reply)
{
    // Kept apart from audio_ because handle() looks here first, so a raw reply hides an add_audio
    // entry at the same path.
    audio_replies_.insert(path, reply);
}

void FakeLemmaService::set_status(int status) { status_ = status; }

void FakeLemmaService::set_stall_ms(int stall_ms) { stall_ms_ = stall_ms; }

void FakeLemmaService::set_redirect_chain(int hops) { redirect_hops_ = hops; }

QByteArray FakeLemmaService::word_page(const QString &word, const QStringList &headings, const QString &audio_src)
{
    QByteArray html = page_head(escape(word) + " - тлумачення, словозміна");
    bool first = true;
    for (const QString &heading : headings) {
        html += "<div class=\"featured-box featured-box-primary\">\n<div class=\"box-content\">\n"
                "<h4 class=\"text-uppercase\">"
            + escape(heading);
        // The audio element sits inside the h4, after the heading's text, so the two share one
        // parent.
        if (first && !audio_src.isEmpty())
            html += "<audio src=\"" + escape(audio_src) + "\" preload=\"none\"></audio>";
        html += "</h4>\n<div class=\"toggle-content\"><p><b>" + escape(heading) + "</b> …</p></div>\n</div>\n</div>\n";
        first = false;
    }
    return html + page_tail;
}

QByteArray FakeLemmaService::not_found_page(const QString &word)
{
    QByteArray html = page_head(escape(word.toUpper()) + " - не знайдено...");
    html += "<div class=\"alert alert-danger alert-dismissible\" role=\"alert\">\n"
            "<strong>Ой-ой!</strong> Слово \"<strong>"
        + escape(word) + "</strong>\" відсутнє в базі! Будь ласка, перевірте правильність написання.\n</div>\n";
    html += side_boxes();
    return html + page_tail;
}

QString FakeLemmaService::decode_search_word(const QByteArray &query)
{
    for (const QByteArray &pair : query.split('&')) {
        if (!pair.startsWith("swrd="))
            continue;
        // Skips the five characters of "swrd=". The first such pair decides the result, and later
        // ones are not looked at.
        const QByteArray value = pair.mid(5);
        // Bytes are gathered first and decoded as UTF-8 at the end, because one Cyrillic letter
        // spans two escapes: %D0%BA becomes the bytes D0 BA, which together make "к".
        QByteArray bytes;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '+') {
                bytes += ' ';
            } else if (c == '%' && i + 2 < value.size() && hex_value(value[i + 1]) >= 0
                       && hex_value(value[i + 2]) >= 0) {
                // Needs two hex digits after the percent sign: "%D0" gives 13 * 16 + 0 = 208. A
                // cut-off escape such as "%4" at the end is kept literally by the last branch.
                bytes += char(hex_value(value[i + 1]) * 16 + hex_value(value[i + 2]));
                i += 2;
            } else {
                bytes += c;
            }
        }
        return QString::fromUtf8(bytes);
    }
    return QString();
}

QUrl FakeLemmaService::base() const { return server_.url(QStringLiteral("/index.php")); }

QUrl FakeLemmaService::root() const { return server_.url(QStringLiteral("/")); }

QStringList FakeLemmaService::searched_words() const
{
    QStringList words;
    for (const LoggedRequest &request : server_.requests()) {
        if (request.path != "/index.php")
            continue;
        const QString word = decode_search_word(request.query);
        // Requests with hop= come from this service's own redirects. Skipping them counts a search
        // once: a chain of two hops makes three requests but adds one word.
        if (!word.isNull() && !request.query.contains("hop="))
            words.append(word);
    }
    return words;
}

HttpReply FakeLemmaService::handle(const LoggedRequest &request)
{
    HttpReply reply;
    if (status_ != 0) {
        reply = HttpReply::html("<html><body><h1>" + QByteArray::number(status_) + "</h1></body></html>", status_);
    } else if (auto raw = audio_replies_.constFind(QString::fromUtf8(request.path)); raw != audio_replies_.cend()) {
        reply = *raw;
    } else if (auto audio = audio_.constFind(QString::fromUtf8(request.path)); audio != audio_.cend()) {
        reply.status = audio->status;
        // An error status turns the recording into a small HTML page, and the registered bytes are
        // not sent.
        reply.headers = {{"Content-Type", audio->status < 400 ? "audio/mpeg" : "text/html; charset=utf-8"}};
        reply.body = audio->status < 400 ? audio->bytes : QByteArray("<html><body>error</body></html>");
        reply.stall_ms = audio->stall_ms;
    } else if (request.path == "/index.php" && request.method == "GET") {
        const QString word = decode_search_word(request.query);
        int hop = 0;
        for (const QByteArray &pair : request.query.split('&'))
            if (pair.startsWith("hop="))
                hop = pair.mid(4).toInt();
        // With redirect_hops_ at 2, a plain search goes to hop=1, that one to hop=2, and the third
        // request gets its page. Unknown words pass through the same chain.
        if (hop < redirect_hops_) {
            QByteArray query = request.query;
            // Drops the previous marker before a new one is appended, so the query carries a
            // single hop value however long the chain is.
            if (hop > 0)
                query.truncate(query.lastIndexOf("&hop="));
            reply = HttpReply::redirect("/index.php?" + query + "&hop=" + QByteArray::number(hop + 1));
        } else if (auto page = pages_.constFind(word); page != pages_.cend()) {
            reply = HttpReply::html(page->body, 200, page->content_type);
        } else {
            reply = HttpReply::html(not_found_page(word));
        }
    } else {
        reply = HttpReply::html("<html><body><h1>404</h1></body></html>", 404);
    }
    // The longer of the two stalls applies, not their sum: 200 ms on the recording and 500 ms on
    // the service wait 500 ms.
    if (stall_ms_ > 0)
        reply.stall_ms = qMax(reply.stall_ms, stall_ms_);
    return reply;
}

}  // namespace velmora::testing
