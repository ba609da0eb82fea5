/*
 * Sorts scraped table rows into kinds by the words in their cells, then answers questions about
 * the table from those kinds. classify_row sets the flags of one row and classify_rows keeps them
 * in row order, so an index into the kinds is also an index into the rows. The find functions rely
 * on that and read the flags instead of scanning the text again.
 */
#include "table/row_classification.h"

#include "table/regex_parts.h"
#include "text/unicode_text.h"

#include <QRegularExpression>

namespace velmora::table {

namespace {

// Only this many leading rows are searched for the gender and infinitive rows.
constexpr qsizetype HEADER_SEARCH_ROWS = 8;

// "чол.", "жін." or "сер.", optional whitespace, "р", optional ".", anywhere in the text.
const QRegularExpression &GENDER_PAT()
{
    static const QRegularExpression pat = [] {
        QRegularExpression re(QStringLiteral("(?:") + caseless_literal(u"чол.") + u'|' + caseless_literal(u"жін.")
                              + u'|' + caseless_literal(u"сер.") + QStringLiteral(")") + whitespace_class()
                              + QStringLiteral("*") + caseless_literal(u"р") + QStringLiteral("\\.?"));
        re.optimize();
        return re;
    }();
    return pat;
}

bool names_number(const QString &lowered) { return lowered.contains(u"однина") || lowered.contains(u"множина"); }

}  // namespace

RowKind classify_row(const Row &cells)
{
    RowKind kind;
    bool names_case = false;
    qsizetype number_cells = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString normalized = text::normalize_spaces(cells[i]);
        if (normalized.isEmpty())
            continue;
        kind.gender = kind.gender || GENDER_PAT().match(normalized).hasMatch();
        const QString lowered = text::to_lower_full(normalized);
        // A lone cell does not count, since the lemma is read from the cells after the first. An
        // empty first cell is skipped above and leaves the flag false.
        if (i == 0)
            kind.infinitive = cells.size() >= 2 && lowered.startsWith(u"інфінітив");
        names_case = names_case || lowered.contains(u"відмінок");
        // Counts cells, not words: one cell holding both «однина» and «множина» adds 1.
        if (names_number(lowered))
            ++number_cells;
    }
    // Decided after the loop because a gender may stand in any cell. A row of «відмінок»,
    // «однина», «множина» has two number cells and gets both this flag and main_header.
    kind.sg_pl_label = !kind.gender && number_cells >= 2;
    kind.main_header = names_case && number_cells > 0;
    return kind;
}

QList<RowKind> classify_rows(const QList<Row> &rows)
{
    QList<RowKind> kinds;
    kinds.reserve(rows.size());
    for (const Row &row : rows)
        kinds.append(classify_row(row));
    return kinds;
}

std::optional<qsizetype> find_gender_header_index(const QList<RowKind> &kinds)
{
    const qsizetype n = qMin(kinds.size(), HEADER_SEARCH_ROWS);
    for (qsizetype i = 0; i < n; ++i) {
        if (kinds[i].gender)
            return i;
    }
    return std::nullopt;
}

InfinitiveRow find_infinitive_row(const QList<Row> &rows, const QList<RowKind> &kinds)
{
    // Both lists are indexed below, so the shorter one also bounds the search.
    const qsizetype n = qMin(qMin(rows.size(), kinds.size()), HEADER_SEARCH_ROWS);
    for (qsizetype i = 0; i < n; ++i) {
        if (!kinds[i].infinitive)
            continue;
        QStringList words;
        for (qsizetype c = 1; c < rows[i].size(); ++c) {
            const QString w = text::normalize_spaces(rows[i][c]);
            if (!w.isEmpty())
                words << w;
        }
        // The first infinitive row ends the search even when its other cells are empty; the lemma
        // is then present but empty, unlike the absent lemma returned when no row is found.
        return {i, words.join(u' ')};
    }
    return {};
}

qsizetype first_data_row_index_for_verbs(const QList<RowKind> &kinds)
{
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].is_label())
            return i;
    }
    return kinds.size();
}

}  // namespace velmora::table
