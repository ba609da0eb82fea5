#include "text/query_word.h"

#include "text/unicode_text.h"

#include <QChar>

namespace velmora::text {

namespace {

constexpr char32_t COMBINING_GRAVE = 0x0300;
constexpr char32_t COMBINING_ACUTE = 0x0301;
constexpr char32_t RIGHT_SINGLE_QUOTATION_MARK = 0x2019;
constexpr char32_t GRAVE_ACCENT = 0x0060;
constexpr char32_t MODIFIER_LETTER_TURNED_COMMA = 0x02BB;

// What keyboards and pages put where Ukrainian writes its apostrophe.
bool is_apostrophe_stand_in(char32_t c)
{
    return c == RIGHT_SINGLE_QUOTATION_MARK || c == GRAVE_ACCENT || c == MODIFIER_LETTER_TURNED_COMMA;
}

bool is_stress_mark(char32_t c) { return c == COMBINING_ACUTE || c == COMBINING_GRAVE; }

// `c` without the stress marks of its canonical decomposition: ѝ (и + U+0300) gives и,
// ǘ (ü + U+0301) gives ü; й (и + U+0306) and every character without a stress mark stay.
// A canonical decomposition is one base and one mark, the base itself precomposed, so the
// outer marks come off one at a time.
char32_t without_stress_mark(char32_t c)
{
    while (c >= 0xC0 && QChar::decompositionTag(c) == QChar::Canonical) {
        const QString parts = QChar::decomposition(c);
        const QList<uint> code_points = parts.toUcs4();
        if (code_points.size() != 2 || !is_stress_mark(code_points[1]))
            break;
        c = code_points[0];
    }
    return c;
}

// The input as a lookup reads it: stress marks removed, then a stand-in for the apostrophe
// between two word characters made the plain one.
QString cleaned_input(QStringView s)
{
    QList<char32_t> kept;
    kept.reserve(s.size());
    for (const char32_t c : s.toUcs4()) {
        if (!is_stress_mark(c))
            kept.append(without_stress_mark(c));
    }
    for (qsizetype i = 1; i + 1 < kept.size(); ++i) {
        if (is_apostrophe_stand_in(kept[i]) && is_word_pat_char(kept[i - 1]) && is_word_pat_char(kept[i + 1]))
            kept[i] = u'\'';
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

}  // namespace

QString extract_query_word(QStringView s)
{
    if (s.isEmpty())
        return QString();
    const QString cleaned = cleaned_input(trimmed_spaces(s));
    const TextSpan span = find_word_pat(cleaned);
    if (span.found())
        return cleaned.sliced(span.start, span.length);
    const QStringList tokens = split_spaces(cleaned);
    return tokens.isEmpty() ? QString() : tokens.first();
}

std::optional<InputProblem> input_problem(QStringView input)
{
    const QStringView trimmed = trimmed_spaces(input);
    if (trimmed.isEmpty())
        return std::nullopt;
    bool cyrillic = false;
    for (const char32_t c : trimmed.toUcs4()) {
        if (QChar::isLetter(c) && QChar::script(c) == QChar::Script_Cyrillic) {
            cyrillic = true;
            break;
        }
    }
    if (!cyrillic)
        return InputProblem::NoCyrillic;
    const QString word = extract_query_word(trimmed);
    if (QStringView(word).toUcs4().size() > MAX_QUERY_WORD_CHARS)
        return InputProblem::TooLong;
    return std::nullopt;
}

}  // namespace velmora::text
