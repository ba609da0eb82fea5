#pragma once
// The lookup engine: input → query word → lemma(s) → inflection table, and the register
// choices that follow. It knows no widget: the window sends it commands and shows what its
// signals say. Requests are asynchronous and cancellable; the form page of the declension
// service (in a new session) is fetched together with the lemma search, so that a new
// lemma costs two round trips. Results are kept in memory for the run (two LRU maps) and
// every lookup of the run can be stepped back and forth.

#include "ui/dialogs.h"
#include "lookup/failure.h"
#include "pages/headword_line.h"
#include "lookup/lru_cache.h"
#include "html/page.h"
#include "services/declension_service.h"
#include "pages/declension_page.h"
#include "pages/lemma_page.h"
#include "ui/dialogs.h"
#include "pages/headword_line.h"
#include "services/http_client.h"
#include "services/lemma_service.h"
#include "services/service_config.h"
#include "table/declension_table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmora::lookup {

class LookupController : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t cache_capacity = 200;
    // A form page older than this is not used for a search: the server may have forgotten
    // its session.
    static constexpr qint64 prepared_form_lifetime_ms = 10 * 60'000;

    // What a worker thread made of a result page of the declension service (lookup_controller.cpp).
    struct ResultPageRead;

    explicit LookupController(const services::ServiceConfig &config, QObject *parent = nullptr);
    ~LookupController() override;

    // Commands.
    void look_up(const QString &text);             // "取得" and Return
    void choose_lemma(const QString &lemma);       // a lemma picker button
    void choose_register_entry(qsizetype idx);     // a register picker button
    void cancel();                                 // Escape
    void back();                                   // Alt+Left, mouse back
    void forward();                                // Alt+Right, mouse forward

    // Opens the TLS connections to both services ahead of the first request; again when the
    // user starts typing after the connections may have gone idle.
    void warm_up_connections();
    void on_input_edited();

    bool busy() const { return busy_; }
    const std::optional<QUrl> &current_audio_url() const { return current_audio_url_; }
    const QList<pages::RegisterEntry> &current_dictua_homonyms() const { return current_dictua_homonyms_; }
    const QStringList &history() const { return history_; }
    qsizetype history_position() const { return history_pos_; }
    services::HttpClient &http() { return client_; }
    const services::ServiceConfig &config() const { return config_; }

signals:
    void status_changed(const QString &text);
    // Hide and empty both picker panels.
    void pickers_cleared();
    // The display of a table: first the audio URL as it now stands (for the pronunciation
    // button), then the rows or the notice that replace the view's content.
    void audio_url_shown(const std::optional<QUrl> &url);
    void table_ready(const table::BuiltTable &table);
    // The headword line of the article shown (before its table, or before the notice of an
    // article without one); nullopt when the page has none.
    void headword_shown(const std::optional<pages::HeadwordLine> &line);
    // The lemma picker (the view is emptied) and the register picker; `seen` holds, for each
    // entry, its headword line when an article of it was shown in this run.
    void lemma_choices(const QStringList &lemmas);
    void register_entries(const QList<pages::RegisterEntry> &entries, qsizetype current_idx,
                          const QList<std::optional<pages::HeadwordLine>> &seen);
    // A modal message: warnings, "no table" notices and failures. `details` holds the English
    // description of a failure, for the dialog's details; empty otherwise.
    void message(ui::DialogKind kind, const QString &title, const QString &text, const QString &details);
    // The lookup ended in a notice or a failure: the table on screen belongs to another word,
    // so the view is emptied and the pronunciation button made unavailable.
    void table_withdrawn();
    // History: the input of the lookup being shown again.
    void input_recalled(const QString &text);
    void busy_changed(bool busy);
    // A command has done all it will do (shown its result, its failure, or been cancelled).
    void idle();

private:
    // A form page in a new session, fetched ahead of the search that will use it.
    struct Prepared {
        services::HttpSessionPtr session;
        services::HttpJobPtr job;                 // while on its way
        html::PagePtr page;                       // when in
        std::optional<Failure> error;             // when it failed
        qint64 made_ms = 0;
    };
    // A search result, kept by lemma: the page last shown in its session, so that a
    // register choice can go on from it.
    struct SearchResult {
        QString lemma;
        services::HttpSessionPtr session;
        html::PagePtr page;
        QList<pages::RegisterEntry> homonyms;
        qsizetype current_idx = 0;
        std::optional<pages::HeadwordLine> headword;  // of the page
    };
    struct RegisterContext {
        SearchResult result;
        QString input;
        bool from_cache = false;  // its session may be unknown to the server by now
    };
    enum class Stage { Idle, Lemmas, Table, Choice };

    // Drops the command in progress without a word; true if there was one.
    bool abort_pending();
    void start_lookup(const QString &text, bool record_history);
    void prepare_form();
    bool prepared_usable() const;
    void on_lemma_search_finished();
    void after_lemmas(const pages::LemmaPage &found);
    void table_for_lemma(const QString &lemma);
    void post_search_when_ready();
    void on_search_finished();
    // `table`: the result's page built for this lookup's input.
    void show_search_result(const SearchResult &result, const table::BuiltTable &table, bool from_cache);
    void post_register_choice(bool retrying);
    void on_register_choice_finished(bool retrying);
    void show_register_choice(const ResultPageRead &read);
    void retry_register_choice();
    // Shows the headword line and the built table; false when the builder found none to show
    // (a notice instead).
    bool display(const table::BuiltTable &built, const std::optional<pages::HeadwordLine> &headword);
    void fail(const QString &prefix, const Failure &failure);
    // Ends the command with a dialog: drops its requests and, before the dialog appears,
    // replaces the work-in-progress status. A lookup (not a register choice) that ends so
    // also withdraws the table of the previous word; `headword`, the line of an article found
    // without a table, is shown in its place.
    void end_with_message(ui::DialogKind kind, const QString &title, const QString &text,
                          const QString &details = QString(),
                          const std::optional<pages::HeadwordLine> &headword = std::nullopt);
    // The page of a finished job; on a failed request or an unreadable page, fail() with
    // `prefix` and nothing.
    html::PagePtr page_or_fail(const services::HttpJob &job, const QString &prefix);
    // The lookup being shown has ended with a table: it becomes a step of the history (once).
    void record_in_history();
    // What is on screen now that a table (or nothing) is shown.
    void table_shown(const QString &done_status);
    void nothing_shown();
    void finish();
    void set_busy(bool busy);
    void set_status(const QString &text) { emit status_changed(text); }
    // The headword lines of the register entries shown in this run, so that the picker can tell
    // same-spelled entries apart.
    void remember_headword(const QString &lemma, const pages::RegisterEntry &entry,
                           const std::optional<pages::HeadwordLine> &headword);
    QList<std::optional<pages::HeadwordLine>> seen_headwords(const QString &lemma,
                                                                const QList<pages::RegisterEntry> &entries) const;
    void note_network_activity();

    services::ServiceConfig config_;
    services::HttpClient client_;
    services::DeclensionService declension_;

    // The command in progress.
    Stage stage_ = Stage::Idle;
    quint64 command_ = 0;  // counts commands: a page read for an earlier one is dropped
    bool busy_ = false;
    QString input_;   // original_input: the trimmed entry text, for highlighting
    QString query_;
    QString lemma_;
    services::HttpJobPtr lemma_job_;
    services::HttpJobPtr post_job_;
    std::optional<Prepared> prepared_;  // a form page in a new session, for the next search
    std::optional<QString> unrecorded_;  // the input of a lookup that is to join the history
    std::optional<Failure> lemma_failure_;  // the lemma search of this lookup failed

    // The table on screen: the status that told it was done and the recording of its word,
    // to come back to when a lookup is cancelled.
    QString shown_status_;
    std::optional<QUrl> shown_audio_url_;

    std::optional<QUrl> current_audio_url_;
    QList<pages::RegisterEntry> current_dictua_homonyms_;
    std::optional<RegisterContext> register_;  // what the register picker's buttons act on
    qsizetype choice_idx_ = 0;

    LruCache<QString, pages::LemmaPage> lemma_cache_{cache_capacity};  // by query word
    LruCache<QString, SearchResult> search_cache_{cache_capacity};         // by lemma

    QHash<QString, pages::HeadwordLine> seen_headwords_;  // by lemma and entry (seen_key)

    QStringList history_;
    qsizetype history_pos_ = -1;
    qint64 last_network_ms_ = -1;
};

}  // namespace velmora::lookup
