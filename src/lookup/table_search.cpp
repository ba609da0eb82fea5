/*
 * Carries one search from a form page through the post and a background read to an Outcome. step_
 * also decides what the destructor still owes: before the post the form goes back to the pool,
 * after it the request is let finish. start() is called once, and the result is announced by
 * done().
 */
#include "lookup/table_search.h"

#include "lookup/background_read.h"
#include "lookup/lookup_cache.h"

namespace velmora::lookup {

TableSearch::TableSearch(CommandContext &context, QString lemma, QString input, FormSource source)
    : context_(context),
      lemma_(std::move(lemma)),
      input_(std::move(input)),
      form_(source == FormSource::PreparedAhead ? context.forms.take() : context.forms.fetch_new())
{ }

TableSearch::~TableSearch()
{
    if (step_ == Step::Done)
        return;
    if (step_ == Step::WaitingForForm || step_ == Step::Created)
        context_.forms.give_back(std::move(form_));
    if (job_)
        context_.client.let_finish(std::move(job_));
}

void TableSearch::go(Step next)
{
    // Steps only move forward, so a second start() trips the assertion. Steps may be skipped: a
    // failed request goes from Posted straight to Done.
    Q_ASSERT(next > step_ || (next == Step::Done && step_ != Step::Done));
    step_ = next;
}

void TableSearch::start()
{
    go(Step::WaitingForForm);
    connect(form_.get(), &FormPage::settled, this, &TableSearch::post_when_ready);
    post_when_ready();
}

void TableSearch::post_when_ready()
{
    // The direct call from start() and the settled() signal both arrive here; the step check lets
    // only one of them post.
    if (step_ != Step::WaitingForForm || !form_->is_settled())
        return;
    // Moving to Reading, though no page is read, keeps the destructor from giving the failed form
    // back to the pool and a repeated call from reporting the failure twice.
    if (const std::optional<Failure> &error = form_->error()) {
        // From the event loop, as every end: the caller may still be in start().
        go(Step::Reading);
        QMetaObject::invokeMethod(
            this, [this, failure = *error] { end(failure); }, Qt::QueuedConnection);
        return;
    }
    // A session serves one search only: the page is kept, unused, until the search ends.
    job_ = context_.declension.post_search(form_->session(), *form_->page(), lemma_);
    go(Step::Posted);
    emit posted();
    connect(job_.get(), &services::HttpJob::finished, this, [this] {
        const services::HttpJobPtr job = std::move(job_);
        if (const std::optional<services::HttpError> &error = job->error()) {
            end(failure_from(Dictionary::Declension, *error));
            return;
        }
        go(Step::Reading);
        read_in_background(
            this,
            [response = job->response(), lemma = lemma_, input = input_] {
                return read_result_page(response, lemma, input);
            },
            [this, session = form_->session()](ResultPageRead read) {
                // Copied out first: read is moved into the same call, and the order in which
                // arguments are evaluated is unspecified.
                QList<pages::RegisterEntry> entries = read.register_entries;
                end(article_from(std::move(read), lemma_, session, std::move(entries), 0));
            });
    });
}

void TableSearch::end(Outcome outcome)
{
    outcome_ = std::move(outcome);
    form_.reset();  // settled, its session used or failed; a done search may go after the pool
    go(Step::Done);
    // A result with a table is in the cache before done() goes out, so a handler can already find
    // it there.
    if (const Article *article = std::get_if<Article>(&outcome_); article && article->has_table())
        context_.cache.keep_search(article->result);
    emit done();
}

}  // namespace velmora::lookup
