#pragma once
// Decoding of HTML character references (&amp;, &#233;, &#x44F;, legacy &copy without ';').

#include <QString>
#include <QStringView>

namespace velmora::html {

enum class RefContext {
    Text,       // character data: a legacy name is decoded even when a letter follows
    Attribute,  // attribute value: a legacy name without ';' followed by '=' or a letter or digit stays as written
};

// `text` starts with the '&' of a possible reference and runs to the end of the input.
// Appends the decoded characters to `out` and returns how many characters of `text` the
// reference took, or returns 0 (appending nothing) when the '&' does not start a reference.
// Numeric references: 0x80-0x9F are read as windows-1252, and 0, surrogates and values above
// U+10FFFF become U+FFFD.
qsizetype decode_char_ref(QStringView text, RefContext context, QString &out);

// Every reference in `text` decoded.
QString decode_char_refs(QStringView text, RefContext context);

}  // namespace velmora::html
