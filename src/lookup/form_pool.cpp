/*
 * Fetches form pages before they are needed and hands them out from the front of the list. keep()
 * ties each stored page's settled signal to prepare_ahead(), which fetches one more while the pool
 * is short, so a single call fills it page by page. take() cuts that tie and passes ownership to
 * the caller; give_back() restores it.
 */
#include "lookup/form_pool.h"

#include "services/page_fetch.h"

#include <QDateTime>

#include <algorithm>

namespace velmora::lookup {

FormPage::FormPage(services::HttpClient &client, const services::DeclensionService &declension)
    : client_(client),
      session_(std::make_shared<services::HttpSession>()),
      made_ms_(QDateTime::currentMSecsSinceEpoch())
{
    job_ = declension.fetch_form_page(session_);
    connect(job_.get(), &services::HttpJob::finished, this, [this] {
        // Moved out before settled() is emitted: is_settled() tests for an empty job_, so handlers
        // already see this page as in. The local keeps the job alive while its response is read.
        const services::HttpJobPtr job = std::move(job_);
        if (const std::optional<services::HttpError> &error = job->error())
            error_ = failure_from(Dictionary::Declension, *error);
        else
            page_ = services::parse_response_page(job->response());  // a small page: read here
        emit settled();
    });
}

FormPage::~FormPage()
{
    if (job_)  // a settled page may go after the client
        client_.let_finish(std::move(job_));
}

bool FormPage::is_fresh() const { return QDateTime::currentMSecsSinceEpoch() - made_ms_ < lifetime_ms; }

FormPool::FormPool(services::HttpClient &client, const services::DeclensionService &declension)
    : client_(client), declension_(declension)
{ }

FormPool::~FormPool() = default;

FormPagePtr FormPool::take()
{
    // A page still on its way has no error yet, so it can be taken before it settles.
    const auto usable = std::find_if(pages_.begin(), pages_.end(),
                                     [](const FormPagePtr &page) { return page->is_fresh() && !page->error(); });
    if (usable == pages_.end())
        return fetch_new();
    FormPagePtr page = std::move(*usable);
    pages_.erase(usable);
    // Otherwise the taken page, on settling, would still set off the pool's next fetch.
    QObject::disconnect(page.get(), nullptr, this, nullptr);
    return page;  // the next is prepared when the command has ended
}

FormPagePtr FormPool::fetch_new() { return std::make_unique<FormPage>(client_, declension_); }

void FormPool::give_back(FormPagePtr page)
{
    if (page->error() || !page->is_fresh() || qsizetype(pages_.size()) >= ahead_)
        return;  // not needed: one on its way finishes unseen
    keep(std::move(page), true);
}

void FormPool::prepare_ahead()
{
    // A failed or stale form page is no use to a search.
    std::erase_if(pages_,
                  [](const FormPagePtr &page) { return (page->is_settled() && page->error()) || !page->is_fresh(); });
    // With ahead_ at 2 and an empty pool, the first call fetches one page, its settled() brings a
    // second call that fetches another, and the third finds two and stops.
    const bool on_its_way = std::any_of(pages_.begin(), pages_.end(),
                                        [](const FormPagePtr &page) { return !page->is_settled(); });
    if (on_its_way || qsizetype(pages_.size()) >= ahead_)
        return;
    keep(fetch_new(), false);
    emit fetching_ahead();
}

void FormPool::keep(FormPagePtr page, bool first)
{
    connect(page.get(), &FormPage::settled, this, [this, kept = page.get()] {
        if (!kept->error())
            prepare_ahead();
    });
    pages_.insert(first ? pages_.begin() : pages_.end(), std::move(page));
}

qsizetype FormPool::ready() const
{
    return std::count_if(pages_.begin(), pages_.end(), [](const FormPagePtr &page) { return page->is_ready(); });
}

bool FormPool::is_settled() const
{
    // A failed page counts here until prepare_ahead() drops it; ready() leaves it out.
    return qsizetype(pages_.size()) >= ahead_
        && std::all_of(pages_.begin(), pages_.end(), [](const FormPagePtr &page) { return page->is_settled(); });
}

}  // namespace velmora::lookup
