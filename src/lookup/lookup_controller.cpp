#include "lookup/lookup_controller.h"

#include "lookup/background_read.h"
#include "ui/messages.h"
#include "services/page_fetch.h"
#include "text/query_word.h"
#include "text/unicode_text.h"

#include <QDateTime>

#include <cstdio>
#include <utility>

namespace velmora::lookup {

namespace {

// Idle connections are closed by servers after a while; warm them up again after this long.
constexpr qint64 warm_connection_lifetime_ms = 60'000;

qint64 now_ms() { return QDateTime::currentMSecsSinceEpoch(); }

// An entry of a lemma's register: its postback argument is its row, the same in every session.
QString seen_key(const QString &lemma, const pages::RegisterEntry &entry)
{
    return lemma + QChar(0x1F) + entry.select_value + QChar(0x1F) + entry.display_text;
}

// A register postback answered by a session the server no longer knows: the form page
// again, without the table or the register.
bool looks_like_a_lost_session(const html::Page &page)
{
    static const html::ElementQuery register_grid = [] {
        html::ElementQuery query;
        query.tags = QStringList{QStringLiteral("table")};
        query.attrs_equal = {{QStringLiteral("id"), QStringLiteral("ContentPlaceHolder1_dgv")}};
        return query;
    }();
    return pages::find_inflection_table(page) == html::no_node
        || page.find_first(page.document(), register_grid) == html::no_node;
}

}  // namespace

// What a worker thread makes of a result page of the declension service.
struct LookupController::ResultPageRead {
    html::PagePtr page;
    std::optional<Failure> error;  // the page could not be read
    bool has_table = false;
    bool lost_session = false;     // see looks_like_a_lost_session
    QList<pages::RegisterEntry> homonyms;  // when read for a search
    table::BuiltTable table;
    std::optional<pages::HeadwordLine> headword;
};

namespace {

// Runs on a worker thread: everything it uses is its own.
LookupController::ResultPageRead read_result_page(const services::HttpResponse &response, const QString &register_lemma,
                                const QString &input)
{
    LookupController::ResultPageRead read;
    try {
        read.page = services::parse_response_page(response);
    } catch (const std::exception &error) {
        read.error = failure_from(Dictionary::Declension, error);
        return read;
    }
    read.has_table = pages::find_inflection_table(*read.page) != html::no_node;
    read.lost_session = looks_like_a_lost_session(*read.page);
    if (!register_lemma.isEmpty())
        read.homonyms = pages::read_register_entries(*read.page, register_lemma);
    read.table = table::build_declension_table(*read.page, input);  // or its notice
    read.headword = pages::read_headword_line(*read.page);
    return read;
}

}  // namespace

LookupController::LookupController(const services::ServiceConfig &config, QObject *parent)
    : QObject(parent),
      config_(config),
      client_(config_),
      declension_(client_, config_.declension_base, config_.declension_timeout_ms)
{
}

LookupController::~LookupController() = default;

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
    ++command_;  // a page still being read for the old command is dropped when it is done
    lemma_job_.reset();
    post_job_.reset();
    if (stage_ == Stage::Idle)
        return false;
    // A form page being fetched for this lookup goes with it; one kept for the lemma picker
    // (fetched while nothing runs) stays.
    prepared_.reset();
    stage_ = Stage::Idle;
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
    current_dictua_homonyms_.clear();
    register_.reset();
    lemma_failure_.reset();
    table_for_lemma(chosen);
}

void LookupController::choose_register_entry(qsizetype idx)
{
    if (!register_ || idx < 0 || idx >= register_->result.homonyms.size())
        return;
    abort_pending();
    stage_ = Stage::Choice;
    choice_idx_ = idx;
    input_ = register_->input;
    unrecorded_.reset();
    lemma_failure_.reset();
    set_status(ui::messages::fetching_homonym(idx + 1));
    if (pages::find_form(*register_->result.page) == html::no_node) {
        end_with_message(ui::DialogKind::Error, ui::messages::title_error, ui::messages::form_not_found);
        return;
    }
    set_busy(true);
    post_register_choice(false);
}

// ---- the lookup ------------------------------------------------------------------------------

void LookupController::start_lookup(const QString &text, bool record_history)
{
    const bool interrupted = abort_pending();
    emit pickers_cleared();
    current_dictua_homonyms_.clear();
    register_.reset();
    prepared_.reset();

    const QString raw = text::trim_spaces(text);
    if (raw.isEmpty()) {
        if (interrupted) {
            // The lookup dropped here said "…": say what the view shows instead.
            current_audio_url_ = shown_audio_url_;
            set_status(shown_status_);
        }
        emit message(ui::DialogKind::Warning, ui::messages::title_input_error, ui::messages::enter_a_word, QString());
        finish();
        return;
    }
    // Only a lookup that shows something becomes a step of the history.
    unrecorded_.reset();
    if (record_history)
        unrecorded_ = raw;
    lemma_failure_.reset();
    input_ = raw;
    query_ = text::extract_query_word(raw);
    stage_ = Stage::Lemmas;
    set_status(ui::messages::searching_lemma(config_.lemma_service_base.host()));
    current_audio_url_.reset();

    if (const pages::LemmaPage *cached = lemma_cache_.find(query_)) {
        after_lemmas(*cached);
        return;
    }
    set_busy(true);
    // The form page does not depend on the lemma: ask for it at the same time.
    prepare_form();
    lemma_job_ = services::fetch_lemmas_from_lemma_service(client_, query_);
    connect(lemma_job_.get(), &services::HttpJob::finished, this, &LookupController::on_lemma_search_finished);
    note_network_activity();
}

void LookupController::on_lemma_search_finished()
{
    const services::HttpJobPtr job = std::move(lemma_job_);
    if (const std::optional<services::HttpError> &error = job->error()) {
        // Reported on standard output; the lookup goes on with the typed word.
        lemma_failure_ = failure_from(Dictionary::Lemma, *error);
        after_lemmas(services::lemma_search_result(*job, config_));
        return;
    }
    // A lemma page under the size limit can hold 100 000 headings: read it off this thread.
    struct LemmaRead {
        pages::LemmaPage found;
        std::optional<Failure> error;
    };
    const quint64 command = command_;
    read_in_background(
        this,
        [response = job->response(), root = config_.lemma_service_root] {
            LemmaRead read;
            try {
                read.found = pages::read_lemma_page(*services::parse_response_page(response), root);
            } catch (const std::exception &error) {
                read.error = failure_from(Dictionary::Lemma, error);
            }
            return read;
        },
        [this, command](LemmaRead read) {
            if (command != command_)
                return;  // cancelled or replaced while the page was read
            if (read.error) {
                // A page that cannot be read ends the lookup without a dialog; the status says why.
                std::fprintf(stderr, "%s\n", qPrintable(read.error->details));
                stage_ = Stage::Idle;
                nothing_shown();
                emit table_withdrawn();
                set_status(ui::messages::what_failed(*read.error));
                finish();
                return;
            }
            lemma_cache_.put(query_, read.found);
            after_lemmas(read.found);
        });
}

void LookupController::after_lemmas(const pages::LemmaPage &found)
{
    current_audio_url_ = found.audio_url;
    if (found.lemmas.size() > 1) {
        // The lookup ends here; a prepared form page stays for the lemma chosen.
        stage_ = Stage::Idle;
        set_status(QString());
        nothing_shown();
        record_in_history();
        emit lemma_choices(found.lemmas);
        finish();
        return;
    }
    table_for_lemma(found.lemmas.isEmpty() ? query_ : found.lemmas.first());
}

void LookupController::table_for_lemma(const QString &lemma)
{
    stage_ = Stage::Table;
    lemma_ = lemma;
    set_status(ui::messages::fetching_table(lemma));
    if (const SearchResult *cached = search_cache_.find(lemma)) {
        prepared_.reset();  // not needed: let its session go
        // Built again for this input (its highlights differ), off this thread like any page.
        const quint64 command = command_;
        read_in_background(
            this, [page = cached->page, input = input_] { return table::build_declension_table(*page, input); },
            [this, command, result = *cached](const table::BuiltTable &built) {
                if (command == command_)
                    show_search_result(result, built, true);
            });
        return;
    }
    set_busy(true);
    if (!prepared_usable())
        prepare_form();
    post_search_when_ready();
}

void LookupController::prepare_form()
{
    prepared_.emplace();
    prepared_->session = std::make_shared<services::HttpSession>();
    prepared_->made_ms = now_ms();
    prepared_->job = declension_.fetch_form_page(prepared_->session);
    connect(prepared_->job.get(), &services::HttpJob::finished, this, [this] {
        const services::HttpJobPtr job = std::move(prepared_->job);
        if (job->error()) {
            prepared_->error = failure_from(Dictionary::Declension, *job->error());
        } else {
            try {
                prepared_->page = services::parse_response_page(job->response());
            } catch (const std::exception &error) {
                prepared_->error = failure_from(Dictionary::Declension, error);
            }
        }
        if (stage_ == Stage::Table)
            post_search_when_ready();
    });
}

bool LookupController::prepared_usable() const
{
    return prepared_ && (prepared_->job || prepared_->page || prepared_->error)
        && now_ms() - prepared_->made_ms < prepared_form_lifetime_ms;
}

void LookupController::post_search_when_ready()
{
    if (!prepared_ || prepared_->job || post_job_)
        return;  // the form page is still on its way
    Prepared prepared = std::move(*prepared_);
    prepared_.reset();  // a session serves one search only
    if (prepared.error) {
        fail(ui::messages::fetch_failed, *prepared.error);
        return;
    }
    try {
        post_job_ = declension_.post_search(prepared.session, *prepared.page, lemma_);
    } catch (const std::exception &error) {
        fail(ui::messages::fetch_failed, failure_from(Dictionary::Declension, error));
        return;
    }
    note_network_activity();
    const services::HttpSessionPtr session = prepared.session;
    connect(post_job_.get(), &services::HttpJob::finished, this, [this, session] {
        const services::HttpJobPtr job = std::move(post_job_);
        if (const std::optional<services::HttpError> &error = job->error()) {
            fail(ui::messages::fetch_failed, failure_from(Dictionary::Declension, *error));
            return;
        }
        const quint64 command = command_;
        read_in_background(
            this,
            [response = job->response(), lemma = lemma_, input = input_] {
                return read_result_page(response, lemma, input);
            },
            [this, command, session](ResultPageRead read) {
                if (command != command_)
                    return;  // cancelled or replaced while the page was read
                if (read.error) {
                    fail(ui::messages::fetch_failed, *read.error);
                    return;
                }
                if (!read.has_table) {
                    // A word found without forms still shows what it is.
                    end_with_message(ui::DialogKind::Information, ui::messages::title_result,
                                     ui::messages::no_table_for_lemma(lemma_), QString(), read.headword);
                    return;
                }
                SearchResult result{lemma_, session, read.page, read.homonyms, 0, read.headword};
                search_cache_.put(lemma_, result);
                show_search_result(result, read.table, false);
            });
    });
}

void LookupController::show_search_result(const SearchResult &result, const table::BuiltTable &built,
                                          bool from_cache)
{
    stage_ = Stage::Idle;
    const SearchResult shown = result;  // the cache entry may move while signals run
    bool table = false;
    if (shown.homonyms.size() > 1) {
        current_dictua_homonyms_ = shown.homonyms;
        register_ = RegisterContext{shown, input_, from_cache};
        table = display(built, shown.headword);
        remember_headword(shown.lemma, shown.homonyms[shown.current_idx], shown.headword);
        emit register_entries(shown.homonyms, shown.current_idx, seen_headwords(shown.lemma, shown.homonyms));
    } else {
        current_dictua_homonyms_.clear();
        register_.reset();
        table = display(built, shown.headword);
    }
    const QString done = lemma_failure_ ? ui::messages::done_lemma_after_fallback(shown.lemma, *lemma_failure_)
                                        : ui::messages::done_lemma(shown.lemma);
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

void LookupController::post_register_choice(bool retrying)
{
    const RegisterContext &context = *register_;
    const html::Page &page = *context.result.page;
    post_job_ = declension_.post_register_choice(context.result.session, page, pages::find_form(page),
                                                 context.result.homonyms[choice_idx_].select_value);
    note_network_activity();
    connect(post_job_.get(), &services::HttpJob::finished, this,
            [this, retrying] { on_register_choice_finished(retrying); });
}

void LookupController::on_register_choice_finished(bool retrying)
{
    const services::HttpJobPtr job = std::move(post_job_);
    const bool may_retry = register_->from_cache && !retrying;
    if (const std::optional<services::HttpError> &error = job->error()) {
        if (may_retry)
            return retry_register_choice();
        fail(ui::messages::homonym_failed, failure_from(Dictionary::Declension, *error));
        return;
    }
    const quint64 command = command_;
    read_in_background(
        this, [response = job->response(), input = input_] { return read_result_page(response, QString(), input); },
        [this, command, may_retry](ResultPageRead read) {
            if (command != command_)
                return;  // cancelled or replaced while the page was read
            if (read.error) {
                if (may_retry)
                    return retry_register_choice();
                fail(ui::messages::homonym_failed, *read.error);
                return;
            }
            if (may_retry && read.lost_session)
                return retry_register_choice();
            show_register_choice(read);
        });
}

void LookupController::show_register_choice(const ResultPageRead &read)
{
    stage_ = Stage::Idle;
    register_->result.page = read.page;
    register_->result.current_idx = choice_idx_;
    register_->result.headword = read.headword;
    register_->from_cache = false;
    search_cache_.put(register_->result.lemma, register_->result);
    const RegisterContext context = *register_;
    const bool table = display(read.table, read.headword);
    if (context.result.homonyms.size() > 1) {
        remember_headword(context.result.lemma, context.result.homonyms[choice_idx_], read.headword);
        emit register_entries(context.result.homonyms, choice_idx_,
                              seen_headwords(context.result.lemma, context.result.homonyms));
    }
    const QString done = ui::messages::done_homonym(choice_idx_ + 1);
    if (table)
        table_shown(done);
    else
        nothing_shown();
    set_status(done);
    finish();
}

// The kept session is gone on the server: search again in a new one, then choose again.
void LookupController::retry_register_choice()
{
    auto session = std::make_shared<services::HttpSession>();
    post_job_ = declension_.fetch_form_page(session);
    connect(post_job_.get(), &services::HttpJob::finished, this, [this, session] {
        const services::HttpJobPtr form_job = std::move(post_job_);
        if (const std::optional<services::HttpError> &error = form_job->error()) {
            fail(ui::messages::homonym_failed, failure_from(Dictionary::Declension, *error));
            return;
        }
        try {
            const html::PagePtr form_page = services::parse_response_page(form_job->response());
            post_job_ = declension_.post_search(session, *form_page, register_->result.lemma);
        } catch (const std::exception &error) {
            fail(ui::messages::homonym_failed, failure_from(Dictionary::Declension, error));
            return;
        }
        connect(post_job_.get(), &services::HttpJob::finished, this, [this, session] {
            const services::HttpJobPtr search_job = std::move(post_job_);
            const html::PagePtr result = page_or_fail(*search_job, ui::messages::homonym_failed);
            if (!result)
                return;
            if (pages::find_form(*result) == html::no_node) {
                end_with_message(ui::DialogKind::Error, ui::messages::title_error, ui::messages::form_not_found);
                return;
            }
            register_->result.session = session;
            register_->result.page = result;
            post_register_choice(true);
        });
    });
}

// ---- shared steps ----------------------------------------------------------------------------

html::PagePtr LookupController::page_or_fail(const services::HttpJob &job, const QString &prefix)
{
    if (const std::optional<services::HttpError> &error = job.error()) {
        fail(prefix, failure_from(Dictionary::Declension, *error));
        return nullptr;
    }
    try {
        return services::parse_response_page(job.response());
    } catch (const std::exception &error) {
        fail(prefix, failure_from(Dictionary::Declension, error));
        return nullptr;
    }
}

bool LookupController::display(const table::BuiltTable &built,
                               const std::optional<pages::HeadwordLine> &headword)
{
    emit audio_url_shown(current_audio_url_);
    emit headword_shown(headword);
    emit table_ready(built);
    return !built.notice;
}

void LookupController::fail(const QString &prefix, const Failure &failure)
{
    end_with_message(ui::DialogKind::Error, ui::messages::title_error, ui::messages::failure_message(prefix, failure),
                     failure.details);
}

void LookupController::end_with_message(ui::DialogKind kind, const QString &title, const QString &text,
                                        const QString &details,
                                        const std::optional<pages::HeadwordLine> &headword)
{
    const bool lookup = stage_ != Stage::Choice;
    stage_ = Stage::Idle;
    lemma_job_.reset();
    post_job_.reset();
    // A register choice that fails leaves its picker and the table it showed: they still
    // belong to the word looked up. A lookup's result never shows another word's table.
    if (lookup) {
        nothing_shown();
        emit table_withdrawn();
        if (headword)
            emit headword_shown(headword);
    }
    // The status is settled before the dialog opens: never a "…" under a dialog.
    set_status(lookup && lemma_failure_ ? ui::messages::lemma_fallback(*lemma_failure_) : QString());
    emit message(kind, title, text, details);
    finish();
}

void LookupController::remember_headword(const QString &lemma, const pages::RegisterEntry &entry,
                                         const std::optional<pages::HeadwordLine> &headword)
{
    if (headword)
        seen_headwords_.insert(seen_key(lemma, entry), *headword);
}

QList<std::optional<pages::HeadwordLine>>
LookupController::seen_headwords(const QString &lemma, const QList<pages::RegisterEntry> &entries) const
{
    QList<std::optional<pages::HeadwordLine>> seen;
    seen.reserve(entries.size());
    for (const pages::RegisterEntry &entry : entries) {
        const auto it = seen_headwords_.constFind(seen_key(lemma, entry));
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

void LookupController::table_shown(const QString &done_status)
{
    shown_status_ = done_status;
    shown_audio_url_ = current_audio_url_;
}

void LookupController::nothing_shown()
{
    shown_status_.clear();
    shown_audio_url_.reset();
}

void LookupController::finish()
{
    set_busy(false);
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
}

void LookupController::on_input_edited()
{
    // The user is about to look something up: make sure the connections are open by then.
    if (last_network_ms_ < 0 || now_ms() - last_network_ms_ > warm_connection_lifetime_ms)
        warm_up_connections();
}

void LookupController::note_network_activity() { last_network_ms_ = now_ms(); }

}  // namespace velmora::lookup
