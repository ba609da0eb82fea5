#pragma once
// What went wrong with a dictionary, as facts the window can word: which dictionary, which
// kind of failure, the HTTP status of a server error, and the client's own (English)
// description for the details. Free of widgets.

#include <QString>

namespace velmora::services {
class HttpError;
}

namespace velmora::lookup {

enum class Dictionary { Lemma, Declension };

enum class FailureKind {
    NoConnection,  // no network, the host unknown or refusing, a TLS failure
    TimedOut,      // nothing or not all of the answer within the time-out
    ServerError,   // the server answered with an error status
    Unreadable,    // an answer that is not the page we expect
};

struct Failure {
    Dictionary dictionary = Dictionary::Declension;
    FailureKind kind = FailureKind::Unreadable;
    int status = 0;   // for ServerError
    QString details;  // the description from the HTTP client
    bool operator==(const Failure &) const = default;
};

// The failure behind a failed request to `dictionary`.
Failure failure_from(Dictionary dictionary, const services::HttpError &error);

}  // namespace velmora::lookup
