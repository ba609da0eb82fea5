#pragma once
// The lookup engine: the window sends it commands and shows what its signals say. Each
// command (a lookup, a register choice) is a job of its own (LookupCommand, RegisterChoice);
// the controller keeps what outlives them: the in-run cache, the form pages prepared for the
// next searches, the register the picker acts on, the history, and what the screen shows. It
// knows no widget and no word of the window's: it reports facts (lookup_facts.h).

#include "analysis/lemma_guesser.h"
#include "lookup/command.h"
#include "lookup/form_pool.h"
#include "lookup/lookup_cache.h"
#include "lookup/lookup_command.h"
#include "lookup/lookup_facts.h"
#include "lookup/register_choice.h"
#include "lookup/search_result.h"
#include "pages/declension_page.h"
#include "pages/headword_line.h"
#include "services/declension_service.h"
#include "services/http_client.h"
#include "services/service_config.h"
#include "table/declension_table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace velmora::lookup {

class LookupController : public QObject {
    Q_OBJECT
public:
    // Every request goes through `client`, which outlives the controller; the services'
    // addresses and time-outs are its configuration.
    explicit LookupController(services::HttpClient &client, QObject *parent = nullptr);
    ~LookupController() override;

    // Commands.
    void look_up(const QString &text);          // "取得" and Return
    void choose_lemma(const QString &lemma);    // a lemma picker button
    void choose_register_entry(qsizetype idx);  // a register picker button
    void cancel();                              // Escape
    void back();                                // Alt+Left, mouse back
    void forward();                             // Alt+Right, mouse forward

    // Opens the TLS connections to both services ahead of the first request; again when the
    // user starts typing after the connections may have gone idle.
    void warm_up_connections();
    void on_input_edited();
    // The local analyser, once it is loaded (off the window's thread); until then, and
    // without one, the lemma service alone gives lemmas.
    void set_lemma_guesser(std::shared_ptr<const analysis::LemmaGuesser> guesser);
    // Form pages of new sessions ready for the next searches, fetched at start and again at
    // the end of each command that used one (two with the analyser: a wrong guess must not
    // wait for one).
    qsizetype forms_ready() const;
    // Every form page prepared ahead has come in or failed: nothing is on its way.
    bool forms_settled() const;
    // Searches for guesses no lookup waits for are still on their way (their results may yet
    // fill the cache).
    bool has_requests_finishing() const { return cache_.is_filling(); }
    qsizetype forms_ahead() const { return forms_.ahead(); }

    bool busy() const { return busy_; }
    const std::optional<QUrl> &current_audio_url() const { return current_audio_url_; }
    // The entries of the register picker shown, if any.
    QList<pages::RegisterEntry> current_register_entries() const;
    const QStringList &history() const { return history_; }

signals:
    void status_changed(const velmora::lookup::Status &status);
    // Hide and empty both picker panels.
    void pickers_cleared();
    // The display of a table: first the audio URL as it now stands (for the pronunciation
    // button), then the rows or the notice that replace the view's content.
    void audio_url_shown(const std::optional<QUrl> &url);
    void table_ready(const velmora::table::BuiltTable &table);
    // The headword line of the article shown (before its table, or before the notice of an
    // article without one); nullopt when the page has none.
    void headword_shown(const std::optional<velmora::pages::HeadwordLine> &line);
    // The lemma picker (the view is emptied) and the register picker; `seen` holds, for each
    // entry, its headword line when an article of it was shown in this run.
    void lemma_choices(const QStringList &lemmas);
    void register_entries(const QList<velmora::pages::RegisterEntry> &entries, qsizetype current_idx,
                          const QList<std::optional<velmora::pages::HeadwordLine>> &seen);
    // A command ended without a table to show, for a reason the user is told in a dialog:
    // every dialog of a command is one of these, sent after the status is settled.
    void notice(const velmora::lookup::Notice &notice);
    // The lookup ended in a notice or a failure: the table on screen belongs to another word,
    // so the view is emptied and the pronunciation button made unavailable.
    void table_withdrawn();
    // History: the input of the lookup being shown again.
    void input_recalled(const QString &text);
    void busy_changed(bool busy);
    // A command has done all it will do (shown its result, its failure, or been cancelled).
    void idle();

private:
    // Drops the command in progress without a word; true if there was one.
    bool abort_pending();
    void start_lookup(const QString &text, bool record_history);
    void run(LookupCommand *command);
    // The command in progress from now on: its steps are the status line's.
    void make_current(Command *command);
    void on_lookup_finished(LookupCommand &command);
    void show_table_found(const TableFound &found, const LookupOutcome &outcome);
    void on_register_choice_finished(RegisterChoice &choice);
    void show_chosen_entry(const Article &article, qsizetype idx);
    // Shows the headword line and the built table (one with rows).
    void display(const table::BuiltTable &built, const std::optional<pages::HeadwordLine> &headword);
    // The register picker for the register being shown, `idx` current.
    void show_register(qsizetype idx, const std::optional<pages::HeadwordLine> &headword);
    // Ends the command with a dialog. The status is settled first. A lookup (not a register
    // choice) that ends so also withdraws the table of the previous word; `headword`, the
    // line of an article found without a table, is shown in its place.
    void end_with_notice(const Notice &notice, const std::optional<Failure> &lemma_failure = std::nullopt,
                         const std::optional<pages::HeadwordLine> &headword = std::nullopt,
                         bool lemmas_guessed = false);
    void prepare_forms_ahead();
    // The lookup being shown has ended with a table: it becomes a step of the history (once).
    void record_in_history();
    // What is on screen now that a table (or nothing) is shown.
    void table_shown(const Status &done);
    void nothing_shown();
    void finish();
    void set_busy(bool busy);
    void set_status(const Status &status) { emit status_changed(status); }
    // The headword lines of the register entries shown in this run, so that the picker can tell
    // same-spelled entries apart.
    void remember_headword(const QString &lemma, const pages::RegisterEntry &entry,
                           const std::optional<pages::HeadwordLine> &headword);
    QList<std::optional<pages::HeadwordLine>> seen_headwords(const QString &lemma,
                                                             const QList<pages::RegisterEntry> &entries) const;
    void note_network_activity();

    // In the order they are made; they go in the reverse order, the command under way first
    // (what it lets go of goes back to the pool, the cache and the client).
    services::ServiceConfig config_;
    services::HttpClient &client_;
    services::DeclensionService declension_;
    FormPool forms_;
    LookupCache cache_;
    CommandContext context_;
    CommandPtr<Command> current_;  // the command in progress, if any

    QString input_;                      // of the lookup shown or under way, for highlighting
    std::optional<QString> unrecorded_;  // the input of a lookup that is to join the history
    bool busy_ = false;

    // The table on screen: the status that told it was done and the recording of its word,
    // to come back to when a lookup is cancelled.
    Status shown_status_;
    std::optional<QUrl> shown_audio_url_;

    std::optional<QUrl> current_audio_url_;
    std::optional<RegisterContext> register_;  // what the register picker's buttons act on

    QHash<QString, pages::HeadwordLine> seen_headwords_;  // by entry_key

    QStringList history_;
    qsizetype history_pos_ = -1;
    qint64 last_network_ms_ = -1;
};

}  // namespace velmora::lookup
