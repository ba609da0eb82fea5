#pragma once
// Reading a page (decoding, parsing, finding and building its table) takes a few
// milliseconds on a real page but up to a second on a hostile one under the size limit. It
// runs on a worker thread of the global pool, so the window keeps answering meanwhile.
//
// `work` runs on the worker and must not touch `context` or anything of its thread; it
// gets everything it needs by value and returns its result (errors included) as a value.
// `done` then runs in `context`'s thread with that result, unless `context` is gone by then.

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace velmora::lookup {

template <typename Work, typename Done>
void read_in_background(QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->future().then(context, [done = std::move(done)](Result result) mutable { done(std::move(result)); });
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
}

}  // namespace velmora::lookup
