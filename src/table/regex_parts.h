#pragma once
// Building blocks for the program's regular expressions over Ukrainian text.

#include <QString>
#include <QStringView>

namespace velmora::table {

// One character of the program's whitespace set, as a pattern character class.
QString whitespace_class();

// Guards for a whole-word match: no letter, number or underscore right before / right after.
// Combining marks (such as the stress mark) are not word characters.
QString not_after_word_char();
QString not_before_word_char();

// The literal text as a pattern in which every letter matches exactly its capital and its
// small form. (PCRE2's caseless mode would also let, for instance, the old Cyrillic variant
// letters U+1C80..U+1C88 stand for в, д, о, с, т.)
QString caseless_literal(QStringView text);

}  // namespace velmora::table
