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

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::analysis {

// One character position of a rule's condition: any character, or one of (or none of) a set
// of characters in its AffixRules' block.
struct ConditionPosition {
    bool any = false;
    bool negated = false;
    std::uint16_t chars_size = 0;
    std::uint32_t chars_at = 0;
};

// A suffix rule. Its texts and condition are kept once in its AffixRules' blocks, which say
// what they are; a rule only holds where, so that the thousands of rules of a dictionary take
// 16 bytes each.
struct SuffixRule {
    static constexpr std::size_t longest_text = 0xFF;  // characters of a strip, affix or condition

    char flag = 0;  // the byte that marks the words the rule applies to
    std::uint8_t strip_size = 0;
    std::uint8_t affix_size = 0;
    std::uint8_t condition_size = 0;
    std::uint32_t strip_at = 0;
    std::uint32_t affix_at = 0;
    std::uint32_t condition_at = 0;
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
    // What a rule takes off the dictionary word before its affix is added, and the affix.
    std::u32string_view strip(const SuffixRule &rule) const { return {texts_.data() + rule.strip_at, rule.strip_size}; }
    std::u32string_view affix(const SuffixRule &rule) const { return {texts_.data() + rule.affix_at, rule.affix_size}; }
    // Whether `word` (the dictionary word, strip included) ends as the rule's condition requires.
    bool condition_holds(const SuffixRule &rule, std::u32string_view word) const;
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
    // Every rule's strip, affix and condition characters, each distinct text once.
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
