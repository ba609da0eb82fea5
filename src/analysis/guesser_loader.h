#pragma once
// Loading the lemma guesser once, off the window's thread: reading the dictionary takes about
// half a second, which the first frame and the first keystrokes must not wait for.

#include "analysis/lemma_guesser.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>

namespace velmora::analysis {

using GuesserPtr = std::shared_ptr<const LemmaGuesser>;
using GuesserLoad = std::function<std::unique_ptr<LemmaGuesser>()>;

// Runs `load` on a thread of QThreadPool::globalInstance() and returns at once; the future's
// one result is what `load` gave (null when there is no dictionary, or when loading ran out
// of memory).
QFuture<GuesserPtr> load_in_background(GuesserLoad load);

// Loads the guesser once and hands it to the thread the loader lives in, through that
// thread's event loop.
class GuesserLoader : public QObject {
    Q_OBJECT
public:
    // With DictionaryGuesser::load_system.
    explicit GuesserLoader(QObject *parent = nullptr);
    explicit GuesserLoader(GuesserLoad load, QObject *parent = nullptr);
    ~GuesserLoader() override;

    // Starts loading and returns at once; only the first call loads.
    void start();
    bool is_loaded() const { return loaded_; }
    // Null until loaded() was emitted, and after it when there is no dictionary.
    GuesserPtr guesser() const { return guesser_; }

signals:
    // Once, on the loader's thread. A null guesser: the program goes on without one.
    void loaded(std::shared_ptr<const velmora::analysis::LemmaGuesser> guesser);

private:
    GuesserLoad load_;
    QFutureWatcher<GuesserPtr> *watcher_ = nullptr;
    GuesserPtr guesser_;
    bool started_ = false;
    bool loaded_ = false;
};

}  // namespace velmora::analysis
