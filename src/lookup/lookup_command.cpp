#include "lookup/lookup_command.h"

#include "lookup/background_read.h"
#include "lookup/meant_entry.h"
#include "services/lemma_service.h"
#include "services/page_fetch.h"
#include "text/query_word.h"

namespace velmora::lookup {

LookupCommand::LookupCommand(LookupTools &tools, QString input, QObject *parent)
    : Command(parent), tools_(tools), input_(std::move(input)), query_(text::extract_query_word(input_))
{
}

LookupCommand::~LookupCommand() = default;

void LookupCommand::abandon()
{
    Command::abandon();
    // What is on its way finishes on its own, unseen.
    for (services::HttpJobPtr *job : {&lemma_job_, &search_job_}) {
        if (*job) {
            QObject::disconnect(job->get(), nullptr, this, nullptr);
            tools_.let_job_finish(std::move(*job));
        }
    }
    if (form_) {
        QObject::disconnect(form_.get(), nullptr, this, nullptr);
        tools_.give_back_form(std::move(form_));
    }
    let_speculation_finish();
    meant_choice_.reset();
}

void LookupCommand::start()
{
    emit progress(Status::searching_lemmas(tools_.config.lemma_service_base.host()));
    if (const pages::LemmaPage *cached = tools_.lemma_cache.find(query_)) {
        after_lemmas(*cached);
        return;
    }
    emit network_used();
    lemma_job_ = services::fetch_lemmas_from_lemma_service(tools_.client, query_);
    connect(lemma_job_.get(), &services::HttpJob::finished, this, &LookupCommand::on_lemma_search_finished);
    // The analyser's first guess is searched for at once, alongside the lemma search.
    guesses_ = tools_.guess_lemmas(query_);
    if (!guesses_.isEmpty() && !tools_.search_cache.find(guesses_.first())) {
        speculation_.reset(new SpeculativeSearch(tools_, guesses_.first(), input_, tools_.take_form(), this));
        connect(speculation_.get(), &SpeculativeSearch::network_used, this, &Command::network_used);
        connect(speculation_.get(), &SpeculativeSearch::done, this, &LookupCommand::on_speculation_done);
    }
}

void LookupCommand::start_with_lemma(const QString &lemma, std::optional<QUrl> audio_url)
{
    outcome_.audio_url = std::move(audio_url);
    table_for_lemma(lemma);
}

void LookupCommand::on_lemma_search_finished()
{
    const services::HttpJobPtr job = std::move(lemma_job_);
    if (const std::optional<services::HttpError> &error = job->error()) {
        outcome_.lemma_failure = failure_from(Dictionary::Lemma, *error);
        // Logs the failure; without the analyser's lemmas, the typed word is tried as its own.
        const pages::LemmaPage fallback = services::lemma_search_result(*job, tools_.config);
        if (guesses_.isEmpty())  // the analyser may have come in since the lookup began
            guesses_ = tools_.guess_lemmas(query_);
        if (guesses_.isEmpty()) {
            after_lemmas(fallback);
            return;
        }
        outcome_.lemmas_guessed = true;
        after_lemmas(pages::LemmaPage{guesses_, std::nullopt});
        return;
    }
    // A lemma page under the size limit can hold 100 000 headings: read it off this thread.
    read_in_background(
        this,
        [response = job->response(), root = tools_.config.lemma_service_root] {
            return pages::read_lemma_page(*services::parse_response_page(response), root);
        },
        [this](const pages::LemmaPage &found) {
            if (abandoned_)
                return;
            tools_.lemma_cache.put(query_, found);
            after_lemmas(found);
        });
}

void LookupCommand::after_lemmas(const pages::LemmaPage &found)
{
    outcome_.audio_url = found.audio_url;
    if (found.lemmas.size() > 1) {
        outcome_.lemmas = found.lemmas;
        let_speculation_finish();  // a guessed lemma chosen then comes from the cache
        end(Outcome::Kind::LemmaChoices);
        return;
    }
    table_for_lemma(found.lemmas.isEmpty() ? query_ : found.lemmas.first());
}

void LookupCommand::table_for_lemma(const QString &lemma)
{
    lemma_ = lemma;
    outcome_.lemma = lemma;
    emit progress(Status::fetching_table(lemma));
    if (speculation_ && speculation_->lemma() == lemma) {
        // The guess was right: its search is already on its way, or in.
        if (speculation_->is_done())
            take_speculation();
        else
            waiting_for_speculation_ = true;
        return;
    }
    let_speculation_finish();
    if (const SearchResult *cached = tools_.search_cache.find(lemma)) {
        // Built again for this input (its highlights differ), off this thread like any page.
        read_in_background(
            this, [page = cached->page, input = input_] { return table::build_declension_table(*page, input); },
            [this, result = *cached](const table::BuiltTable &built) {
                if (!abandoned_)
                    table_found(result, built, true);
            });
        return;
    }
    emit network_used();
    form_ = tools_.take_form();
    connect(form_.get(), &PreparedForm::settled, this, &LookupCommand::post_search_when_ready);
    post_search_when_ready();
}

void LookupCommand::post_search_when_ready()
{
    if (!form_ || !form_->is_settled() || search_job_)
        return;  // the form page is still on its way
    const PreparedFormPtr form = std::move(form_);  // a session serves one search only
    if (form->error()) {
        fail(*form->error());
        return;
    }
    search_session_ = form->session();
    search_job_ = tools_.declension.post_search(search_session_, *form->page(), lemma_);
    emit network_used();
    connect(search_job_.get(), &services::HttpJob::finished, this, &LookupCommand::on_search_finished);
}

void LookupCommand::on_search_finished()
{
    const services::HttpJobPtr job = std::move(search_job_);
    if (const std::optional<services::HttpError> &error = job->error()) {
        fail(failure_from(Dictionary::Declension, *error));
        return;
    }
    read_in_background(
        this,
        [response = job->response(), lemma = lemma_, input = input_] { return read_result_page(response, lemma, input); },
        [this](ResultPageRead read) {
            if (abandoned_)
                return;
            if (!read.has_table) {
                // A word found without forms still shows what it is.
                outcome_.headword = read.headword;
                end(Outcome::Kind::NoTable);
                return;
            }
            SearchResult result{lemma_, search_session_, read.page, read.register_entries, 0, read.headword};
            tools_.search_cache.put(lemma_, result);
            table_found(std::move(result), std::move(read.table), false);
        });
}

void LookupCommand::on_speculation_done()
{
    if (waiting_for_speculation_)
        take_speculation();
}

void LookupCommand::take_speculation()
{
    waiting_for_speculation_ = false;
    const SpeculativeSearchPtr speculation = std::move(speculation_);  // from its own done()
    if (speculation->failure()) {
        fail(*speculation->failure());
        return;
    }
    ResultPageRead read = *speculation->read();
    if (!read.has_table) {
        outcome_.headword = read.headword;
        end(Outcome::Kind::NoTable);
        return;
    }
    SearchResult result{lemma_, speculation->session(), read.page, read.register_entries, 0, read.headword};
    table_found(std::move(result), std::move(read.table), false);
}

void LookupCommand::let_speculation_finish()
{
    waiting_for_speculation_ = false;
    if (!speculation_)
        return;
    QObject::disconnect(speculation_.get(), nullptr, this, nullptr);
    if (!speculation_->is_done())
        tools_.let_search_finish(std::move(speculation_));
    speculation_.reset();
}

void LookupCommand::table_found(SearchResult result, table::BuiltTable table, bool from_cache)
{
    outcome_.result = std::move(result);
    outcome_.table = std::move(table);
    outcome_.from_cache = from_cache;
    const SearchResult &found = outcome_.result;
    const std::optional<qsizetype> meant =
        meant_entry(input_, found.register_entries, found.current_entry, found.headword);
    if (!meant || outcome_.table.notice) {
        end(Outcome::Kind::Table);
        return;
    }
    if (const SearchResult *chosen = tools_.entry_cache.find(entry_key(lemma_, found.register_entries[*meant]))) {
        // That entry was shown before in this run: its page from memory, built for this input.
        read_in_background(
            this, [page = chosen->page, input = input_] { return table::build_declension_table(*page, input); },
            [this, chosen = *chosen](table::BuiltTable built) mutable {
                if (!abandoned_)
                    meant_entry_found(std::move(chosen), std::move(built), true);
            });
        return;
    }
    // The same register choice as the user's click on that entry's button.
    meant_choice_.reset(new RegisterChoice(tools_, RegisterContext{found, input_, from_cache}, *meant, this));
    connect(meant_choice_.get(), &Command::network_used, this, &Command::network_used);
    connect(meant_choice_.get(), &Command::finished, this, &LookupCommand::on_meant_entry_finished);
    meant_choice_->start();
}

void LookupCommand::on_meant_entry_finished()
{
    const CommandPtr<RegisterChoice> choice = std::move(meant_choice_);
    RegisterChoice::Outcome chosen = choice->take_outcome();
    if (chosen.kind != RegisterChoice::Outcome::Kind::Shown) {
        // The first entry's table is still a table of the word: show it rather than nothing.
        end(Outcome::Kind::Table);
        return;
    }
    SearchResult result = chosen.context.result;
    result.page = chosen.read.page;
    result.current_entry = choice->entry();
    result.headword = chosen.read.headword;
    if (chosen.read.has_table)
        tools_.entry_cache.put(entry_key(lemma_, result.register_entries[result.current_entry]), result);
    meant_entry_found(std::move(result), std::move(chosen.read.table), false);
}

void LookupCommand::meant_entry_found(SearchResult result, table::BuiltTable table, bool from_cache)
{
    outcome_.passed_over_entry = outcome_.result.current_entry;
    outcome_.passed_over_headword = outcome_.result.headword;
    outcome_.result = std::move(result);
    outcome_.table = std::move(table);
    outcome_.from_cache = from_cache;
    end(Outcome::Kind::Table);
}

void LookupCommand::fail(const Failure &failure)
{
    outcome_.failure = failure;
    end(Outcome::Kind::Failed);
}

void LookupCommand::end(Outcome::Kind kind)
{
    outcome_.kind = kind;
    finish();
}

}  // namespace velmora::lookup
