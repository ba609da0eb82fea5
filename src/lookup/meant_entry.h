#pragma once
// The register entry a learner meant. The declension service often lists a proper noun
// first (За́мок, a village, before за́мок and замо́к); a learner who typed the word without a
// capital letter almost never means it. Pure.

#include "pages/declension_page.h"
#include "pages/headword_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora::lookup {

// The entry to show instead of entries[shown], or nothing: when `input` has no capital
// letter, the shown entry's headword (its line's, else its register text) starts with a
// capital, and the register holds an entry spelt the same (stress and case aside) that starts
// with a lower-case letter, the first such entry.
std::optional<qsizetype> meant_entry(const QString &input, const QList<pages::RegisterEntry> &entries, qsizetype shown,
                                     const std::optional<pages::HeadwordLine> &headword);

}  // namespace velmora::lookup
