#pragma once
// What went wrong with a dictionary, as facts the window can word: which dictionary, which
// kind of failure, the HTTP status of a server error, and the client's own (English)
// description for the details. Free of widgets.

#include <QString>
#include <exception>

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
    QString details;  // the description from the HTTP client or the page reader
    bool operator==(const Failure &) const = default;
};

// The failure behind a failed request: its kind tells the failure's.
Failure failure_from(Dictionary dictionary, const services::HttpError &error);
// The failure behind `error`, which arose while reading the answer.
Failure failure_from(Dictionary dictionary, const std::exception &error);
// A failure of one of our own checks on a page that arrived (a missing form, say).
Failure unreadable_page(Dictionary dictionary, const QString &details);

}  // namespace velmora::lookup
