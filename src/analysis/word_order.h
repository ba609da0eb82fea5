#pragma once
// The order Ukrainian word lists are sorted in, uk_UA.dic among them: letters in the alphabet's
// order with ґ as г and the soft sign after я (the order of the older dictionaries), capitals
// as their small letters, hyphens left out and apostrophes before every letter. Words that
// differ only in these respects are equal in it. Characters outside the alphabet follow it, by
// code point.
//
// It is a guess about the file, used only to keep the word list's index small: a list in
// another order is read just as well, with a larger index.

#include <string_view>

namespace velmora::analysis {

// Negative, zero or positive as `a` comes before, with or after `b`. Words in UTF-8 when `utf8`,
// else in an 8-bit character set, which is compared byte by byte.
int compare_in_list_order(std::string_view a, std::string_view b, bool utf8);

// Whether a UTF-8 word has only ASCII and the letters of the modern Cyrillic alphabets
// (U+0400 to U+045F, Ґ and ґ), whose capitals the order takes as their small letters: such a
// word is equal in the order to itself in any mix of capitals.
bool folds_in_order(std::string_view word);

}  // namespace velmora::analysis
