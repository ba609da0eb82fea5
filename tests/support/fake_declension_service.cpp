/*
 * Plays an ASP.NET Web Forms dictionary inside a test: it serves pages, remembers per session
 * which hidden values went out last, and checks that posts echo them. A request enters at handle,
 * which tries the override, the path, a forced status and redirects before it reaches the form
 * page or handle_post. Pages go out through page_reply and render, and render both writes fresh
 * hidden values into the page and stores them in the session, so the next post is judged against
 * the page served last. Results and faults are set up beforehand and read while a request is being
 * answered.
 */
#include "fake_declension_service.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <algorithm>

namespace velmora::testing {

namespace {

const QByteArray hidden_placeholder = "{{HIDDEN}}";
const QByteArray view_state_generator = "7AC6B68E";
// The order matches the array of session values in handle_post, which pairs the two by index;
// change both together.
const char *const hidden_names[] = {"__VIEWSTATE", "__VIEWSTATEGENERATOR", "__EVENTVALIDATION"};
// The __EVENTTARGET value by which handle_post knows a register postback.
const QString register_target = QStringLiteral("ctl00$ContentPlaceHolder1$dgv");

// The value attribute of the hidden input `name` in `page`; null when the page has none.
QRegularExpression hidden_input_pattern(const char *name)
{
    // Three groups: the tag up to the opening quote of value, the value itself, the closing quote.
    // Render puts groups 1 and 3 back around a new value. The name attribute has to come before
    // value in the tag, and [^>] keeps the match inside one tag.
    return QRegularExpression(
        QStringLiteral("(<input\\s[^>]*?name=\"%1\"[^>]*?value=\")([^\"]*)(\")").arg(QLatin1String(name)));
}

// A null result matters to the caller: render stores it in the session, and handle_post then does
// not ask for that field.
QByteArray hidden_value(const QString &page, const char *name)
{
    const QRegularExpressionMatch match = hidden_input_pattern(name).match(page);
    return match.hasMatch() ? match.captured(2).toUtf8() : QByteArray();
}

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

// Gathers raw bytes first and decodes UTF-8 once at the end, because one character may span
// several escapes: "%D0%BA" gives the bytes D0 BA, which together are "к". A "%" without two hex
// digits after it is kept as it stands.
QString decode_component(const QByteArray &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            // For "%D0" this is 13 * 16 + 0 = 208; the cast keeps the byte whether char is signed
            // or not.
            bytes += char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes);
}

// The first field of that name wins. nullopt means the field is absent, which callers tell apart
// from a field sent with an empty value.
std::optional<QString> field(const QList<std::pair<QString, QString>> &fields, const QString &name)
{
    for (const auto &[key, value] : fields)
        if (key == name)
            return value;
    return std::nullopt;
}

// Gives 0 when the key is absent or its value is no number, so a request without "hop" counts as
// the start of a redirect chain.
int query_int(const QByteArray &query, const QByteArray &key)
{
    for (const QByteArray &pair : query.split('&'))
        if (pair.startsWith(key + '='))
            return pair.mid(key.size() + 1).toInt();
    return 0;
}

// Returns the raw value without percent-decoding; the redirect tokens looked up this way are plain
// hex. Matching on key plus "=" keeps "r" from matching a longer key that starts with r.
QByteArray query_value(const QByteArray &query, const QByteArray &key)
{
    for (const QByteArray &pair : query.split('&'))
        if (pair.startsWith(key + '='))
            return pair.mid(key.size() + 1);
    return QByteArray();
}

// Encodes `text` in `charset`; a character the charset lacks (such as the stress mark U+0301
// in windows-1251) becomes a numeric character reference, so the parsed page keeps it.
QByteArray encode_with_references(const QString &text, const QByteArray &charset)
{
    QHash<char32_t, QByteArray> cache;
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t code_point : text.toUcs4()) {
        // ASCII goes out unchanged, so the charset must agree with ASCII in that range, as
        // windows-1251 does. Markup therefore stays intact.
        if (code_point < 0x80) {
            out += char(code_point);
            continue;
        }
        auto found = cache.constFind(code_point);
        if (found == cache.cend()) {
            const QString single = QString::fromUcs4(&code_point, 1);
            // A fresh encoder for each new character, so that an error on one does not mark the
            // next.
            QStringEncoder encoder(charset.constData(), QStringConverter::Flag::Stateless);
            const QByteArray bytes = encoder.encode(single);
            QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
            const QString back = decoder.decode(bytes);
            // The round trip catches an encoder that substitutes another character without
            // reporting an error. In windows-1251 "к" becomes the byte EA, while U+0301 becomes
            // "&#769;".
            found = cache.insert(
                code_point,
                !encoder.hasError() && back == single ? bytes : "&#" + QByteArray::number(quint32(code_point)) + ';');
        }
        out += *found;
    }
    return out;
}

const QByteArray invalid_state_page =
    "<html>\r\n<head><title>Validation of viewstate MAC failed.</title></head>\r\n<body>\r\n"
    "<h1>Server Error in '/dictua' Application.</h1>\r\n"
    "<h2><i>Validation of viewstate MAC failed. The state information is invalid for this page "
    "and might be corrupted.</i></h2>\r\n</body>\r\n</html>\r\n";

}  // namespace

FakeDeclensionService::FakeDeclensionService() : form_page_(default_form_page())
{
    if (!server_.listen())
        qFatal("FakeDeclensionService: cannot listen");
    // The handler captures this, so the object must stay at its address while the server can call
    // it.
    server_.set_handler([this](const LoggedRequest &request) { return handle(request); });
}

void FakeDeclensionService::add_search_result(const QString &lemma, const QByteArray &page)
{
    search_results_.insert(lemma, page);
}

// An empty after_search gives the key "\nSelect$1", the general entry that handle_post tries
// second. Adding the same pair again replaces the page.
void FakeDeclensionService::add_choice_result(const QString &select_value, const QByteArray &page,
                                              const QString &after_search)
{
    choice_results_.insert(after_search + u'\n' + select_value, page);
}

// This page also answers mismatched posts under PageWithoutTable, but a search for an unknown
// lemma gets default_form_page() instead. A page with neither the placeholder nor hidden inputs
// leaves the session with null values, and the next post is then not checked for them.
void FakeDeclensionService::set_form_page(const QByteArray &page) { form_page_ = page; }

void FakeDeclensionService::set_mismatch_answer(MismatchAnswer answer) { mismatch_answer_ = answer; }

// A forced status is answered before any session is looked up, so it opens no session, and such a
// post is neither counted nor checked.
void FakeDeclensionService::set_status_for(const QByteArray &method, int status)
{
    if (status == 0)
        status_for_.remove(method);
    else
        status_for_.insert(method, status);
}

void FakeDeclensionService::set_stall_ms(int stall_ms) { stall_ms_ = stall_ms; }

void FakeDeclensionService::set_drip_ms(int drip_interval_ms) { drip_ms_ = drip_interval_ms; }

// One chain setting at a time: a second call replaces the first, whatever its method. Zero hops
// switches redirects off, since no hop number is below 0.
void FakeDeclensionService::set_redirect_chain(const QByteArray &method, int hops, int status)
{
    redirect_method_ = method;
    redirect_hops_ = hops;
    redirect_status_ = status;
}

// Stops the test at setup for an unknown charset name, before encode_with_references has to rely
// on it.
void FakeDeclensionService::set_charset(const QByteArray &charset, CharsetDeclaration where)
{
    if (!QStringEncoder(charset.constData()).isValid())
        qFatal("FakeDeclensionService: Qt cannot encode %s", charset.constData());
    charset_ = charset;
    charset_where_ = where;
}

// The hook runs first in handle, ahead of the path check. Its reply still gets the Cache-Control
// header and the configured stall and drip.
void FakeDeclensionService::set_override(std::function<std::optional<HttpReply>(const LoggedRequest &)> hook)
{
    override_ = std::move(hook);
}

QUrl FakeDeclensionService::base() const { return server_.url(QStringLiteral("/dictua/")); }

void FakeDeclensionService::forget_sessions()
{
    // Count before clearing, so sessions_opened() stays a running total: two sessions, then a
    // forget, then one new session make 3.
    forgotten_sessions_ += int(sessions_.size());
    sessions_.clear();
}

std::optional<DeclensionSession> FakeDeclensionService::session(const QByteArray &id) const
{
    const auto found = sessions_.constFind(id);
    if (found == sessions_.cend())
        return std::nullopt;
    return *found;
}

QList<std::pair<QString, QString>> FakeDeclensionService::last_post_fields() const
{
    return decode_form(last_post_body());
}

// Walks this server's own log from the newest request back. Posts passed straight to answer() do
// not go through that server, so they are not found here.
QByteArray FakeDeclensionService::last_post_body() const
{
    const QList<LoggedRequest> log = server_.requests();
    for (auto it = log.crbegin(); it != log.crend(); ++it)
        if (it->method == "POST")
            return it->body;
    return QByteArray();
}

// Splits on "&" and the first "=" before decoding, so an escaped %26 or %3D stays part of its
// value. "a=b=c" gives "a" and "b=c"; a part without "=" becomes a name with an empty value. The
// early return matters because splitting an empty body would yield one empty field.
QList<std::pair<QString, QString>> FakeDeclensionService::decode_form(const QByteArray &body)
{
    QList<std::pair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            fields.emplaceBack(decode_component(pair), QString());
        else
            fields.emplaceBack(decode_component(pair.left(equals)), decode_component(pair.mid(equals + 1)));
    }
    return fields;
}

// The search button is an image input, which browsers submit as name.x and name.y; that is why
// handle_post looks for "search.x".
QByteArray FakeDeclensionService::default_form_page()
{
    return "\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" >\r\n<head><title>\r\n\tСловники України online\r\n"
           "</title></head>\r\n<body>\r\n    <form method=\"post\" action=\"./\" id=\"form1\">\r\n{{HIDDEN}}\r\n"
           "<table width=\"1002\" id=\"DictMainTab\">\r\n<tr>\r\n<td style=\"width: 252px\">\r\n"
           "<div id=\"ContentPlaceHolder1_panel1\">\r\n"
           "<input name=\"ctl00$ContentPlaceHolder1$tsearch\" type=\"text\" id=\"ContentPlaceHolder1_tsearch\" />\r\n"
           "<input type=\"image\" name=\"ctl00$ContentPlaceHolder1$search\" id=\"ContentPlaceHolder1_search\" "
           "title=\"Пошук слова\" src=\"img/button/srh.gif\" align=\"top\" />\r\n</div>\r\n</td>\r\n"
           "<td id=\"article_full\">\r\n&nbsp;</td>\r\n</tr>\r\n</table>\r\n</form>\r\n</body>\r\n</html>\r\n";
}

// Returns raw bytes, not text: callers must turn them into base64 or hex before they go into a
// page or URL.
QByteArray FakeDeclensionService::random_token(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw;
}

// The returned pointer reaches into sessions_ and may dangle after an insert or a clear. Handle
// and handle_post call new_session only when this gave null, so a found pointer is not outlived by
// the hash layout.
DeclensionSession *FakeDeclensionService::find_session(const LoggedRequest &request)
{
    for (const QByteArray &cookie : request.cookies()) {
        if (!cookie.startsWith("ASP.NET_SessionId="))
            continue;
        // 18 is the length of "ASP.NET_SessionId=". An unknown id does not end the search; a later
        // cookie may still match.
        const auto found = sessions_.find(cookie.mid(18));
        if (found != sessions_.end())
            return &*found;
    }
    return nullptr;
}

DeclensionSession &FakeDeclensionService::new_session()
{
    QByteArray id;
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyz012345";
    // The alphabet has 32 characters, so bounded(32) never picks the terminating NUL. Leaving the
    // id in cookie_to_set_ is what makes handle send the Set-Cookie header.
    for (int i = 0; i < 24; ++i)
        id += alphabet[QRandomGenerator::global()->bounded(32)];
    DeclensionSession session;
    session.id = id;
    cookie_to_set_ = id;
    return *sessions_.insert(id, session);
}

// Replaces the session's expected values, so a post built from an earlier page of the same session
// becomes a mismatch. The counter goes into both tokens and keeps them different from page to page
// even if the random parts were equal.
QByteArray FakeDeclensionService::render(DeclensionSession &session, const QByteArray &page)
{
    ++counter_;
    ++session.pages_served;
    const QByteArray view_state =
        ("/wEPDwUK" + (session.id + ':' + QByteArray::number(counter_) + ':' + random_token(24)).toBase64());
    const QByteArray event_validation = ("/wEdAA" + (QByteArray::number(counter_) + random_token(30)).toBase64());

    QString text = QString::fromUtf8(page);
    if (page.contains(hidden_placeholder)) {
        const QString inputs =
            QStringLiteral(
                "<input type=\"hidden\" name=\"__VIEWSTATE\" id=\"__VIEWSTATE\" value=\"%1\" />\r\n"
                "<input type=\"hidden\" name=\"__VIEWSTATEGENERATOR\" id=\"__VIEWSTATEGENERATOR\" value=\"%2\" />\r\n"
                "<input type=\"hidden\" name=\"__EVENTVALIDATION\" id=\"__EVENTVALIDATION\" value=\"%3\" />")
                .arg(QString::fromLatin1(view_state), QString::fromLatin1(view_state_generator),
                     QString::fromLatin1(event_validation));
        text.replace(QString::fromLatin1(hidden_placeholder), inputs);
    } else {
        // A saved page keeps its own __VIEWSTATEGENERATOR; the other two values are swapped. The
        // new values start with "/", so no digit can run into the \1 reference, and base64 holds
        // no backslash.
        text.replace(hidden_input_pattern("__VIEWSTATE"),
                     QStringLiteral("\\1%1\\3").arg(QString::fromLatin1(view_state)));
        text.replace(hidden_input_pattern("__EVENTVALIDATION"),
                     QStringLiteral("\\1%1\\3").arg(QString::fromLatin1(event_validation)));
    }
    // What the client must echo is exactly what this page carries.
    session.view_state = hidden_value(text, "__VIEWSTATE");
    session.view_state_generator = hidden_value(text, "__VIEWSTATEGENERATOR");
    session.event_validation = hidden_value(text, "__EVENTVALIDATION");

    // Inserted while the page is still text, so the tag is encoded along with the rest. Without a
    // head tag it goes at the very start.
    if (charset_where_ == CharsetDeclaration::MetaOnly) {
        const QString meta = QStringLiteral("<meta charset=\"%1\" />").arg(QString::fromLatin1(charset_));
        const QRegularExpressionMatch head =
            QRegularExpression(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption).match(text);
        if (head.hasMatch())
            text.insert(head.capturedEnd(), meta);
        else
            text.prepend(meta);
    }
    // UTF-8 can hold any character of the page, so no references are needed there.
    if (charset_.compare("utf-8", Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    return encode_with_references(text, charset_);
}

HttpReply FakeDeclensionService::page_reply(DeclensionSession &session, const QByteArray &page, int status)
{
    QByteArray content_type = "text/html";
    if (charset_where_ == CharsetDeclaration::Header)
        content_type += "; charset=" + charset_;
    return HttpReply::html(render(session, page), status, content_type);
}

HttpReply FakeDeclensionService::handle(const LoggedRequest &request)
{
    // Without this, a cookie left by the previous request would be sent again to a client that
    // opened no session.
    cookie_to_set_.clear();
    // The lambda lets its early returns share the tail below, which adds the cookie, headers and
    // delays.
    HttpReply reply = [&]() -> HttpReply {
        if (override_) {
            if (std::optional<HttpReply> forced = override_(request))
                return *forced;
        }
        if (request.path != "/dictua/")
            return HttpReply::html("<html><body><h1>404</h1></body></html>", 404);
        if (const int status = status_for_.value(request.method); status != 0)
            return HttpReply::html("<html><body><h2>Server Error</h2></body></html>", status);

        const int hop = query_int(request.query, "hop");
        // The rest of a post/redirect/get chain. With 3 hops the post itself redirects to hop=1,
        // that to hop=2, that to hop=3, and there 3 < 3 fails and the page is served: three
        // redirects. Take removes the entry, so fetching the same token again gives 404.
        if (const QByteArray token = query_value(request.query, "r"); !token.isEmpty() && request.method == "GET") {
            const auto pending = pending_.constFind(token);
            if (pending == pending_.cend())
                return HttpReply::html("<html><body>unknown redirect</body></html>", 404);
            if (hop < pending->hops)
                return HttpReply::redirect("/dictua/?r=" + token + "&hop=" + QByteArray::number(hop + 1),
                                           redirect_status_);
            return pending_.take(token).reply;
        }

        DeclensionSession *session = find_session(request);
        const bool redirect_here = request.method == redirect_method_ && hop < redirect_hops_;
        const bool keeps_method = redirect_status_ == 307 || redirect_status_ == 308;
        // Redirects here before anything is handled: a GET opens no session, and a 307 or 308 post
        // is neither counted nor checked, until the last hop.
        if (redirect_here && (request.method == "GET" || keeps_method))
            return HttpReply::redirect("/dictua/?hop=" + QByteArray::number(hop + 1), redirect_status_);

        HttpReply answer;
        if (request.method == "GET") {
            if (!session)
                session = &new_session();
            answer = page_reply(*session, form_page_);
        } else if (request.method == "POST") {
            answer = handle_post(request, session);
        } else {
            return HttpReply::html("<html><body>method not allowed</body></html>", 405);
        }
        // Only a POST with a status such as 302 gets this far with redirect_here set. It has
        // already been handled, so its mismatches are recorded and the session holds the new
        // values before the client follows the chain.
        if (redirect_here) {
            // Post/redirect/get: the page waits at the end of a chain of GETs; a new session's
            // cookie travels on the first redirect.
            const QByteArray token = random_token(12).toHex();
            pending_.insert(token, Pending{redirect_hops_, answer});
            return HttpReply::redirect("/dictua/?r=" + token + "&hop=1", redirect_status_);
        }
        return answer;
    }();
    if (!cookie_to_set_.isEmpty())
        reply.headers.emplaceBack("Set-Cookie", "ASP.NET_SessionId=" + cookie_to_set_ + "; path=/; HttpOnly");
    reply.headers.emplaceBack("Cache-Control", "private");
    // The service-wide stall is a minimum: a longer one set by an override's reply is kept.
    if (stall_ms_ > 0)
        reply.stall_ms = qMax(reply.stall_ms, stall_ms_);
    if (drip_ms_ > 0)
        reply.drip_interval_ms = drip_ms_;
    return reply;
}

// The session is passed by reference to a pointer because a post without a known cookie may open
// one here, visible to the caller too.
HttpReply FakeDeclensionService::handle_post(const LoggedRequest &request, DeclensionSession *&session)
{
    const QList<std::pair<QString, QString>> fields = decode_form(request.body);
    // Numbers start at 1 and count the posts that reach this point; the mismatch lines use them.
    const int post_number = ++posts_handled_;
    QStringList problems;
    if (!session) {
        problems << QStringLiteral("no known ASP.NET_SessionId cookie");
    } else {
        const QByteArray given[] = {session->view_state, session->view_state_generator, session->event_validation};
        for (int i = 0; i < 3; ++i) {
            // Null means the page last served had no such input, so the client had nothing to
            // echo.
            if (given[i].isNull())
                continue;
            const std::optional<QString> echoed = field(fields, QLatin1String(hidden_names[i]));
            if (!echoed)
                problems << QStringLiteral("%1 missing").arg(QLatin1String(hidden_names[i]));
            else if (echoed->toUtf8() != given[i])
                problems << QStringLiteral("%1 differs from the value last given").arg(QLatin1String(hidden_names[i]));
        }
    }

    const bool is_search = field(fields, QStringLiteral("ctl00$ContentPlaceHolder1$search.x")).has_value();
    const bool is_choice = field(fields, QStringLiteral("__EVENTTARGET")).value_or(QString()) == register_target;
    if (!is_search && !is_choice)
        problems << QStringLiteral("neither a search nor a register postback");

    // Problems are recorded in each mode, before the configured answer is chosen. The 500 page is
    // not rendered for a session, so the values the session expects stay as they were.
    if (!problems.isEmpty()) {
        for (const QString &problem : std::as_const(problems))
            mismatches_ << QStringLiteral("POST %1: %2").arg(post_number).arg(problem);
        if (mismatch_answer_ == MismatchAnswer::ErrorPage500)
            return HttpReply::html(invalid_state_page, 500);
        if (!session)
            session = &new_session();
        // A post that is neither a search nor a register choice gets the form page even under
        // Ignore, since no stored page could fit it.
        if (mismatch_answer_ == MismatchAnswer::PageWithoutTable || (!is_search && !is_choice))
            return page_reply(*session, form_page_);
    }

    // A post with both markers counts as a search. The lemma is matched exactly as decoded, and is
    // remembered even when no page was added for it, so later register choices can depend on it.
    if (is_search) {
        const QString lemma = field(fields, QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")).value_or(QString());
        session->last_search = lemma;
        return page_reply(*session, search_results_.value(lemma, default_form_page()));
    }
    const QString select_value = field(fields, QStringLiteral("__EVENTARGUMENT")).value_or(QString());
    // After a search for "замок", Select$1 is looked up as "замок\nSelect$1" first, then as
    // "\nSelect$1", then falls back to the default form. Null tells a missing entry from a stored
    // page.
    QByteArray page = choice_results_.value(session->last_search + u'\n' + select_value);
    if (page.isNull())
        page = choice_results_.value(u'\n' + select_value, default_form_page());
    return page_reply(*session, page);
}

}  // namespace velmora::testing
