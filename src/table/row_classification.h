#pragma once
#include "table/row.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmora::table {

// What one scraped row is, worked out in one pass over its cells (each cell is normalised and
// lower-cased once, however long it is).
struct RowKind {
    bool gender = false;       // a cell names a gender: "чол. р.", "жін. р." or "сер. р."
    bool sg_pl_label = false;  // two cells name a number ("однина", "множина"), and no gender
    bool main_header = false;  // a cell names the case ("відмінок") and one names a number
    bool infinitive = false;   // the first of at least two cells starts with "інфінітив"
    // A label row that a verb table repeats between its sections.
    bool is_label() const { return infinitive || main_header || sg_pl_label; }
};

RowKind classify_row(const Row &cells);
QList<RowKind> classify_rows(const QList<Row> &rows);

// Only the first 8 rows are looked at.
std::optional<qsizetype> find_gender_header_index(const QList<RowKind> &kinds);

struct InfinitiveRow {
    std::optional<qsizetype> index;
    std::optional<QString> lemma;
};
// Only the first 8 rows are looked at.
InfinitiveRow find_infinitive_row(const QList<Row> &rows, const QList<RowKind> &kinds);

// The first row that is not a label row, or the number of rows.
qsizetype first_data_row_index_for_verbs(const QList<RowKind> &kinds);

}  // namespace velmora::table
