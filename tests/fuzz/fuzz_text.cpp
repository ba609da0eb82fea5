// The text functions on any text. The input's first line and the rest serve as the cell and
// the query where two texts are needed.
#include "../text/reference_strip_accents.h"
#include "fuzz_check.h"
#include "table/row_classification.h"
#include "table/term_annotation.h"
#include "text/query_match.h"
#include "text/query_word.h"
#include "text/unicode_text.h"

using namespace velmora::text;
using namespace velmora::table;
using velmora::fuzz::check;

namespace {

using velmora::testing::decompose_drop_marks_compose;

// Looks at single UTF-16 units, so each half of a surrogate pair is tested by itself. It returns
// false for an empty view.
bool any_space(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return is_space(c.unicode()); });
}

}  // namespace

// The entry point libFuzzer calls once per input. Calls whose result is dropped are there to be
// run: they must come back without a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QString text = velmora::fuzz::text_of(data, size);
    const auto [first, rest] = velmora::fuzz::first_line_and_rest(text);

    const QString stripped = strip_accents(text);
    // The comparison with the reference is limited to 256 units; a longer text still goes through
    // strip_accents above, only its result is not compared.
    if (text.size() <= 256)
        check(stripped == decompose_drop_marks_compose(text), "strip_accents is NFD, drop Mn, NFC");
    to_lower_full(text);
    case_fold_full(text);

    const QString normalised = normalize_spaces(text);
    check(normalised == trimmed_spaces(normalised), "normalised text has no surrounding whitespace");
    check(!normalised.contains(u"  "), "normalised text has no double space");
    for (const QString &part : split_spaces(text))
        check(!part.isEmpty() && !any_space(part), "split parts are non-empty and hold no whitespace");
    // Each search resumes where the last run ended, so a run of length 0 would find the same place
    // again without end; hence the check on the length.
    for (TextSpan run = find_word_pat(text); run.found(); run = find_word_pat(text, run.start + run.length))
        check(run.length > 0 && run.start + run.length <= text.size(), "word runs lie inside the text");
    // A code point outside the basic plane takes two UTF-16 units, so three take at most 3 * 2 =
    // 6.
    check(first_code_points(text, 3).size() <= 6, "three code points are at most six units");
    // The word is extracted from every input, but its length is bounded only where input_problem
    // reports nothing. toUcs4 counts code points, so a letter stored as a surrogate pair counts
    // once.
    const QString query = extract_query_word(text);
    // An input the window would send has a query word of at most 64 letters.
    if (!velmora::text::input_problem(text))
        check(query.toUcs4().size() <= velmora::text::MAX_QUERY_WORD_CHARS, "a word sent is at most 64 letters");

    convert_ua_terms(text);
    cell_contains_query(first, rest);
    check(!cell_contains_query(text, u""), "an empty query matches nothing");

    // Lines become rows and '|' parts the cells: "a|b" and "c" on two lines give the rows [a, b]
    // and [c]. Rows may therefore differ in length.
    QList<velmora::Row> rows;
    for (const QStringView line : QStringView(text).split(u'\n'))
        rows.append(line.toString().split(u'|'));
    const QList<RowKind> kinds = classify_rows(rows);
    check(kinds.size() == rows.size(), "every row is classified");
    for (const RowKind &kind : kinds)
        check(!(kind.sg_pl_label && kind.gender), "a row naming a gender is no singular/plural label row");
    const std::optional<qsizetype> gender = find_gender_header_index(kinds);
    check(!gender || (*gender < 8 && kinds[*gender].gender), "the gender row is one of the first 8 and names a gender");
    find_infinitive_row(rows, kinds);
    // A result equal to rows.size() is allowed and means that no data row was found.
    check(first_data_row_index_for_verbs(kinds) <= rows.size(), "the first data row is a row or the end");
    return 0;
}
