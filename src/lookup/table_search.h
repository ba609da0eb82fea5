#pragma once
// One search of the declension service for a lemma, in a new session: it takes a form page
// from the pool, posts the search as soon as the page is in, reads the answer on a worker
// thread and yields the article found or a failure. The lookup's search, the search for the
// analyser's guess and the register choice's retry are each one of these. An article with a
// table is kept in the in-run cache by its lemma.

#include "lookup/command.h"
#include "lookup/failure.h"
#include "lookup/form_pool.h"
#include "lookup/search_result.h"

#include <QObject>
#include <QString>

#include <variant>

namespace velmora::lookup {

class TableSearch : public QObject {
    Q_OBJECT
public:
    // Where the form page comes from: one prepared ahead, or one fetched now (after a server
    // forgot a session, the pages prepared in the same while may be forgotten too).
    enum class FormSource { PreparedAhead, FetchedNow };
    using Outcome = std::variant<Article, Failure>;

    // `input` is the lookup's trimmed input, for the table's highlights.
    TableSearch(CommandContext &context, QString lemma, QString input, FormSource source = FormSource::PreparedAhead);
    // Before done(): a form page not posted goes back to the pool, a post on its way is let
    // finish unseen.
    ~TableSearch() override;

    // Posts at once if the form page is in, else when it comes in. done() follows from the
    // event loop.
    void start();
    const QString &lemma() const { return lemma_; }
    bool is_done() const { return step_ == Step::Done; }
    // After done().
    const Outcome &outcome() const { return outcome_; }

signals:
    // The search has gone out.
    void posted();
    void done();

private:
    enum class Step { Created, WaitingForForm, Posted, Reading, Done };
    // The one place the step changes; the steps follow in the order above, or end early.
    void go(Step next);
    void post_when_ready();
    void end(Outcome outcome);

    CommandContext &context_;
    const QString lemma_;
    const QString input_;
    FormPagePtr form_;
    services::HttpJobPtr job_;
    Step step_ = Step::Created;
    Outcome outcome_;
};

}  // namespace velmora::lookup
