#include "anki/recording_fetch.h"

#include "services/recording_downloads.h"
#include "services/recording_url.h"

#include <memory>
#include <variant>

namespace velmora::anki {

services::HttpJobPtr fetch_recording(services::HttpClient &http, const QUrl &audio_url, const QUrl &service_root,
                                     int timeout_ms)
{
    std::variant<QUrl, services::HttpError> url = services::recording_fetch_url(audio_url, service_root);
    if (services::HttpError *refused = std::get_if<services::HttpError>(&url))
        return http.failed_job(std::move(*refused));
    // A cookie jar of its own: no lookup's cookie goes to a recording's server, nor back.
    return http.start(services::recording_request(std::get<QUrl>(url), timeout_ms),
                      std::make_shared<services::HttpSession>());
}

}  // namespace velmora::anki
