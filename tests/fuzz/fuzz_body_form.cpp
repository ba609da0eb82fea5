// Body decoding and the form fields of the declension service's pages. The first line of the
// input is the Content-Type header; the rest is the body.
#include "fuzz_check.h"
#include "html/page.h"
#include "pages/body_decoding.h"
#include "pages/declension_page.h"
#include "services/declension_service.h"

using namespace velmora;
using velmora::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    // The bytes are not copied: the array points into the fuzzer's buffer, which is valid only
    // until this function returns.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     static_cast<qsizetype>(size));
    const qsizetype eol = input.indexOf('\n');
    // Without a line end the whole input is the header and the body is empty. The line end itself
    // belongs to neither: "\nabc" gives an empty header and the body "abc".
    const QByteArray content_type = eol < 0 ? input : input.first(eol);
    const QByteArray body = eol < 0 ? QByteArray() : input.sliced(eol + 1);

    // The results are dropped; these two calls only have to survive any bytes.
    pages::charset_of_content_type(content_type);
    pages::charset_declared_in_page(body);
    const QString text = pages::decode_body(body, content_type);
    const html::Page page = html::Page::parse(text);

    const html::NodeId form = pages::find_form(page);
    const pages::FormFields hidden = pages::collect_hidden_fields(page, form);
    // The word has Cyrillic letters and a combining accent, so the ASCII check below has something
    // to test.
    const QByteArray search = pages::search_fields(page, form, QStringLiteral("за\u0301мок")).encoded();
    check(search.contains("%24search.x=0") && search.contains("%24search.y=0"),
          "the search body reports the button's click");
    const QByteArray choice = pages::register_choice_fields(page, form, QStringLiteral("Select$1")).encoded();
    check(choice.contains("__EVENTARGUMENT=Select%241"), "the choice body names the entry");
    // A byte from 0x80 up fails whether char is signed or not: it is either negative or above
    // 0x7F.
    for (const char c : search + choice)
        check(c > ' ' && c < 0x7F, "form bodies are printable ASCII");
    for (const auto &[name, value] : hidden.items())
        check(!name.isEmpty(), "hidden fields have names");
    return 0;
}
