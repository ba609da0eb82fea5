/*
 * Looks past a capitalised register entry to its lower-case twin. Cheap refusals come first; then
 * the entries are compared, in register order, by a spelling freed of stress, case and outer
 * spaces.
 */
#include "lookup/meant_entry.h"

#include "text/unicode_text.h"

#include <algorithm>

namespace velmora::lookup {

namespace {

bool is_capital(char32_t c) { return QChar::isUpper(c) || QChar::isTitleCase(c); }

// The first letter's case: 1 upper, -1 lower, 0 no letter (or one without case).
int first_letter_case(const QString &s)
{
    // Goes by whole code points, so a letter outside the BMP is not split into surrogates. Digits
    // and signs before the first letter are skipped: "1 Дом" gives 1.
    for (const uint c : s.toUcs4()) {
        if (!QChar::isLetter(char32_t(c)))
            continue;
        if (is_capital(char32_t(c)))
            return 1;
        return QChar::isLower(char32_t(c)) ? -1 : 0;
    }
    return 0;
}

bool has_capital(const QString &s)
{
    const QList<uint> code_points = s.toUcs4();
    return std::any_of(code_points.begin(), code_points.end(), [](uint c) { return is_capital(char32_t(c)); });
}

QString spelling(const QString &s) { return text::to_lower_full(text::strip_accents(text::trim_spaces(s))); }

}  // namespace

std::optional<qsizetype> meant_entry(const QString &input, const QList<pages::RegisterEntry> &entries, qsizetype shown,
                                     const std::optional<pages::HeadwordLine> &headword)
{
    if (shown < 0 || shown >= entries.size() || has_capital(input))
        return std::nullopt;
    const QString &shown_text = entries[shown].display_text;
    const QString shown_headword = headword && !headword->headword.isEmpty() ? headword->headword : shown_text;
    if (first_letter_case(shown_headword) != 1)
        return std::nullopt;
    const QString spelt = spelling(shown_text);
    // With input "замок", shown 0 and the entries За́мок, за́мок, замо́к, all three spell "замок";
    // entry 0 is skipped as the one shown, and 1 is returned.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i != shown && first_letter_case(entries[i].display_text) == -1
            && spelling(entries[i].display_text) == spelt)
            return i;
    }
    return std::nullopt;
}

}  // namespace velmora::lookup
