#include "analysis/guesser_loader.h"

#include "analysis/dictionary_guesser.h"

#include <QPromise>
#include <QThreadPool>

#include "platform/platform.h"

#include <new>

namespace velmora::analysis {

QFuture<GuesserPtr> load_in_background(GuesserLoad load)
{
    // The pool takes a copyable function; the promise is shared with it.
    auto promise = std::make_shared<QPromise<GuesserPtr>>();
    QFuture<GuesserPtr> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, load = std::move(load)] {
        GuesserPtr guesser;
        try {
            if (load)
                guesser = load();
        } catch (const std::bad_alloc &) {
            // Too little memory for the dictionary: the program works without it.
            guesser = nullptr;
        }
        // Reading the dictionary leaves megabytes of freed memory in this thread's heap;
        // the program sits idle next, so give it back.
        platform::release_free_heap();
        promise->addResult(std::move(guesser));
        promise->finish();
    });
    return future;
}

GuesserLoader::GuesserLoader(QObject *parent) : GuesserLoader(&DictionaryGuesser::load_system, parent) { }

GuesserLoader::GuesserLoader(GuesserLoad load, QObject *parent) : QObject(parent), load_(std::move(load)) { }

// A load still running goes on in the pool; its result is dropped with the future.
GuesserLoader::~GuesserLoader() = default;

void GuesserLoader::start()
{
    if (started_)
        return;
    started_ = true;
    watcher_ = new QFutureWatcher<GuesserPtr>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<GuesserPtr> future = watcher_->future();
        guesser_ = future.resultCount() > 0 ? future.result() : nullptr;
        loaded_ = true;
        emit loaded(guesser_);
    });
    watcher_->setFuture(load_in_background(load_));
}

}  // namespace velmora::analysis
