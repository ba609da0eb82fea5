#include "lookup/lookup_controller.h"

#include "text/unicode_text.h"

#include <QDateTime>

#include <algorithm>

#include <utility>

namespace velmora::lookup {

namespace {

// Idle connections are closed by servers after a while; warm them up again after this long.
constexpr qint64 warm_connection_lifetime_ms = 60'000;

qint64 now_ms() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

LookupController::LookupController(const services::ServiceConfig &config, QObject *parent)
    : QObject(parent),
      config_(config),
      client_(config_),
      declension_(client_, config_.declension_base, config_.declension_timeout_ms),
      tools_{.config = config_,
             .client = client_,
             .declension = declension_,
             .take_form = [this] { return take_form(); },
             .give_back_form = [this](PreparedFormPtr form) { give_back_form(std::move(form)); },
             .let_job_finish = [this](services::HttpJobPtr job) { let_job_finish(std::move(job)); },
             .let_search_finish = [this](SpeculativeSearchPtr search) {
                 let_search_finish(std::move(search));
             },
             .guesser = nullptr}
{
}

LookupController::~LookupController()
{
    // The command under way goes first, while what it hands back still has somewhere to go;
    // from then on nothing is let finish: it goes with the controller.
    current_.reset();
    tools_.give_back_form = [](PreparedFormPtr) {};
    tools_.let_job_finish = [](services::HttpJobPtr) {};
    tools_.let_search_finish = [](SpeculativeSearchPtr) {};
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
    const QString chosen = lemma;  // the caller's button is about to go
    abort_pending();
    emit pickers_cleared();
    current_register_entries_.clear();
    register_.reset();
    auto *command = new LookupCommand(tools_, input_, this);  // the input whose lemmas were offered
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
    auto *choice = new RegisterChoice(tools_, *register_, idx, this);
    make_current(choice);
    connect(choice, &Command::finished, this, [this, choice] { on_register_choice_finished(*choice); });
    choice->start();
}

// ---- lookups ---------------------------------------------------------------------------------

void LookupController::start_lookup(const QString &text, bool record_history)
{
    const bool interrupted = abort_pending();
    emit pickers_cleared();
    current_register_entries_.clear();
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
    auto *command = new LookupCommand(tools_, raw, this);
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
    LookupCommand::Outcome outcome = command.take_outcome();
    current_audio_url_ = outcome.audio_url;
    using Kind = LookupCommand::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::LemmaChoices:
        // The lookup ends here; the user chooses.
        set_status(outcome.lemmas_guessed && outcome.lemma_failure
                       ? Status::lemmas_guessed_for_choice(*outcome.lemma_failure)
                       : Status{});
        nothing_shown();
        record_in_history();
        emit lemma_choices(outcome.lemmas);
        finish();
        return;
    case Kind::Table:
        if (outcome.passed_over_entry)
            remember_headword(outcome.result.lemma, outcome.result.register_entries[*outcome.passed_over_entry],
                              outcome.passed_over_headword);
        show_search_result(outcome.result, outcome.table, outcome.from_cache, outcome.lemma_failure,
                           outcome.lemmas_guessed);
        return;
    case Kind::NoTable:
        end_with_notice(Notice::no_table_for(outcome.lemma), outcome.lemma_failure, outcome.headword,
                        outcome.lemmas_guessed);
        return;
    case Kind::Failed:
        end_with_notice(Notice::failed(Notice::During::Lookup, outcome.lemma, *outcome.failure),
                        outcome.lemma_failure, std::nullopt, outcome.lemmas_guessed);
        return;
    }
}

void LookupController::show_search_result(const SearchResult &result, const table::BuiltTable &built,
                                          bool from_cache, const std::optional<Failure> &lemma_failure,
                                          bool lemmas_guessed)
{
    const SearchResult shown = result;
    bool table = false;
    if (shown.register_entries.size() > 1) {
        current_register_entries_ = shown.register_entries;
        register_ = RegisterContext{shown, input_, from_cache};
        table = display(built, shown.headword);
        remember_headword(shown.lemma, shown.register_entries[shown.current_entry], shown.headword);
        emit register_entries(shown.register_entries, shown.current_entry,
                              seen_headwords(shown.lemma, shown.register_entries));
    } else {
        current_register_entries_.clear();
        register_.reset();
        table = display(built, shown.headword);
    }
    const Status done = Status::table_shown(shown.lemma, lemma_failure, lemmas_guessed);
    if (table) {
        table_shown(done);
        record_in_history();
    } else {
        nothing_shown();
    }
    set_status(done);
    finish();
}

// ---- register choices ------------------------------------------------------------------------

void LookupController::on_register_choice_finished(RegisterChoice &choice)
{
    const CommandPtr<Command> ended = std::move(current_);  // deleted later
    RegisterChoice::Outcome outcome = choice.take_outcome();
    const qsizetype idx = choice.entry();
    using Kind = RegisterChoice::Outcome::Kind;
    if (outcome.kind == Kind::FormMissing) {
        end_with_notice(Notice::form_missing(Notice::During::RegisterChoice));
        return;
    }
    register_->result.session = outcome.context.result.session;
    register_->result.page = outcome.context.result.page;
    if (outcome.kind == Kind::Failed) {
        end_with_notice(Notice::failed(Notice::During::RegisterChoice, register_->result.lemma, *outcome.failure));
        return;
    }
    const ResultPageRead &read = outcome.read;
    register_->result.page = read.page;
    register_->result.current_entry = idx;
    register_->result.headword = read.headword;
    register_->from_cache = false;
    // Kept under its entry, not its lemma: a lookup of the lemma shows the entry its input
    // leads to, whichever entry was chosen last.
    if (read.has_table)
        tools_.entry_cache.put(entry_key(register_->result.lemma, register_->result.register_entries[idx]),
                               register_->result);
    const RegisterContext context = *register_;
    const bool table = display(read.table, read.headword);
    if (context.result.register_entries.size() > 1) {
        remember_headword(context.result.lemma, context.result.register_entries[idx], read.headword);
        emit register_entries(context.result.register_entries, idx,
                              seen_headwords(context.result.lemma, context.result.register_entries));
    }
    const Status done = Status::register_entry_shown(context.result.lemma, idx);
    if (table)
        table_shown(done);
    else
        nothing_shown();
    set_status(done);
    finish();
}

// ---- form pages prepared ahead, and requests let finish ------------------------------------

PreparedFormPtr LookupController::take_form()
{
    PreparedFormPtr form;
    for (auto it = ready_forms_.begin(); it != ready_forms_.end(); ++it) {
        if ((*it)->is_fresh() && !(*it)->error()) {
            form = std::move(*it);
            ready_forms_.erase(it);
            break;
        }
    }
    if (!form)
        form = std::make_unique<PreparedForm>(declension_);
    QObject::disconnect(form.get(), nullptr, this, nullptr);
    return form;  // the next is prepared when the command has ended (finish)
}

void LookupController::give_back_form(PreparedFormPtr form)
{
    if (form->error() || !form->is_fresh() || qsizetype(ready_forms_.size()) >= forms_ahead()) {
        // Not needed: let it come in (an abort would close its connection), then go.
        if (form->is_settled())
            return;
        PreparedForm *unneeded = form.release();
        unneeded->setParent(this);
        connect(unneeded, &PreparedForm::settled, unneeded, &QObject::deleteLater);
        return;
    }
    keep_ready(std::move(form), true);
}

void LookupController::prepare_forms_ahead()
{
    // A failed or stale form page is no use to a search.
    std::erase_if(ready_forms_, [](const PreparedFormPtr &form) {
        return (form->is_settled() && form->error()) || !form->is_fresh();
    });
    // One at a time, so that they come over one kept-alive connection.
    const bool pending = std::any_of(ready_forms_.begin(), ready_forms_.end(),
                                     [](const PreparedFormPtr &form) { return !form->is_settled(); });
    if (pending || qsizetype(ready_forms_.size()) >= forms_ahead())
        return;
    keep_ready(std::make_unique<PreparedForm>(declension_), false);
    note_network_activity();
}

void LookupController::keep_ready(PreparedFormPtr form, bool first)
{
    connect(form.get(), &PreparedForm::settled, this, [this, prepared = form.get()] {
        // The next one follows a page that came in; after a failure, only the next command
        // or warm-up tries again, so a failing server is not asked again and again.
        if (!prepared->error())
            prepare_forms_ahead();
    });
    ready_forms_.insert(first ? ready_forms_.begin() : ready_forms_.end(), std::move(form));
}

qsizetype LookupController::forms_ready() const
{
    return std::count_if(ready_forms_.begin(), ready_forms_.end(), [](const PreparedFormPtr &form) {
        return form->is_settled() && !form->error() && form->is_fresh();
    });
}

bool LookupController::forms_settled() const
{
    return qsizetype(ready_forms_.size()) >= forms_ahead()
        && std::all_of(ready_forms_.begin(), ready_forms_.end(),
                       [](const PreparedFormPtr &form) { return form->is_settled(); });
}

bool LookupController::has_requests_finishing() const
{
    return !finishing_jobs_.empty() || !finishing_searches_.empty();
}

void LookupController::let_job_finish(services::HttpJobPtr job)
{
    if (job->is_finished())
        return;
    services::HttpJob *finishing = job.get();
    connect(finishing, &services::HttpJob::finished, this, [this, finishing] {
        std::erase_if(finishing_jobs_, [finishing](const services::HttpJobPtr &kept) { return kept.get() == finishing; });
    });
    finishing_jobs_.push_back(std::move(job));
}

void LookupController::let_search_finish(SpeculativeSearchPtr search)
{
    SpeculativeSearch *finishing = search.get();
    finishing->setParent(this);
    connect(finishing, &SpeculativeSearch::done, this, [this, finishing] {
        std::erase_if(finishing_searches_, [finishing](const SpeculativeSearchPtr &kept) { return kept.get() == finishing; });
    });
    finishing_searches_.push_back(std::move(search));
}

void LookupController::set_lemma_guesser(std::shared_ptr<const analysis::LemmaGuesser> guesser)
{
    tools_.guesser = std::move(guesser);
    if (!ready_forms_.empty())
        prepare_forms_ahead();  // one more, for a wrong guess
}

bool LookupController::display(const table::BuiltTable &built, const std::optional<pages::HeadwordLine> &headword)
{
    emit audio_url_shown(current_audio_url_);
    emit headword_shown(headword);
    emit table_ready(built);
    return !built.notice;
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

QList<std::optional<pages::HeadwordLine>>
LookupController::seen_headwords(const QString &lemma, const QList<pages::RegisterEntry> &entries) const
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
    if (!ready_forms_.empty() || last_network_ms_ >= 0)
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
