/*
 * Fetches one form page in a session of its own and records either the page or the failure.
 */
#include "lookup/prepared_form.h"

#include "services/page_fetch.h"

#include <QDateTime>

namespace velmora::lookup {

PreparedForm::PreparedForm(const services::DeclensionService &declension, QObject *parent)
    : QObject(parent),
      session_(std::make_shared<services::HttpSession>()),
      made_ms_(QDateTime::currentMSecsSinceEpoch())
{
    job_ = declension.fetch_form_page(session_);
    connect(job_.get(), &services::HttpJob::finished, this, [this] {
        // Emptying job_ first makes is_settled() true by the time settled() is emitted.
        const services::HttpJobPtr job = std::move(job_);
        if (const std::optional<services::HttpError> &error = job->error())
            error_ = failure_from(Dictionary::Declension, *error);
        else
            page_ = services::parse_response_page(job->response());  // a small page: read here
        emit settled();
    });
}

// Age counts from construction, not from the page's arrival: at 599,999 ms the form is fresh, at
// 600,000 no longer.
bool PreparedForm::is_fresh() const { return QDateTime::currentMSecsSinceEpoch() - made_ms_ < lifetime_ms; }

}  // namespace velmora::lookup
