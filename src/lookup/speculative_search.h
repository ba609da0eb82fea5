#pragma once
// A search posted for the lemma the local analyser guessed, while the lemma service is still
// being asked: when the service confirms the guess, the table is already on its way. Nothing
// of it is shown unless the lookup takes it; a result with a table is kept in the in-run
// cache for its lemma either way.

#include "lookup/lookup_tools.h"

#include <QObject>

#include <memory>
#include <optional>

namespace velmora::lookup {

class SpeculativeSearch : public QObject {
    Q_OBJECT
public:
    // Posts the search for `lemma` as soon as `form` is in; `input` is the lookup's trimmed
    // input, for the table's highlights.
    SpeculativeSearch(LookupTools &tools, QString lemma, QString input, PreparedFormPtr form,
                      QObject *parent = nullptr);

    const QString &lemma() const { return lemma_; }
    bool is_done() const { return done_; }
    // After done(): the failure, or what the result page held.
    const std::optional<Failure> &failure() const { return failure_; }
    const std::optional<ResultPageRead> &read() const { return read_; }
    const services::HttpSessionPtr &session() const { return session_; }

signals:
    void network_used();
    void done();

private:
    void post_when_ready();
    void end();

    LookupTools &tools_;
    const QString lemma_;
    const QString input_;
    PreparedFormPtr form_;
    services::HttpSessionPtr session_;
    services::HttpJobPtr job_;
    std::optional<Failure> failure_;
    std::optional<ResultPageRead> read_;
    bool done_ = false;
};

// Deleted later, so that a search may be let go from its own done() handler. It has a parent
// (its lookup, or the controller once no lookup waits for it), which deletes it at the latest.
struct SpeculativeSearchDeleter {
    void operator()(SpeculativeSearch *search) const { search->deleteLater(); }
};
using SpeculativeSearchPtr = std::unique_ptr<SpeculativeSearch, SpeculativeSearchDeleter>;

}  // namespace velmora::lookup
