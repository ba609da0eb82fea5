#include "services/page_fetch.h"

#include "services/body_decoding.h"

namespace velmora::services {

html::PagePtr parse_response_page(const HttpResponse &response)
{
    return std::make_shared<const html::Page>(
        html::Page::parse(decode_body(response.body, response.content_type)));
}

html::PagePtr fetch_page(HttpClient &client, const HttpRequest &request, HttpSession *session)
{
    return parse_response_page(client.fetch(request, session));
}

}  // namespace velmora::services
