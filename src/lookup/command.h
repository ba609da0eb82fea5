#pragma once
// One command of the user's (a lookup, a register choice) as one job: it owns its requests
// and its steps, says where it is by progress(), and reports finished() once, after which its
// outcome can be taken. It is cancelled by letting go of it (CommandPtr): nothing more is
// reported, and the requests it has on their way are let finish unseen.

#include "analysis/lemma_guesser.h"
#include "lookup/lookup_facts.h"
#include "services/declension_service.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace velmora::lookup {

class FormPool;
class LookupCache;

// What the commands use of the controller's: the services, the form pages prepared ahead,
// the in-run cache and the local analyser.
struct CommandContext {
    const services::ServiceConfig &config;
    services::HttpClient &client;
    const services::DeclensionService &declension;
    FormPool &forms;
    LookupCache &cache;
    // The local analyser (null: not loaded yet, or no dictionary on this machine).
    std::shared_ptr<const analysis::LemmaGuesser> guesser;

    QStringList guess_lemmas(const QString &word) const
    {
        return guesser ? guesser->candidate_lemmas(word) : QStringList();
    }
};

class Command : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Lets go of what is under way; nothing more is reported.
    virtual void abandon() = 0;

signals:
    void progress(const velmora::lookup::Status &status);
    // Requests are (about to be) on their way: the window is busy, the connections in use.
    void network_used();
    void finished();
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
