#pragma once
// A form page of the declension service in a new session, fetched ahead of the search that
// will post it: the search then waits for nothing but itself.

#include "html/page.h"
#include "lookup/failure.h"
#include "services/declension_service.h"
#include "services/http_client.h"

#include <QObject>

#include <memory>
#include <optional>

namespace velmora::lookup {

class PreparedForm : public QObject {
    Q_OBJECT
public:
    // A form page older than this is not used for a search: the server may have forgotten
    // its session.
    static constexpr qint64 lifetime_ms = 10 * 60'000;

    // Starts fetching the form page at once.
    explicit PreparedForm(const services::DeclensionService &declension, QObject *parent = nullptr);

    bool is_settled() const { return !job_; }  // the page is in, or its request failed
    bool is_fresh() const;                     // young enough for a search
    const services::HttpSessionPtr &session() const { return session_; }
    const html::PagePtr &page() const { return page_; }
    const std::optional<Failure> &error() const { return error_; }

signals:
    void settled();

private:
    services::HttpSessionPtr session_;
    services::HttpJobPtr job_;
    html::PagePtr page_;
    std::optional<Failure> error_;
    qint64 made_ms_ = 0;
};

using PreparedFormPtr = std::unique_ptr<PreparedForm>;

}  // namespace velmora::lookup
