/*
 * Recognises the header, label and infinitive rows of a Ukrainian grammar table by the words in
 * their cells. The row tests normalise spaces and ignore case, and the searches below apply them
 * from the top row down. The gender and infinitive searches stop after a fixed number of leading
 * rows, while the search for the first verb data row goes through the whole table.
 */
#include "text/row_classification.h"

#include "text/regex_parts.h"
#include "text/unicode_text.h"

#include <QRegularExpression>

namespace velmora::text {

namespace {

// Only this many leading rows are searched for the gender and infinitive rows.
constexpr qsizetype HEADER_SEARCH_ROWS = 8;

// "чол.", "жін." or "сер.", optional whitespace, "р", optional ".", anywhere in the text.
const QRegularExpression &GENDER_PAT()
{
    static const QRegularExpression pat = [] {
        QRegularExpression re(QStringLiteral("(?:") + caseless_literal(u"чол.") + u'|'
                              + caseless_literal(u"жін.") + u'|' + caseless_literal(u"сер.")
                              + QStringLiteral(")") + whitespace_class() + QStringLiteral("*")
                              + caseless_literal(u"р") + QStringLiteral("\\.?"));
        re.optimize();
        return re;
    }();
    return pat;
}

// The cells that are non-empty after space normalisation, normalised and lower-cased.
QStringList lowered_nonempty(const Row &cells)
{
    // Empty cells are dropped, so positions in the result are not column numbers.
    QStringList norm;
    for (const QString &cell : cells) {
        const QString n = normalize_spaces(cell);
        if (!n.isEmpty())
            norm << to_lower_full(n);
    }
    return norm;
}

// Expects lower-cased text, as lowered_nonempty gives it.
bool names_number(const QString &cell)
{
    return cell.contains(u"однина") || cell.contains(u"множина");
}

}  // namespace

bool has_any_gender_token(const Row &cells)
{
    for (const QString &cell : cells) {
        if (GENDER_PAT().match(normalize_spaces(cell)).hasMatch())
            return true;
    }
    return false;
}

bool is_sg_pl_label_row(const Row &cells)
{
    const QStringList norm = lowered_nonempty(cells);
    if (has_any_gender_token(cells))
        return false;
    // Counts cells, not words: "однина" and "множина" in two cells make 2 and pass, while both in
    // one cell make 1 and fail.
    qsizetype count = 0;
    for (const QString &cell : norm) {
        if (names_number(cell))
            ++count;
    }
    return count >= 2;
}

bool is_main_header_row(const Row &cells)
{
    const QStringList norm = lowered_nonempty(cells);
    // The two words may stand in different cells. A row "Відмінок", "однина", "множина" passes
    // this test and is_sg_pl_label_row as well.
    bool has_case = false;
    bool has_number = false;
    for (const QString &cell : norm) {
        has_case = has_case || cell.contains(u"відмінок");
        has_number = has_number || names_number(cell);
    }
    return has_case && has_number;
}

bool is_infinitive_row(const Row &cells)
{
    if (cells.isEmpty())
        return false;
    // The label alone is not enough: a second cell must exist, though it may be empty.
    return cells.size() >= 2
        && to_lower_full(normalize_spaces(cells.first())).startsWith(u"інфінітив");
}

std::optional<qsizetype> find_gender_header_index(const QList<Row> &rows)
{
    const qsizetype n = qMin(rows.size(), HEADER_SEARCH_ROWS);
    for (qsizetype i = 0; i < n; ++i) {
        if (has_any_gender_token(rows[i]))
            return i;
    }
    return std::nullopt;
}

InfinitiveRow find_infinitive_row(const QList<Row> &rows)
{
    const qsizetype n = qMin(rows.size(), HEADER_SEARCH_ROWS);
    for (qsizetype i = 0; i < n; ++i) {
        if (!is_infinitive_row(rows[i]))
            continue;
        QStringList words;
        for (qsizetype c = 1; c < rows[i].size(); ++c) {
            const QString w = normalize_spaces(rows[i][c]);
            if (!w.isEmpty())
                words << w;
        }
        // The first infinitive row ends the search. "Інфінітив", "іти", "", "йти" gives the lemma
        // "іти йти"; if the other cells are blank, the lemma is set but empty.
        return {i, words.join(u' ')};
    }
    return {};
}

// Gender rows are not skipped as such, and a row without cells counts as data. The result equals
// rows.size() when no row qualifies, so check it before indexing.
qsizetype first_data_row_index_for_verbs(const QList<Row> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        if (!is_infinitive_row(r) && !is_main_header_row(r) && !is_sg_pl_label_row(r))
            return i;
    }
    return rows.size();
}

}  // namespace velmora::text
