#include "lookup/failure.h"

#include "services/http_error.h"

namespace velmora::lookup {

Failure failure_from(Dictionary dictionary, const services::HttpError &error)
{
    using Kind = services::HttpError::Kind;
    Failure failure{dictionary, FailureKind::Unreadable, 0, error.description()};
    switch (error.kind()) {
    case Kind::Transport:
        failure.kind = FailureKind::NoConnection;
        break;
    case Kind::Timeout:
        failure.kind = FailureKind::TimedOut;
        break;
    case Kind::Status:
        failure.kind = FailureKind::ServerError;
        failure.status = error.status();
        break;
    // A redirect we refuse, a body too large or of the wrong type, a page without the form
    // a post needs: the answer is not the page we can read.
    case Kind::Redirects:
    case Kind::Content:
    case Kind::TooLarge:
    case Kind::UnsupportedUrl:
    case Kind::Sink:
        failure.kind = FailureKind::Unreadable;
        break;
    }
    return failure;
}

}  // namespace velmora::lookup
