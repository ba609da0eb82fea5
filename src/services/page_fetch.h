#pragma once
// Fetching a page and reading it as HTML.

#include "html/page.h"
#include "services/http_client.h"

namespace velmora::services {

// Decodes the body (see decode_body) and parses it.
html::PagePtr parse_response_page(const HttpResponse &response);

}  // namespace velmora::services
