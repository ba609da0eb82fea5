#pragma once
// Where a recording is fetched from. The lemma service's pages may name a recording with an
// http: address; fetched as such, anyone on the path could replace what the desktop's player
// is given. On the lemma service's own hosts (the host of its root and the hosts below it,
// e.g. audio.slovnyk.ua) the same address is fetched over https: instead; any other http:
// address is refused.

#include "services/http_error.h"

#include <QUrl>

#include <variant>

namespace velmora::services {

// The address to fetch for the recording `url` found on a page of the lemma service whose
// root is `service_root`, or the reason it is refused.
std::variant<QUrl, HttpError> recording_fetch_url(const QUrl &url, const QUrl &service_root);

}  // namespace velmora::services
