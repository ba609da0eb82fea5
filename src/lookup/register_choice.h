#pragma once
// One register choice: the register's postback in the session of the page that showed the
// register. A session taken from the cache may be unknown to the server by now: when its
// post fails, or is answered with a page that says the session is lost, the choice is made
// again, once, after a search in a new session (a TableSearch with a form page fetched now).

#include "lookup/command.h"
#include "lookup/search_result.h"
#include "lookup/table_search.h"

#include <memory>
#include <variant>

namespace velmora::lookup {

class RegisterChoice : public Command {
    Q_OBJECT
public:
    // The page to post the choice from has no form.
    struct FormMissing { };
    // The chosen entry's article (with a table or without), the choice's failure, or no form.
    using Outcome = std::variant<Article, Failure, FormMissing>;

    RegisterChoice(CommandContext &context, RegisterContext register_context, qsizetype entry);
    ~RegisterChoice() override;

    void start();
    qsizetype entry() const { return entry_; }
    // The register as the choice left it: a retry puts it in a new session, on a new page.
    const RegisterContext &register_context() const { return register_; }
    // After finished().
    Outcome take_outcome() { return std::move(outcome_); }
    void abandon() override;

private:
    enum class Step { Created, Posting, Reading, Retrying, Ended, Abandoned };
    // The one place the step changes, and what may follow what.
    void go(Step next);
    static bool may_follow(Step from, Step next);

    void post_choice();
    void on_choice_finished();
    void retry_in_a_new_session();
    void on_retry_search_done();
    void end(Outcome outcome);

    CommandContext &context_;
    RegisterContext register_;
    const qsizetype entry_;
    Step step_ = Step::Created;
    bool retried_ = false;
    services::HttpJobPtr job_;
    std::unique_ptr<TableSearch> retry_search_;
    Outcome outcome_;
};

}  // namespace velmora::lookup
