/*
 * Tells whether a table cell holds the query as a whole word, not as a mere substring. Cell and
 * query are reduced to the same comparable form, then two tests run and either may succeed: one
 * compares runs of Ukrainian word characters, the other compares pieces cut at separators and
 * spaces.
 */
#include "text/query_match.h"

#include "text/unicode_text.h"

namespace velmora::text {

namespace {

// Characters that separate the variants of a cell, read as spaces by the piece test.
bool is_separator(QChar c)
{
    switch (c.unicode()) {
    case u',':
    case 0xFF0C:
    case u';':
    case 0x061B:
    case u'/':
    case u'|':
    case 0x00B7:
    case 0x2022:
    case 0x2219:
    case 0x30FB:
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'<':
    case u'>':
    case u':':
    case u'!':
    case u'?':
        return true;
    default:
        return false;
    }
}

// Characters trimmed from both ends of a piece: apostrophe and the hyphens and dashes.
bool is_edge(QChar c)
{
    switch (c.unicode()) {
    case 0x0027:
    case 0x002D:
    case 0x2014:
    case 0x2013:
    case 0x2010:
    case 0x2011:
        return true;
    default:
        return false;
    }
}

// Both sides must pass through this, since it also turns й into и and ї into і.
QString comparable(QStringView s) { return case_fold_full(strip_accents(s)); }

bool word_test(const QString &cell, const QString &query)
{
    for (TextSpan run = find_word_pat(cell); run.found(); run = find_word_pat(cell, run.start + run.length)) {
        if (QStringView(cell).sliced(run.start, run.length) == query)
            return true;
    }
    return false;
}

// Finds what the word test misses: "ти-" is one run there, hyphen included, but is trimmed to "ти"
// here, and "2;3" yields the piece "2". Inner hyphens stay.
bool piece_test(QString cell, const QString &query)
{
    for (QChar &c : cell) {
        if (is_separator(c))
            c = u' ';
    }
    for (const QString &piece : split_spaces(cell)) {
        QStringView v(piece);
        while (!v.isEmpty() && is_edge(v.front()))
            v = v.sliced(1);
        while (!v.isEmpty() && is_edge(v.back()))
            v.chop(1);
        // A piece of dashes alone trims to nothing and must not equal a query that became empty
        // when its marks were stripped.
        if (!v.isEmpty() && v == query)
            return true;
    }
    return false;
}

}  // namespace

bool cell_contains_query(QStringView cell_text, QStringView query_text)
{
    if (cell_text.isEmpty() || query_text.isEmpty())
        return false;
    const QString norm_q = comparable(query_text);
    const QString norm_cell = comparable(cell_text);
    return word_test(norm_cell, norm_q) || piece_test(norm_cell, norm_q);
}

}  // namespace velmora::text
