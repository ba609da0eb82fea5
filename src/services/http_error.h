#pragma once
#include <QString>
#include <stdexcept>

namespace velmora::services {

// A failed request, with a description a person can read.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString &description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString &description() const { return description_; }

private:
    QString description_;
};

}  // namespace velmora::services
