#pragma once
// Waiting for a request in a test: the client is asynchronous, tests want its answer.

#include "html/page.h"
#include "services/http_client.h"
#include "services/page_fetch.h"

#include <QSignalSpy>
#include <stdexcept>

namespace velmora::testing {

// Waits until the job has finished; its response, or (in a test, where a failure ends the
// case) its HttpError thrown.
inline services::HttpResponse wait_for(const services::HttpJobPtr &job, int timeout_ms = 60'000)
{
    QSignalSpy done(job.get(), &services::HttpJob::finished);
    if (!job->is_finished() && !done.wait(timeout_ms))
        throw std::runtime_error("the request did not finish");
    if (const std::optional<services::HttpError> &error = job->error())
        throw *error;
    return job->response();
}

inline services::HttpResponse fetch(services::HttpClient &client, const services::HttpRequest &request,
                                    services::HttpSessionPtr session = nullptr)
{
    return wait_for(client.start(request, std::move(session)));
}

// The page a job answers (waits, then parses).
inline html::PagePtr page_of(const services::HttpJobPtr &job)
{
    return services::parse_response_page(wait_for(job));
}

}  // namespace velmora::testing
