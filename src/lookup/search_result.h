#pragma once
// What a search of the declension service, or a register choice, found for a lemma, and the
// register it goes on from.

#include "html/page.h"
#include "pages/declension_page.h"
#include "pages/headword_line.h"
#include "services/http_client.h"
#include "table/declension_table.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora::lookup {

// A result, kept in the in-run cache: the page shown in its session, so that a register
// choice can go on from it.
struct SearchResult {
    QString lemma;
    services::HttpSessionPtr session;
    html::PagePtr page;
    QList<pages::RegisterEntry> register_entries;
    qsizetype current_entry = 0;                  // the entry the page shows: the first, for a search's own
    std::optional<pages::HeadwordLine> headword;  // of the page
};

// The in-run cache's key for a register entry's result: its lemma and the entry (whose postback
// argument is its row, the same in every session).
QString entry_key(const QString &lemma, const pages::RegisterEntry &entry);

// What the register picker's buttons act on.
struct RegisterContext {
    SearchResult result;
    QString input;            // the trimmed input of the lookup, for highlighting
    bool from_cache = false;  // its session may be unknown to the server by now
};

// What a worker thread made of a result page of the declension service.
struct ResultPageRead {
    html::PagePtr page;
    bool lost_session = false;                     // see pages::looks_like_a_lost_session
    QList<pages::RegisterEntry> register_entries;  // when read for a search
    table::BuiltTable table;                       // for `input`, or its notice
    std::optional<pages::HeadwordLine> headword;
};

// Runs on a worker thread: everything it uses is its own. `register_lemma` empty: the
// register is not read (a register choice's page).
ResultPageRead read_result_page(const services::HttpResponse &response, const QString &register_lemma,
                                const QString &input);

// An article found: the result, and its table built for the input, or the builder's notice.
struct Article {
    SearchResult result;
    table::BuiltTable table;
    // Whether there is a table to show: the one place that decides it (the builder's notice
    // says the page has no inflection table, or a table without a row).
    bool has_table() const { return !table.notice; }
};

// The article a result page shows in `session`: its register `entries` (a search's own, or the
// register a choice was made in), with `entry` the one shown.
Article article_from(ResultPageRead read, const QString &lemma, services::HttpSessionPtr session,
                     QList<pages::RegisterEntry> entries, qsizetype entry);

}  // namespace velmora::lookup
