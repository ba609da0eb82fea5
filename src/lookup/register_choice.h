#pragma once
// One register choice: the register's postback in the session of the page that showed the
// register. A session taken from the cache may be unknown to the server by now: when its
// post fails, or is answered without the table or the register, the choice is made again,
// once, in a new session (form page, search, the same choice).

#include "lookup/command.h"
#include "lookup/lookup_tools.h"

#include <optional>

namespace velmora::lookup {

class RegisterChoice : public Command {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind {
            Shown,        // `read`: the chosen entry's page
            FormMissing,  // the page to post from has no form
            Failed,       // `failure`
        };
        Kind kind = Kind::Failed;
        ResultPageRead read;
        std::optional<Failure> failure;
        RegisterContext context;  // the register, in the session the choice was made in
    };

    RegisterChoice(LookupTools &tools, RegisterContext context, qsizetype entry, QObject *parent = nullptr);

    void start();
    qsizetype entry() const { return entry_; }
    Outcome take_outcome() { return std::move(outcome_); }
    void abandon() override;

private:
    void post_choice(bool retrying);
    void on_choice_finished(bool retrying);
    void retry_in_a_new_session();
    void end(Outcome::Kind kind);
    void fail(const services::HttpError &error);

    LookupTools &tools_;
    const qsizetype entry_;
    services::HttpJobPtr job_;
    Outcome outcome_;
};

}  // namespace velmora::lookup
