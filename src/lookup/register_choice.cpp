/*
 * Drives one postback from the kept result's page to an article, a failure or a missing form. The
 * request, the worker's read and the retry search each continue in a callback, and step_ tells
 * which is awaited. A cached session gets one fallback: a new search supplies another session and
 * page, and the same entry is posted again. Ending stores the outcome and emits finished();
 * abandoning is silent.
 */
#include "lookup/register_choice.h"

#include "lookup/background_read.h"

namespace velmora::lookup {

RegisterChoice::RegisterChoice(CommandContext &context, RegisterContext register_context, qsizetype entry)
    : context_(context), register_(std::move(register_context)), entry_(entry)
{ }

// Ended or abandoned, it holds nothing on its way any more (it may be deleted after the
// controller).
RegisterChoice::~RegisterChoice() = default;

// A plain run goes Created, Posting, Reading, Ended; a retry leads from Posting or Reading to
// Retrying and back to Posting. Ended may follow Created directly, as start() can end before it
// posts.
bool RegisterChoice::may_follow(Step from, Step next)
{
    switch (next) {
    case Step::Created:
        return false;
    case Step::Posting:
        return from == Step::Created || from == Step::Retrying;
    case Step::Reading:
        return from == Step::Posting;
    case Step::Retrying:
        return from == Step::Posting || from == Step::Reading;
    case Step::Ended:
        return from != Step::Ended && from != Step::Abandoned;
    case Step::Abandoned:
        return from != Step::Abandoned;
    }
    return false;
}

void RegisterChoice::go(Step next)
{
    Q_ASSERT(may_follow(step_, next));
    step_ = next;
    if (next == Step::Ended)
        emit finished();
}

void RegisterChoice::abandon()
{
    if (step_ == Step::Ended || step_ == Step::Abandoned)
        return;
    // The step changes first: a page still being read then fails the Reading check in
    // on_choice_finished() and is dropped.
    go(Step::Abandoned);
    // What is on its way finishes on its own, unseen.
    if (job_)
        QObject::disconnect(job_.get(), nullptr, this, nullptr);
    context_.client.let_finish(std::move(job_));
    retry_search_.reset();
}

void RegisterChoice::start()
{
    emit progress(Status::fetching_register_entry(register_.result.lemma, entry_));
    if (pages::find_form(*register_.result.page) == html::no_node) {
        // This ends inside start(), so finished() has to be connected before start() is called.
        end(FormMissing{});
        return;
    }
    post_choice();
}

void RegisterChoice::post_choice()
{
    go(Step::Posting);
    const SearchResult &result = register_.result;
    const html::Page &page = *result.page;
    job_ = context_.declension.post_register_choice(result.session, page, pages::find_form(page),
                                                    result.register_entries[entry_].select_value);
    emit network_used();
    connect(job_.get(), &services::HttpJob::finished, this, &RegisterChoice::on_choice_finished);
}

void RegisterChoice::on_choice_finished()
{
    const services::HttpJobPtr job = std::move(job_);
    // True for a cached register on its first post. After a retry retried_ makes it false, so a
    // second request error ends the choice instead of starting another search.
    const bool may_retry = register_.from_cache && !retried_;
    if (const std::optional<services::HttpError> &error = job->error()) {
        if (may_retry)
            return retry_in_a_new_session();
        return end(failure_from(Dictionary::Declension, *error));
    }
    go(Step::Reading);
    // The empty register lemma skips reading the register; the entries already held are handed on
    // with the new page.
    read_in_background(
        this,
        [response = job->response(), input = register_.input] { return read_result_page(response, QString(), input); },
        [this, may_retry](ResultPageRead read) {
            if (step_ != Step::Reading)
                return;  // let go of meanwhile
            if (may_retry && read.lost_session)
                return retry_in_a_new_session();
            const SearchResult &shown = register_.result;
            end(article_from(std::move(read), shown.lemma, shown.session, shown.register_entries, entry_));
        });
}

void RegisterChoice::retry_in_a_new_session()
{
    go(Step::Retrying);
    retried_ = true;
    retry_search_ = std::make_unique<TableSearch>(context_, register_.result.lemma, register_.input,
                                                  TableSearch::FormSource::FetchedNow);
    emit network_used();
    connect(retry_search_.get(), &TableSearch::done, this, &RegisterChoice::on_retry_search_done);
    retry_search_->start();
}

void RegisterChoice::on_retry_search_done()
{
    const TableSearch::Outcome &searched = retry_search_->outcome();
    if (const Failure *failure = std::get_if<Failure>(&searched))
        return end(*failure);
    const SearchResult &found = std::get<Article>(searched).result;
    if (pages::find_form(*found.page) == html::no_node)
        return end(FormMissing{});
    // The same register, now in the new session and on its page.
    register_.result.session = found.session;
    // The entry list and entry_ stay as they were: a select_value is the same in every session, so
    // only the place to post from changes.
    register_.result.page = found.page;
    post_choice();
}

void RegisterChoice::end(Outcome outcome)
{
    // Stored before go(), whose finished() handler may take it at once.
    outcome_ = std::move(outcome);
    go(Step::Ended);
}

}  // namespace velmora::lookup
