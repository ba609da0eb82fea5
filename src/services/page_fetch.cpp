#include "services/page_fetch.h"

#include "pages/body_decoding.h"

namespace velmora::services {

html::PagePtr parse_response_page(const HttpResponse &response)
{
    return std::make_shared<const html::Page>(
        html::Page::parse(pages::decode_body(response.body, response.content_type)));
}

}  // namespace velmora::services
