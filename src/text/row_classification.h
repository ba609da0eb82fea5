/*
 * Tests and searches that tell the heading and infinitive rows of a grammar table from its data
 * rows by cell text.
 */
#pragma once
#include "text/row.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmora::text {

bool has_any_gender_token(const Row &cells);
bool is_sg_pl_label_row(const Row &cells);
bool is_main_header_row(const Row &cells);
bool is_infinitive_row(const Row &cells);

// Only the first 8 rows are looked at.
std::optional<qsizetype> find_gender_header_index(const QList<Row> &rows);

// Both members are unset when no infinitive row was found.
struct InfinitiveRow {
    std::optional<qsizetype> index;
    std::optional<QString> lemma;
};
InfinitiveRow find_infinitive_row(const QList<Row> &rows);

qsizetype first_data_row_index_for_verbs(const QList<Row> &rows);

}  // namespace velmora::text
