#include "lookup/lookup_command.h"

#include "lookup/background_read.h"
#include "lookup/lookup_cache.h"
#include "lookup/meant_entry.h"
#include "services/lemma_service.h"
#include "services/page_fetch.h"
#include "text/query_word.h"

namespace velmora::lookup {

LookupCommand::LookupCommand(CommandContext &context, QString input)
    : context_(context), input_(std::move(input)), query_(text::extract_query_word(input_))
{ }

// Ended or abandoned, it holds nothing on its way any more (it may be deleted after the
// controller).
LookupCommand::~LookupCommand() = default;

bool LookupCommand::may_follow(Step from, Step next)
{
    switch (next) {
    case Step::Created:
        return false;
    case Step::SearchingLemmas:
        return from == Step::Created;
    case Step::SearchingTable:
        return from == Step::Created || from == Step::SearchingLemmas;
    case Step::BuildingTable:  // also the meant entry's result from memory after the first entry's
        return from == Step::Created || from == Step::SearchingLemmas || from == Step::SearchingTable
            || from == Step::BuildingTable;
    case Step::ChoosingEntry:
        return from == Step::SearchingTable || from == Step::BuildingTable;
    case Step::Ended:
        return from != Step::Ended && from != Step::Abandoned;
    case Step::Abandoned:
        return from != Step::Abandoned;
    }
    return false;
}

void LookupCommand::go(Step next)
{
    Q_ASSERT(may_follow(step_, next));
    step_ = next;
    if (next == Step::Ended)
        emit finished();
}

void LookupCommand::abandon()
{
    if (step_ == Step::Ended || step_ == Step::Abandoned)
        return;
    go(Step::Abandoned);
    // What is on its way finishes on its own, unseen; a form page not posted goes back.
    if (lemma_job_)
        QObject::disconnect(lemma_job_.get(), nullptr, this, nullptr);
    context_.client.let_finish(std::move(lemma_job_));
    let_guess_search_finish();
    if (guess_was_right_)
        context_.cache.fill_when_done(std::move(search_));  // as any search for a guess
    search_.reset();
    meant_choice_.reset();
}

void LookupCommand::start()
{
    go(Step::SearchingLemmas);
    emit progress(Status::searching_lemmas(context_.config.lemma_service_base.host()));
    if (const std::optional<pages::LemmaPage> cached = context_.cache.lemmas(query_)) {
        after_lemmas(*cached);
        return;
    }
    emit network_used();
    lemma_job_ = services::fetch_lemmas_from_lemma_service(context_.client, query_);
    connect(lemma_job_.get(), &services::HttpJob::finished, this, &LookupCommand::on_lemma_search_finished);
    // The analyser's first guess is searched for at once, alongside the lemma search.
    guesses_ = context_.guess_lemmas(query_);
    if (!guesses_.isEmpty() && !context_.cache.search(guesses_.first())) {
        guess_search_ = std::make_unique<TableSearch>(context_, guesses_.first(), input_);
        connect(guess_search_.get(), &TableSearch::posted, this, &Command::network_used);
        connect(guess_search_.get(), &TableSearch::done, this, [this] {
            if (search_ && search_->is_done())
                on_search_done();  // the lookup was waiting for it
        });
        guess_search_->start();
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
        const pages::LemmaPage fallback = services::lemma_search_result(*job, context_.config);
        if (guesses_.isEmpty())  // the analyser may have come in since the lookup began
            guesses_ = context_.guess_lemmas(query_);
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
        [response = job->response(), root = context_.config.lemma_service_root] {
            return pages::read_lemma_page(*services::parse_response_page(response), root);
        },
        [this](const pages::LemmaPage &found) {
            if (step_ != Step::SearchingLemmas)
                return;  // let go of meanwhile
            context_.cache.keep_lemmas(query_, found);
            after_lemmas(found);
        });
}

void LookupCommand::after_lemmas(const pages::LemmaPage &found)
{
    outcome_.audio_url = found.audio_url;
    if (found.lemmas.size() > 1) {
        let_guess_search_finish();  // a guessed lemma chosen then comes from the cache
        end(LemmaChoices{found.lemmas});
        return;
    }
    table_for_lemma(found.lemmas.isEmpty() ? query_ : found.lemmas.first());
}

void LookupCommand::table_for_lemma(const QString &lemma)
{
    lemma_ = lemma;
    emit progress(Status::fetching_table(lemma));
    if (guess_search_ && guess_search_->lemma() == lemma) {
        // The guess was right: its search is already on its way, or in.
        go(Step::SearchingTable);
        search_ = std::move(guess_search_);
        guess_was_right_ = true;
        if (search_->is_done())
            on_search_done();
        return;
    }
    let_guess_search_finish();
    if (std::optional<SearchResult> cached = context_.cache.search(lemma)) {
        build_from_memory(std::move(*cached), false);
        return;
    }
    go(Step::SearchingTable);
    emit network_used();
    search_ = std::make_unique<TableSearch>(context_, lemma, input_);
    connect(search_.get(), &TableSearch::posted, this, &Command::network_used);
    connect(search_.get(), &TableSearch::done, this, &LookupCommand::on_search_done);
    search_->start();
}

void LookupCommand::on_search_done()
{
    const TableSearch::Outcome &searched = search_->outcome();
    if (const Failure *failure = std::get_if<Failure>(&searched)) {
        end(SearchFailed{lemma_, *failure});
        return;
    }
    const Article &article = std::get<Article>(searched);
    if (!article.has_table()) {
        // A word found without forms still shows what it is.
        end(ArticleWithoutTable{lemma_, article.result.headword, *article.table.notice});
        return;
    }
    table_found(article.result, article.table, false);
}

void LookupCommand::let_guess_search_finish()
{
    if (guess_search_)
        QObject::disconnect(guess_search_.get(), nullptr, this, nullptr);
    context_.cache.fill_when_done(std::move(guess_search_));
}

void LookupCommand::build_from_memory(SearchResult result, bool meant)
{
    go(Step::BuildingTable);
    // Built again for this input (its highlights differ), off this thread like any page.
    html::PagePtr page = result.page;
    read_in_background(
        this, [page = std::move(page), input = input_] { return table::build_declension_table(*page, input); },
        [this, result = std::move(result), meant](table::BuiltTable built) mutable {
            if (step_ != Step::BuildingTable)
                return;  // let go of meanwhile
            if (meant)
                meant_entry_found(std::move(result), std::move(built), true);
            else
                table_found(std::move(result), std::move(built), true);
        });
}

void LookupCommand::table_found(SearchResult result, table::BuiltTable table, bool from_cache)
{
    found_ = TableFound{std::move(result), std::move(table), from_cache, std::nullopt, std::nullopt};
    const SearchResult &shown = found_.result;
    const std::optional<qsizetype> meant = meant_entry(input_, shown.register_entries, shown.current_entry,
                                                       shown.headword);
    if (!meant) {
        end(std::move(found_));
        return;
    }
    if (std::optional<SearchResult> chosen = context_.cache.entry(lemma_, shown.register_entries[*meant])) {
        // That entry was shown before in this run: its page from memory.
        build_from_memory(std::move(*chosen), true);
        return;
    }
    // The same register choice as the user's click on that entry's button.
    go(Step::ChoosingEntry);
    meant_choice_.reset(new RegisterChoice(context_, RegisterContext{shown, input_, from_cache}, *meant));
    connect(meant_choice_.get(), &Command::network_used, this, &Command::network_used);
    connect(meant_choice_.get(), &Command::finished, this, &LookupCommand::on_meant_entry_finished);
    meant_choice_->start();
}

void LookupCommand::on_meant_entry_finished()
{
    const CommandPtr<RegisterChoice> choice = std::move(meant_choice_);
    RegisterChoice::Outcome chosen = choice->take_outcome();
    Article *article = std::get_if<Article>(&chosen);
    if (!article) {
        // The first entry's table is still a table of the word: show it rather than nothing.
        end(std::move(found_));
        return;
    }
    if (!article->has_table()) {
        end(ArticleWithoutTable{lemma_, article->result.headword, *article->table.notice});
        return;
    }
    context_.cache.keep_entry(article->result);
    meant_entry_found(std::move(article->result), std::move(article->table), false);
}

void LookupCommand::meant_entry_found(SearchResult result, table::BuiltTable table, bool from_cache)
{
    const qsizetype passed_over = found_.result.current_entry;
    std::optional<pages::HeadwordLine> passed_over_headword = found_.result.headword;
    end(TableFound{std::move(result), std::move(table), from_cache, passed_over, std::move(passed_over_headword)});
}

void LookupCommand::end(decltype(LookupOutcome::what) what)
{
    let_guess_search_finish();
    outcome_.what = std::move(what);
    go(Step::Ended);
}

}  // namespace velmora::lookup
