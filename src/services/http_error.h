#pragma once
#include <QString>

namespace velmora::services {

// A failed request, with a description a person can read (English; the window puts its
// own words in front of it). A plain value: a job reports it, nothing throws it.
class HttpError {
public:
    enum class Kind {
        Transport,  // connection refused or reset, TLS failure, ...
        Timeout,    // no connection, head or body in time, or no whole answer by the deadline
        Status,     // the server answered 400-599
        Redirects,  // too many redirects, or one to an unsupported URL or down to http
        Content,    // a body not decompressible, or a status or Content-Type that a
                    // request naming its types does not accept
        TooLarge,   // a body over the request's size limit
        UnsupportedUrl,
        Sink,  // the body sink refused what arrived
    };

    HttpError(Kind kind, const QString &description, int status = 0)
        : kind_(kind), status_(status), description_(description)
    { }
    Kind kind() const { return kind_; }
    int status() const { return status_; }  // for Kind::Status
    const QString &description() const { return description_; }

    bool operator==(const HttpError &) const = default;

private:
    Kind kind_;
    int status_;
    QString description_;
};

}  // namespace velmora::services
