#pragma once
// Turning a response body into text.

#include <QByteArray>
#include <QString>

namespace velmora::pages {

// The charset named by the Content-Type header; without one, the charset that the page
// declares in a <meta> tag within its first 1024 bytes; else UTF-8. An unknown charset name
// also falls back to UTF-8. Invalid byte sequences become U+FFFD.
QString decode_body(const QByteArray &body, const QByteArray &content_type);

// The charset parameter of a Content-Type value ("text/html; charset=utf-8" gives "utf-8"),
// or an empty array.
QByteArray charset_of_content_type(const QByteArray &content_type);

// The charset a page declares in a <meta charset> or http-equiv Content-Type tag within its
// first 1024 bytes, or an empty array.
QByteArray charset_declared_in_page(const QByteArray &body);

}  // namespace velmora::pages
