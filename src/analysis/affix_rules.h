#pragma once
// The suffix rules of a Hunspell affix file (.aff), for finding the dictionary words that a
// form may come from. Only what a dictionary of single-level suffixes uses is read: the
// character set (SET), the characters to ignore (IGNORE), the input conversions (ICONV) and
// the suffixes (SFX) with their strip, affix and condition. A file that uses anything that
// changes which stems Hunspell finds and that this reader does not follow (prefixes, compounds,
// flags of two characters or numbers, continuation classes, an output conversion, words that
// need an affix, …) is refused rather than read wrongly.

#include "analysis/guesser_error.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::analysis {

// One character position of a rule's condition: any character, or one of (or none of) a set.
struct ConditionPosition {
    bool any = false;
    bool negated = false;
    std::u32string_view chars;

    bool matches(char32_t c) const;
};

// The texts of a rule point into its AffixRules, which keeps them in one block.
struct SuffixRule {
    char flag = 0;                 // the byte that marks the words the rule applies to
    std::u32string_view strip;     // taken off the word before the affix is added
    std::u32string_view affix;     // what the form ends in
    std::span<const ConditionPosition> condition;  // on the end of the word, before the affix

    // Whether `word` (the dictionary word, strip included) ends as the condition requires.
    bool condition_holds(std::u32string_view word) const;
};

class AffixRules {
public:
    // Reads the bytes of an .aff file; `path` names it in the error.
    static std::variant<AffixRules, GuesserError> read(const QByteArray &bytes, const QString &path);

    AffixRules(AffixRules &&) = default;
    AffixRules &operator=(AffixRules &&) = default;

    // The converter name of the file's character set (SET), as QStringDecoder knows it.
    const QByteArray &encoding() const { return encoding_; }
    bool is_utf8() const { return encoding_.compare("UTF-8", Qt::CaseInsensitive) == 0; }
    // Characters removed from a word before it is looked up (stress marks, for uk_UA).
    const std::u32string &ignored() const { return ignored_; }
    // The word as the dictionary reads it: ignored characters removed, input conversions made.
    std::u32string prepare(const std::u32string &word) const;

    const std::vector<SuffixRule> &suffixes() const { return suffixes_; }
    // The rules whose affix is `affix`, last in the file first (the order in which Hunspell
    // tries rules of one affix), as indices into suffixes().
    std::span<const int> rules_ending_in(std::u32string_view affix) const;
    // The longest affix of any rule, in characters.
    std::size_t longest_affix() const { return longest_affix_; }

private:
    AffixRules() = default;

    QByteArray encoding_;
    std::u32string ignored_;
    std::vector<std::pair<std::u32string, std::u32string>> conversions_;
    // Every rule's strip, affix and condition characters; the views point into it, and a
    // vector's block stays where it is when the vector is moved.
    std::vector<char32_t> texts_;
    std::vector<ConditionPosition> positions_;
    std::vector<SuffixRule> suffixes_;
    std::vector<int> by_affix_;  // indices into suffixes_, by affix, then last in the file first
    std::size_t longest_affix_ = 0;
};

// Hunspell's names for the character sets an .aff file may SET, as ICU (behind Qt's
// converters) knows them: "ISO8859-5" is ISO-8859-5, "microsoft-cp1251" is windows-1251.
QByteArray converter_name(QByteArrayView set);

}  // namespace velmora::analysis
