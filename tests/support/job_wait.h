#pragma once
// Waiting for a request in a test: the client is asynchronous, tests want its answer. What a
// job gave is a value, its response or its error; a test checks the one it expects.

#include "html/page.h"
#include "services/http_client.h"
#include "services/page_fetch.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace velmora::testing {

// What a job gave: its response or its error, or neither when it did not finish in time.
struct JobOutcome {
    std::optional<services::HttpResponse> response;
    std::optional<services::HttpError> error;
    html::PagePtr page;  // the response read as a page, by page_of only

    bool succeeded() const { return response.has_value(); }
    // Why the job gave no response ("" when it did), for a test's messages.
    QString failure() const
    {
        if (response)
            return QString();
        return error ? error->description() : QStringLiteral("the request did not finish");
    }
    // The response's body; without a response, "failed: " and why, which no test's answer is.
    QByteArray body() const { return response ? response->body : "failed: " + failure().toUtf8(); }
};

// Waits until the job has finished (at most `timeout_ms`).
inline JobOutcome wait_for(const services::HttpJobPtr &job, int timeout_ms = 60'000)
{
    QSignalSpy done(job.get(), &services::HttpJob::finished);
    if (!job->is_finished() && !done.wait(timeout_ms))
        return {};
    if (const std::optional<services::HttpError> &error = job->error())
        return {std::nullopt, *error, nullptr};
    return {job->response(), std::nullopt, nullptr};
}

inline JobOutcome fetch(services::HttpClient &client, const services::HttpRequest &request,
                        services::HttpSessionPtr session = nullptr)
{
    return wait_for(client.start(request, std::move(session)));
}

// Waits for the job, then reads its response as a page.
inline JobOutcome page_of(const services::HttpJobPtr &job)
{
    JobOutcome outcome = wait_for(job);
    if (outcome.response)
        outcome.page = services::parse_response_page(*outcome.response);
    return outcome;
}

}  // namespace velmora::testing

// Fails the test function unless `outcome` (evaluated once) holds a response, saying why not.
#define VERIFY_ANSWERED(outcome)                                                                                       \
    do {                                                                                                               \
        const ::velmora::testing::JobOutcome &answered_outcome_ = (outcome);                                           \
        QVERIFY2(answered_outcome_.succeeded(), qPrintable(answered_outcome_.failure()));                              \
    } while (false)

// Fails the test function unless `outcome` (evaluated once) holds an error; `message` says
// what was expected instead of a response.
#define VERIFY_FAILED(outcome, message)                                                                                \
    do {                                                                                                               \
        const ::velmora::testing::JobOutcome &failed_outcome_ = (outcome);                                             \
        QVERIFY2(failed_outcome_.error, failed_outcome_.succeeded() ? message : "the request did not finish");         \
    } while (false)
