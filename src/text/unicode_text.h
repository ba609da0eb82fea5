#pragma once
// Unicode helpers shared by the whole program: the whitespace set, the Ukrainian word
// pattern, space normalisation, accent stripping and full case mapping (ICU).

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velmora::text {

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space(char32_t c);
QString trim_spaces(QStringView s);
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
QString _normalize_spaces(QStringView t);

// NFD, drop every Mn character, NFC. Removes stress marks and the marks of й, ї, ё.
QString strip_accents(QStringView s);

// Full Unicode lower-casing and full case folding (ICU, root locale).
QString to_lower_full(QStringView s);
QString case_fold_full(QStringView s);

}  // namespace velmora::text
