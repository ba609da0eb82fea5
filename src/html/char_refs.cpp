/*
 * Turns HTML character references into the characters they stand for. decode_char_refs searches
 * for each '&' and passes the rest of the text to decode_char_ref, which picks the numeric or the
 * named decoder by the next character. A decoder appends to the caller's output and returns the
 * length it took; 0 means that it appended nothing and the '&' is ordinary text. Named lookups are
 * binary searches, so they rely on the byte order of the generated table.
 */
#include "html/char_refs.h"

#include "html/entity_table.h"

#include <algorithm>
#include <array>

namespace velmora::html {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_ascii_alnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Gives -1 for a character that is no hex digit, which is what ends the digit loop in
// decode_numeric.
int hex_digit_value(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void append_code_point(QString &out, char32_t cp)
{
    if (cp < 0x10000) {
        out.append(QChar(static_cast<char16_t>(cp)));
    } else {
        // Above 0xFFFF UTF-16 needs a surrogate pair. For 0x1F600, v is 0xF600, the high half is
        // 0xD800 + 0x3D = 0xD83D and the low half is 0xDC00 + 0x200 = 0xDE00.
        const char32_t v = cp - 0x10000;
        out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
        out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
    }
}

// What windows-1252 puts at 0x80-0x9F; 0 where it has no character (the value stays).
constexpr std::array<char16_t, 32> windows_1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t numeric_reference_value(char32_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return replacement_character;
    // 0x80 becomes 0x20AC, while 0x81 has a 0 in the table and stays 0x81.
    if (value >= 0x80 && value <= 0x9F && windows_1252_high[value - 0x80] != 0)
        return windows_1252_high[value - 0x80];
    return value;
}

// `text` starts with "&#".
qsizetype decode_numeric(QStringView text, QString &out)
{
    qsizetype i = 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex)
        ++i;
    const qsizetype digits_start = i;
    char32_t value = 0;
    constexpr char32_t too_large = 0x110000;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        int digit = hex ? hex_digit_value(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
        if (digit < 0)
            break;
        // The cap below keeps this from overflowing: the largest result is 0x110000 * 16 + 15,
        // well within 32 bits.
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        if (value > too_large)
            value = too_large;  // stays out of range however many digits follow
        ++i;
    }
    // "&#;" and "&#x" without a digit are not references and stay as written.
    if (i == digits_start)
        return 0;
    // The semicolon is optional: "&#65 " gives 'A' and takes four characters, leaving the space.
    if (i < text.size() && text[i] == u';')
        ++i;
    append_code_point(out, numeric_reference_value(value));
    return i;
}

const NamedReference *find_named(std::string_view name)
{
    const NamedReference *begin = named_references;
    const NamedReference *end = named_references + named_reference_count;
    const NamedReference *it = std::lower_bound(
        begin, end, name, [](const NamedReference &ref, std::string_view key) { return ref.name() < key; });
    // lower_bound only finds where the name would stand, so the entry there must still be
    // compared.
    return it != end && it->name() == name ? it : nullptr;
}

// `text` starts with '&' followed by a letter or digit.
qsizetype decode_named(QStringView text, RefContext context, QString &out)
{
    // The longest run of ASCII letters and digits after '&' (no name is longer), then ';'.
    std::array<char, 64> buffer{};
    std::size_t run = 0;
    qsizetype i = 1;
    while (i < text.size() && is_ascii_alnum(text[i].unicode()) && run < longest_reference_name) {
        buffer[run++] = static_cast<char>(text[i].unicode());
        ++i;
    }
    // The loop may also have stopped at the length limit. If more letters or digits follow, the
    // run is cut short and must not be looked up as a complete name.
    const bool run_is_whole = !(i < text.size() && is_ascii_alnum(text[i].unicode()));
    if (run_is_whole && i < text.size() && text[i] == u';') {
        // Table names include their ';', so it joins the key. This write needs run below 64, so
        // longest_reference_name may be at most 63.
        buffer[run] = ';';
        if (const NamedReference *ref = find_named(std::string_view(buffer.data(), run + 1))) {
            append_code_point(out, ref->first);
            if (ref->second != 0)
                append_code_point(out, ref->second);
            // The name plus '&' and ';': "&amp;" has a run of 3 and takes 5.
            return static_cast<qsizetype>(run) + 2;
        }
    }
    // Without a semicolon only the legacy names count; the longest one that starts the run wins.
    for (std::size_t length = std::min(run, longest_legacy_reference_name); length > 0; --length) {
        // For "&notit;" no entry matches the whole name, so shorter prefixes are tried down to
        // "not". That takes four characters and leaves "it;" as text.
        const NamedReference *ref = find_named(std::string_view(buffer.data(), length));
        if (ref == nullptr)
            continue;
        const qsizetype consumed = static_cast<qsizetype>(length) + 1;
        // Keeps query strings in links whole: in "?a=1&copy=2" the '&copy' is a parameter, not a
        // sign. The longest match decides, so no shorter name is tried after it.
        if (context == RefContext::Attribute && consumed < text.size()) {
            const char16_t next = text[consumed].unicode();
            if (next == u'=' || is_ascii_alnum(next))
                return 0;
        }
        append_code_point(out, ref->first);
        if (ref->second != 0)
            append_code_point(out, ref->second);
        return consumed;
    }
    return 0;
}

}  // namespace

qsizetype decode_char_ref(QStringView text, RefContext context, QString &out)
{
    if (text.size() < 2 || text[0] != u'&')
        return 0;
    if (text[1] == u'#')
        return decode_numeric(text, out);
    if (is_ascii_alnum(text[1].unicode()))
        return decode_named(text, context, out);
    return 0;
}

QString decode_char_refs(QStringView text, RefContext context)
{
    QString out;
    out.reserve(text.size());
    // Start of the input not yet written to `out`; everything before it has been copied or
    // decoded.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        i = text.indexOf(u'&', i);
        if (i < 0)
            break;
        // The plain text before the '&' must go in first, because decode_char_ref appends straight
        // to `out`.
        out.append(text.mid(copied, i - copied));
        const qsizetype consumed = decode_char_ref(text.mid(i), context, out);
        if (consumed == 0) {
            // The '&' stays in the uncopied stretch while the search moves past it. In "a&b&lt;"
            // the first '&' leaves copied at 1, so the second one appends "&b" before the decoded
            // '<'.
            copied = i;
            ++i;
        } else {
            i += consumed;
            copied = i;
        }
    }
    out.append(text.mid(copied));
    return out;
}

}  // namespace velmora::html
