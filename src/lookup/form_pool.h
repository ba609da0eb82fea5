#pragma once
// Form pages of the declension service, each in a new session of its own, fetched ahead of
// the searches that will post them: a search then waits for nothing but itself.

#include "html/page.h"
#include "lookup/failure.h"
#include "services/declension_service.h"
#include "services/http_client.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::lookup {

// One form page in a new session: on its way, in, or failed. Letting go of one on its way
// lets its request finish unseen.
class FormPage : public QObject {
    Q_OBJECT
public:
    // A form page older than this is not used for a search: the server may have forgotten
    // its session.
    static constexpr qint64 lifetime_ms = 10 * 60'000;

    // Starts fetching the form page at once.
    FormPage(services::HttpClient &client, const services::DeclensionService &declension);
    ~FormPage() override;

    bool is_settled() const { return !job_; }  // the page is in, or its request failed
    bool is_fresh() const;                     // young enough for a search
    // In, young enough, and not failed: a search can post it at once.
    bool is_ready() const { return is_settled() && !error_ && is_fresh(); }
    const services::HttpSessionPtr &session() const { return session_; }
    const html::PagePtr &page() const { return page_; }
    const std::optional<Failure> &error() const { return error_; }

signals:
    void settled();

private:
    services::HttpClient &client_;
    services::HttpSessionPtr session_;
    services::HttpJobPtr job_;
    html::PagePtr page_;
    std::optional<Failure> error_;
    qint64 made_ms_ = 0;
};

using FormPagePtr = std::unique_ptr<FormPage>;

// The form pages prepared ahead: the pool owns them until a search takes one.
class FormPool : public QObject {
    Q_OBJECT
public:
    FormPool(services::HttpClient &client, const services::DeclensionService &declension);
    ~FormPool() override;

    // A form page for a search about to be posted: the oldest prepared one that has not
    // failed and is young enough (in, or still on its way), else one fetched now.
    FormPagePtr take();
    // A form page fetched now, in a session no other page has had.
    FormPagePtr fetch_new();
    // A form page taken but not posted: kept for the next search while it is wanted and
    // usable, else let go.
    void give_back(FormPagePtr page);

    // How many form pages to keep ready (two with the analyser: a wrong guess must not wait).
    void set_ahead(qsizetype ahead) { ahead_ = ahead; }
    qsizetype ahead() const { return ahead_; }
    // Fetches the next form page, one at a time so that they come over one kept-alive
    // connection, until `ahead()` are kept; a failed or stale one goes first. After a failure
    // only the next call tries again, so a failing server is not asked again and again.
    void prepare_ahead();
    // Form pages in and usable.
    qsizetype ready() const;
    // `ahead()` pages kept, none of them on its way.
    bool is_settled() const;
    // Nothing has been prepared so far.
    bool is_empty() const { return pages_.empty(); }

signals:
    // A form page is fetched ahead: the connection to the declension service is in use.
    void fetching_ahead();

private:
    // Keeps `page` (`first`: to be taken first) and, once it has come in, prepares the next.
    void keep(FormPagePtr page, bool first);

    services::HttpClient &client_;
    const services::DeclensionService &declension_;
    qsizetype ahead_ = 1;
    std::vector<FormPagePtr> pages_;  // oldest first
};

}  // namespace velmora::lookup
