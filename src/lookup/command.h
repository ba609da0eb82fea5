#pragma once
// One command of the user's (a lookup, a register choice) as one job: it owns its requests
// and its steps, says where it is by progress(), and reports finished() once, after which its
// outcome can be taken. It is cancelled by letting go of it (CommandPtr): its requests are
// dropped at once and nothing more is reported.

#include "lookup/lookup_facts.h"

#include <QObject>

#include <memory>

namespace velmora::lookup {

class Command : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Drops the requests under way; nothing more is reported.
    virtual void abandon() { abandoned_ = true; }

signals:
    void progress(const velmora::lookup::Status &status);
    // Requests are (about to be) on their way: the window is busy, the connections in use.
    void network_used();
    void finished();

protected:
    // Reports the end, once, unless abandoned.
    void finish()
    {
        if (abandoned_ || finished_)
            return;
        finished_ = true;
        emit finished();
    }
    bool abandoned_ = false;

private:
    bool finished_ = false;
};

// Deleted later, so that a command may be let go from its own finished() handler.
struct CommandDeleter {
    void operator()(Command *command) const
    {
        command->abandon();
        command->deleteLater();
    }
};
template <typename T>
using CommandPtr = std::unique_ptr<T, CommandDeleter>;

}  // namespace velmora::lookup
