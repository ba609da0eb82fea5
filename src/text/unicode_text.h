#pragma once
// Unicode helpers shared by the whole program: the whitespace set, the Ukrainian word
// pattern, space normalisation, accent stripping and full case mapping (ICU).

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velmora::text {

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool is_space(char32_t c)
{
    if (c > 0x20 && c < 0x85)  // the common case: printable ASCII
        return false;
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
// `s` without surrounding whitespace, as a view into `s`.
inline QStringView trimmed_spaces(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && is_space(s[begin].unicode()))
        ++begin;
    while (end > begin && is_space(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin);
}
QString trim_spaces(QStringView s);

// The first `n` characters (code points, not UTF-16 units) of `s`.
QString first_code_points(QStringView s, qsizetype n);
QStringList split_spaces(QStringView s);  // no empty parts

// The Ukrainian word pattern: А-Я а-я І і Ї ї Є є Ґ ґ, U+02BC, U+0027, U+002D.
bool is_word_pat_char(char32_t c);

struct TextSpan {
    qsizetype start = -1;  // UTF-16 index, -1 when nothing was found
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};
// The leftmost maximal run of word-pattern characters at or after `from`.
TextSpan find_word_pat(QStringView s, qsizetype from = 0);
// The text of the first run, or an empty string.
QString first_word_pat(QStringView s);

// No-break, thin and narrow no-break spaces become spaces; runs of two or more spaces or
// tabs become one space; surrounding whitespace is removed.
QString normalize_spaces(QStringView t);

// NFD, drop every Mn character, NFC. Removes stress marks and the marks of й, ї, ё.
QString strip_accents(QStringView s);

// Full Unicode lower-casing and full case folding (ICU, root locale; should ICU fail, Qt's
// case mapping, with a warning: see icu_case_mapping.h).
QString to_lower_full(QStringView s);
QString case_fold_full(QStringView s);

}  // namespace velmora::text
