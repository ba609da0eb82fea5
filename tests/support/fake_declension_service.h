#pragma once
// The declension dictionary, played locally as an ASP.NET Web Forms page at /dictua/.
//
// - GET /dictua/ answers the form page. A request without a known ASP.NET_SessionId cookie
//   opens a new session and gets "Set-Cookie: ASP.NET_SessionId=<random>; path=/; HttpOnly".
// - POST /dictua/ with "ctl00$ContentPlaceHolder1$search.x" is a search for the value of
//   "ctl00$ContentPlaceHolder1$tsearch"; it answers the page added for that lemma, or a page
//   with the form and no inflection table.
// - POST /dictua/ with __EVENTTARGET=ctl00$ContentPlaceHolder1$dgv and __EVENTARGUMENT=Select$N
//   answers the page added for Select$N.
// Both posts must echo the hidden fields (__VIEWSTATE, __VIEWSTATEGENERATOR,
// __EVENTVALIDATION) exactly as this session was last given them and carry the session's
// cookie; otherwise the mismatch is recorded and answered as configured.
//
// Pages are templates: "{{HIDDEN}}" becomes the session's three hidden inputs, and in a page
// that already has the hidden inputs (a real saved page) their values are replaced by the
// session's. Every page served, form page included, gets fresh values.

#include "https_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora::testing {

struct DeclensionSession {
    QByteArray id;
    QByteArray view_state;            // as last given
    QByteArray event_validation;      // as last given
    QByteArray view_state_generator;  // as last given
    QString last_search;              // the lemma of the last search, "" before one
    int pages_served = 0;
};

class FakeDeclensionService {
public:
    enum class MismatchAnswer {
        ErrorPage500,      // status 500 and an error page about invalid view state (ASP.NET-like)
        PageWithoutTable,  // status 200, the form page without an inflection table
        Ignore,            // answer as if everything matched (the mismatch is still recorded)
    };
    enum class CharsetDeclaration {
        Header,    // Content-Type: text/html; charset=NAME
        MetaOnly,  // Content-Type: text/html, and <meta charset="NAME"> in the page
        None,      // Content-Type: text/html, nothing in the page
    };

    FakeDeclensionService();  // listens at once; qFatal if it cannot

    // Searching `lemma` answers `page` (a template, UTF-8).
    void add_search_result(const QString &lemma, const QByteArray &page);
    // The register postback `select_value` ("Select$1") answers `page`. With `after_search`,
    // only when the session's last search was that lemma (taking precedence over a general one).
    void add_choice_result(const QString &select_value, const QByteArray &page, const QString &after_search = {});
    // Replaces the page GET /dictua/ answers (e.g. a page without the form).
    void set_form_page(const QByteArray &page);

    // Faults on demand.
    void set_mismatch_answer(MismatchAnswer answer);
    void set_status_for(const QByteArray &method, int status);  // 0 clears; "GET" or "POST"
    void set_stall_ms(int stall_ms);
    void set_drip_ms(int drip_interval_ms);
    // Requests of `method` are answered through `hops` redirects of `status`. A POST answered
    // by 301/302/303 is handled at once and its page served at the end of the GET chain;
    // with 307/308 the POST itself travels down the chain and is handled at its end.
    void set_redirect_chain(const QByteArray &method, int hops, int status = 302);
    // Encodes every page in `charset` (e.g. "windows-1251") and declares it as asked.
    void set_charset(const QByteArray &charset, CharsetDeclaration where = CharsetDeclaration::Header);
    // Overrides any answer: return a reply to send it instead of the normal one.
    void set_override(std::function<std::optional<HttpReply>(const LoggedRequest &)> hook);

    QUrl base() const;  // https://127.0.0.1:PORT/dictua/
    // Makes the service look `round_trip_ms` away (see HttpsServer::set_latency_ms).
    void set_latency_ms(int round_trip_ms) { server_.set_latency_ms(round_trip_ms); }
    // The answer to one request, as this service's own server gives it; lets one server
    // play several services.
    HttpReply answer(const LoggedRequest &request) { return handle(request); }

    HttpsServer &server() { return server_; }
    const HttpsServer &server() const { return server_; }
    QList<LoggedRequest> requests() const { return server_.requests(); }

    // Mismatches seen: one human-readable line each ("POST 3: __VIEWSTATE differs", ...).
    QStringList mismatches() const { return mismatches_; }
    int sessions_opened() const { return int(sessions_.size()) + forgotten_sessions_; }
    // The server forgets every session (as after a restart or a session time-out): a post
    // with an old cookie is then a mismatch.
    void forget_sessions();
    std::optional<DeclensionSession> session(const QByteArray &id) const;

    // The last POST received: its decoded fields in order, and its raw body.
    QList<std::pair<QString, QString>> last_post_fields() const;
    QByteArray last_post_body() const;

    // Decodes an application/x-www-form-urlencoded body ("+" as space, %XX as UTF-8 bytes).
    static QList<std::pair<QString, QString>> decode_form(const QByteArray &body);
    // The default form page: the form with the search box, no table, no register.
    static QByteArray default_form_page();

private:
    HttpReply handle(const LoggedRequest &request);
    HttpReply handle_post(const LoggedRequest &request, DeclensionSession *&session);
    HttpReply page_reply(DeclensionSession &session, const QByteArray &page, int status = 200);
    DeclensionSession *find_session(const LoggedRequest &request);
    DeclensionSession &new_session();
    QByteArray render(DeclensionSession &session, const QByteArray &page);
    QByteArray random_token(int bytes);

    HttpsServer server_;
    QByteArray form_page_;
    QHash<QString, QByteArray> search_results_;
    QHash<QString, QByteArray> choice_results_;  // key: after_search + "\n" + select_value
    QHash<QByteArray, DeclensionSession> sessions_;
    int forgotten_sessions_ = 0;
    struct Pending {
        int hops = 0;
        HttpReply reply;
    };
    QHash<QByteArray, Pending> pending_;  // redirect token -> the reply at the end of the chain
    QStringList mismatches_;
    MismatchAnswer mismatch_answer_ = MismatchAnswer::ErrorPage500;
    QHash<QByteArray, int> status_for_;
    int stall_ms_ = 0;
    int drip_ms_ = 0;
    QByteArray redirect_method_;
    int redirect_hops_ = 0;
    int redirect_status_ = 302;
    QByteArray charset_ = "utf-8";
    CharsetDeclaration charset_where_ = CharsetDeclaration::Header;
    std::function<std::optional<HttpReply>(const LoggedRequest &)> override_;
    quint64 counter_ = 0;
    int posts_handled_ = 0;
    QByteArray cookie_to_set_;  // the id of a session opened while handling this request
};

}  // namespace velmora::testing
