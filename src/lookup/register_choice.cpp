#include "lookup/register_choice.h"

#include "lookup/background_read.h"
#include "services/page_fetch.h"

namespace velmora::lookup {

RegisterChoice::RegisterChoice(LookupTools &tools, RegisterContext context, qsizetype entry, QObject *parent)
    : Command(parent), tools_(tools), entry_(entry)
{
    outcome_.context = std::move(context);
}

void RegisterChoice::abandon()
{
    Command::abandon();
    if (job_) {
        // What is on its way finishes on its own, unseen.
        QObject::disconnect(job_.get(), nullptr, this, nullptr);
        tools_.let_job_finish(std::move(job_));
    }
}

void RegisterChoice::start()
{
    emit progress(Status::fetching_register_entry(outcome_.context.result.lemma, entry_));
    if (pages::find_form(*outcome_.context.result.page) == html::no_node) {
        end(Outcome::Kind::FormMissing);
        return;
    }
    post_choice(false);
}

void RegisterChoice::post_choice(bool retrying)
{
    const SearchResult &result = outcome_.context.result;
    const html::Page &page = *result.page;
    job_ = tools_.declension.post_register_choice(result.session, page, pages::find_form(page),
                                                  result.register_entries[entry_].select_value);
    emit network_used();
    connect(job_.get(), &services::HttpJob::finished, this, [this, retrying] { on_choice_finished(retrying); });
}

void RegisterChoice::on_choice_finished(bool retrying)
{
    const services::HttpJobPtr job = std::move(job_);
    const bool may_retry = outcome_.context.from_cache && !retrying;
    if (const std::optional<services::HttpError> &error = job->error()) {
        if (may_retry)
            return retry_in_a_new_session();
        return fail(*error);
    }
    read_in_background(
        this,
        [response = job->response(), input = outcome_.context.input] { return read_result_page(response, QString(), input); },
        [this, may_retry](ResultPageRead read) {
            if (abandoned_)
                return;
            if (may_retry && read.lost_session)
                return retry_in_a_new_session();
            outcome_.read = std::move(read);
            end(Outcome::Kind::Shown);
        });
}

void RegisterChoice::retry_in_a_new_session()
{
    auto session = std::make_shared<services::HttpSession>();
    job_ = tools_.declension.fetch_form_page(session);
    emit network_used();
    connect(job_.get(), &services::HttpJob::finished, this, [this, session] {
        const services::HttpJobPtr form_job = std::move(job_);
        if (const std::optional<services::HttpError> &error = form_job->error())
            return fail(*error);
        const html::PagePtr form_page = services::parse_response_page(form_job->response());
        job_ = tools_.declension.post_search(session, *form_page, outcome_.context.result.lemma);
        connect(job_.get(), &services::HttpJob::finished, this, [this, session] {
            const services::HttpJobPtr search_job = std::move(job_);
            if (const std::optional<services::HttpError> &error = search_job->error())
                return fail(*error);
            const html::PagePtr result = services::parse_response_page(search_job->response());
            if (pages::find_form(*result) == html::no_node)
                return end(Outcome::Kind::FormMissing);
            outcome_.context.result.session = session;
            outcome_.context.result.page = result;
            post_choice(true);
        });
    });
}

void RegisterChoice::fail(const services::HttpError &error)
{
    outcome_.failure = failure_from(Dictionary::Declension, error);
    end(Outcome::Kind::Failed);
}

void RegisterChoice::end(Outcome::Kind kind)
{
    outcome_.kind = kind;
    job_.reset();
    finish();
}

}  // namespace velmora::lookup
