#include "lookup/lookup_controller.h"

#include "text/unicode_text.h"

#include <QDateTime>

#include <type_traits>
#include <utility>
#include <variant>

namespace velmora::lookup {

namespace {

// Idle connections are closed by servers after a while; warm them up again after this long.
constexpr qint64 warm_connection_lifetime_ms = 60'000;

qint64 now_ms() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

LookupController::LookupController(services::HttpClient &client, QObject *parent)
    : QObject(parent),
      config_(client.config()),
      client_(client),
      declension_(client_, config_.declension_base, config_.declension_timeout_ms),
      forms_(client_, declension_),
      context_{.config = config_,
               .client = client_,
               .declension = declension_,
               .forms = forms_,
               .cache = cache_,
               .guesser = nullptr}
{
    connect(&forms_, &FormPool::fetching_ahead, this, &LookupController::note_network_activity);
}

LookupController::~LookupController()
{
    // Now, not later: what the command lets go of still has somewhere to go.
    if (current_) {
        current_->abandon();
        delete current_.release();
    }
}

// ---- commands --------------------------------------------------------------------------------

void LookupController::look_up(const QString &text) { start_lookup(text, true); }

void LookupController::cancel()
{
    if (abort_pending()) {
        // The table shown before stays, and so does what the status and the pronunciation
        // button said about it.
        current_audio_url_ = shown_audio_url_;
        set_status(shown_status_);
        finish();
    }
}

bool LookupController::abort_pending()
{
    if (!current_)
        return false;
    current_.reset();  // its requests, and a form page fetched for it, go with it
    return true;
}

void LookupController::back()
{
    if (history_pos_ <= 0)
        return;
    --history_pos_;
    emit input_recalled(history_[history_pos_]);
    start_lookup(history_[history_pos_], false);
}

void LookupController::forward()
{
    if (history_pos_ + 1 >= history_.size())
        return;
    ++history_pos_;
    emit input_recalled(history_[history_pos_]);
    start_lookup(history_[history_pos_], false);
}

void LookupController::choose_lemma(const QString &lemma)
{
    // A copy: the caller's button, which may hold `lemma`, is about to go.
    const QString chosen = lemma;  // NOLINT(performance-unnecessary-copy-initialization)
    abort_pending();
    emit pickers_cleared();
    register_.reset();
    auto *command = new LookupCommand(context_, input_);  // the input whose lemmas were offered
    run(command);
    command->start_with_lemma(chosen, current_audio_url_);
}

void LookupController::choose_register_entry(qsizetype idx)
{
    if (!register_ || idx < 0 || idx >= register_->result.register_entries.size())
        return;
    abort_pending();
    input_ = register_->input;
    unrecorded_.reset();
    auto *choice = new RegisterChoice(context_, *register_, idx);
    make_current(choice);
    connect(choice, &Command::finished, this, [this, choice] { on_register_choice_finished(*choice); });
    choice->start();
}

// ---- lookups ---------------------------------------------------------------------------------

void LookupController::start_lookup(const QString &text, bool record_history)
{
    const bool interrupted = abort_pending();
    emit pickers_cleared();
    register_.reset();

    const QString raw = text::trim_spaces(text);
    if (raw.isEmpty()) {
        if (interrupted) {
            // The lookup dropped here said "…": say what the view shows instead.
            current_audio_url_ = shown_audio_url_;
            set_status(shown_status_);
        }
        emit notice(Notice::empty_input());
        finish();
        return;
    }
    // Only a lookup that shows something becomes a step of the history.
    unrecorded_.reset();
    if (record_history)
        unrecorded_ = raw;
    input_ = raw;
    current_audio_url_.reset();
    auto *command = new LookupCommand(context_, raw);
    run(command);
    command->start();
}

void LookupController::run(LookupCommand *command)
{
    make_current(command);
    connect(command, &Command::finished, this, [this, command] { on_lookup_finished(*command); });
}

void LookupController::make_current(Command *command)
{
    current_.reset(command);
    connect(command, &Command::progress, this, &LookupController::set_status);
    connect(command, &Command::network_used, this, [this] {
        set_busy(true);
        note_network_activity();
    });
}

void LookupController::on_lookup_finished(LookupCommand &command)
{
    const CommandPtr<Command> ended = std::move(current_);  // deleted later
    const LookupOutcome outcome = command.take_outcome();
    current_audio_url_ = outcome.audio_url;
    std::visit(
        [&](const auto &what) {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, LemmaChoices>) {
                // The lookup ends here; the user chooses.
                set_status(outcome.lemmas_guessed && outcome.lemma_failure
                               ? Status::lemmas_guessed_for_choice(*outcome.lemma_failure)
                               : Status{});
                nothing_shown();
                record_in_history();
                emit lemma_choices(what.lemmas);
                finish();
            } else if constexpr (std::is_same_v<What, TableFound>) {
                show_table_found(what, outcome);
            } else if constexpr (std::is_same_v<What, ArticleWithoutTable>) {
                end_with_notice(what.why == table::TableNotice::NoRows ? Notice::no_rows(Notice::During::Lookup)
                                                                       : Notice::no_table_for(what.lemma),
                                outcome.lemma_failure, what.headword, outcome.lemmas_guessed);
            } else {
                static_assert(std::is_same_v<What, SearchFailed>);
                end_with_notice(Notice::failed(Notice::During::Lookup, what.lemma, what.failure), outcome.lemma_failure,
                                std::nullopt, outcome.lemmas_guessed);
            }
        },
        outcome.what);
}

void LookupController::show_table_found(const TableFound &found, const LookupOutcome &outcome)
{
    const SearchResult &shown = found.result;
    if (found.passed_over_entry)
        remember_headword(shown.lemma, shown.register_entries[*found.passed_over_entry], found.passed_over_headword);
    if (shown.register_entries.size() > 1) {
        register_ = RegisterContext{shown, input_, found.from_cache};
        display(found.table, shown.headword);
        show_register(shown.current_entry, shown.headword);
    } else {
        register_.reset();
        display(found.table, shown.headword);
    }
    const Status done = Status::table_shown(shown.lemma, outcome.lemma_failure, outcome.lemmas_guessed);
    table_shown(done);
    record_in_history();
    set_status(done);
    finish();
}

// ---- register choices ------------------------------------------------------------------------

void LookupController::on_register_choice_finished(RegisterChoice &choice)
{
    const CommandPtr<Command> ended = std::move(current_);  // deleted later
    RegisterChoice::Outcome outcome = choice.take_outcome();
    // The session and page the next choice posts from: a retry made new ones.
    register_->result.session = choice.register_context().result.session;
    register_->result.page = choice.register_context().result.page;
    if (std::holds_alternative<RegisterChoice::FormMissing>(outcome)) {
        end_with_notice(Notice::form_missing(Notice::During::RegisterChoice));
        return;
    }
    if (const Failure *failure = std::get_if<Failure>(&outcome)) {
        end_with_notice(Notice::failed(Notice::During::RegisterChoice, register_->result.lemma, *failure));
        return;
    }
    show_chosen_entry(std::get<Article>(outcome), choice.entry());
}

void LookupController::show_chosen_entry(const Article &article, qsizetype idx)
{
    register_->result = article.result;
    register_->from_cache = false;
    const Status done = Status::register_entry_shown(article.result.lemma, idx);
    if (!article.has_table()) {
        // The picker stays, rebuilt with the entry current; the view is emptied under the notice.
        nothing_shown();
        emit table_withdrawn();
        emit headword_shown(article.result.headword);
        show_register(idx, article.result.headword);
        set_status(done);
        emit notice(article.table.notice == table::TableNotice::NoRows ? Notice::no_rows(Notice::During::RegisterChoice)
                                                                       : Notice::no_table_for_entry());
        finish();
        return;
    }
    // Kept under its entry, not its lemma: a lookup of the lemma shows the entry its input
    // leads to, whichever entry was chosen last.
    cache_.keep_entry(article.result);
    display(article.table, article.result.headword);
    show_register(idx, article.result.headword);
    table_shown(done);
    set_status(done);
    finish();
}

void LookupController::show_register(qsizetype idx, const std::optional<pages::HeadwordLine> &headword)
{
    const SearchResult &shown = register_->result;
    if (shown.register_entries.size() <= 1)
        return;
    remember_headword(shown.lemma, shown.register_entries[idx], headword);
    emit register_entries(shown.register_entries, idx, seen_headwords(shown.lemma, shown.register_entries));
}

QList<pages::RegisterEntry> LookupController::current_register_entries() const
{
    return register_ && register_->result.register_entries.size() > 1 ? register_->result.register_entries
                                                                      : QList<pages::RegisterEntry>();
}

// ---- form pages prepared ahead ---------------------------------------------------------------

qsizetype LookupController::forms_ready() const { return forms_.ready(); }

bool LookupController::forms_settled() const { return forms_.is_settled(); }

void LookupController::prepare_forms_ahead() { forms_.prepare_ahead(); }

void LookupController::set_lemma_guesser(std::shared_ptr<const analysis::LemmaGuesser> guesser)
{
    context_.guesser = std::move(guesser);
    forms_.set_ahead(context_.guesser ? 2 : 1);
    if (!forms_.is_empty())
        prepare_forms_ahead();  // one more, for a wrong guess
}

void LookupController::display(const table::BuiltTable &built, const std::optional<pages::HeadwordLine> &headword)
{
    emit audio_url_shown(current_audio_url_);
    emit headword_shown(headword);
    emit table_ready(built);
}

void LookupController::end_with_notice(const Notice &notice, const std::optional<Failure> &lemma_failure,
                                       const std::optional<pages::HeadwordLine> &headword, bool lemmas_guessed)
{
    const bool lookup = notice.during == Notice::During::Lookup;
    // A register choice that fails leaves its picker and the table it showed: they still
    // belong to the word looked up. A lookup's result never shows another word's table.
    if (lookup) {
        nothing_shown();
        emit table_withdrawn();
        if (headword)
            emit headword_shown(headword);
    }
    // The status is settled before the dialog opens: never a "…" under a dialog.
    Status status;
    if (lookup && lemma_failure)
        status = Status::lemma_search_failed(notice.lemma, *lemma_failure, lemmas_guessed);
    set_status(status);
    emit this->notice(notice);
    finish();
}

void LookupController::remember_headword(const QString &lemma, const pages::RegisterEntry &entry,
                                         const std::optional<pages::HeadwordLine> &headword)
{
    if (headword)
        seen_headwords_.insert(entry_key(lemma, entry), *headword);
}

QList<std::optional<pages::HeadwordLine>> LookupController::seen_headwords(
    const QString &lemma, const QList<pages::RegisterEntry> &entries) const
{
    QList<std::optional<pages::HeadwordLine>> seen;
    seen.reserve(entries.size());
    for (const pages::RegisterEntry &entry : entries) {
        const auto it = seen_headwords_.constFind(entry_key(lemma, entry));
        seen.append(it == seen_headwords_.cend() ? std::nullopt : std::optional(*it));
    }
    return seen;
}

void LookupController::record_in_history()
{
    if (!unrecorded_)
        return;
    const QString input = *std::exchange(unrecorded_, std::nullopt);
    // Looking up again what is shown adds no step, and keeps the steps ahead.
    if (history_pos_ >= 0 && history_[history_pos_] == input)
        return;
    history_.resize(history_pos_ + 1);  // a new lookup drops what lay ahead
    history_.append(input);
    history_pos_ = history_.size() - 1;
}

void LookupController::table_shown(const Status &done)
{
    shown_status_ = done;
    shown_audio_url_ = current_audio_url_;
}

void LookupController::nothing_shown()
{
    shown_status_ = Status{};
    shown_audio_url_.reset();
}

void LookupController::finish()
{
    set_busy(false);
    // Prepared now, over a connection that the command's requests have left free again.
    if (!forms_.is_empty() || last_network_ms_ >= 0)
        prepare_forms_ahead();
    emit idle();
}

void LookupController::set_busy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busy_changed(busy);
}

// ---- connections -----------------------------------------------------------------------------

void LookupController::warm_up_connections()
{
    note_network_activity();
    client_.warm_up(config_.lemma_service_base, config_.lemma_timeout_ms);
    client_.warm_up(config_.declension_base, config_.declension_timeout_ms);
    prepare_forms_ahead();
}

void LookupController::on_input_edited()
{
    // The user is about to look something up: make sure the connections are open by then.
    if (last_network_ms_ < 0 || now_ms() - last_network_ms_ > warm_connection_lifetime_ms)
        warm_up_connections();
}

void LookupController::note_network_activity() { last_network_ms_ = now_ms(); }

}  // namespace velmora::lookup
