#pragma once
// Which forms of the word the typed input is: every highlighted cell of a built table named
// by the grammar the table gives it (its tense and verb form from the section rows above it,
// its person, gender and case from its row, its gender and number from the header columns),
// in the table's own Japanese glosses, so that the names and the table agree. Pure: no widgets.

#include "table/declension_table.h"

#include <QStringList>
#include <QStringView>

namespace velmora::table {

// The names of the readings of `input` (as typed, trimmed) in `table`, in view order (top to
// bottom, left to right), each name once, at its first reading; parts of a name are joined by
// "・". A reading is a highlighted cell, or the infinitive row when its lemma holds the input,
// in which case the infinitive's name is the only one. Empty when nothing in the table is the
// input, and for a table notice. Linear in the size of the table.
QStringList form_names(const BuiltTable &table, QStringView input);

}  // namespace velmora::table
