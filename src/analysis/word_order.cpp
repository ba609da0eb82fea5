#include "analysis/word_order.h"

#include <algorithm>
#include <array>

namespace velmora::analysis {

namespace {

constexpr char32_t SKIPPED = 0xFFFFFFFF;
constexpr char32_t APOSTROPHE_RANK = 1;
constexpr char32_t LETTER_RANK = 0x40;             // а, the first letter
constexpr char32_t OTHER_RANK = 0x100;             // added to every other code point
constexpr char32_t MALFORMED_RANK = 0x200000;      // added to a byte that is not UTF-8

constexpr std::u32string_view ALPHABET = U"абвгдеєжзиіїйклмнопрстуфхцчшщюяь";

constexpr char32_t lower(char32_t c)
{
    if (c >= U'А' && c <= U'Я')
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)  // Ѐ … Џ, Є, І, Ї among them
        return c + 0x50;
    if (c == U'Ґ')
        return U'ґ';
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    return c;
}

constexpr char32_t rank_by_search(char32_t c)
{
    if (c == U'-')
        return SKIPPED;
    if (c == U'\'' || c == U'ʼ' || c == U'`' || c == U'’')
        return APOSTROPHE_RANK;
    c = lower(c);
    if (c == U'ґ')
        c = U'г';
    const std::size_t at = ALPHABET.find(c);
    if (at != std::u32string_view::npos)
        return LETTER_RANK + char32_t(at);
    return OTHER_RANK + c;
}

// The ranks of ASCII and the Cyrillic block, which are nearly all a word list holds.
constexpr char32_t TABLE_END = 0x500;
constexpr std::array<char32_t, TABLE_END> RANKS = [] {
    std::array<char32_t, TABLE_END> ranks{};
    for (char32_t c = 0; c < TABLE_END; ++c)
        ranks[c] = rank_by_search(c);
    return ranks;
}();

char32_t rank_of(char32_t c) { return c < TABLE_END ? RANKS[c] : rank_by_search(c); }

// The next code point of UTF-8 text from `at`, which it moves past it; a byte that does not
// start a well-formed sequence stands for itself.
char32_t next_code_point(std::string_view text, std::size_t &at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 1) {
        ++at;
        return lead;
    }
    if (length == 0 || at + length > text.size()) {
        ++at;
        return MALFORMED_RANK + lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return MALFORMED_RANK + lead;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

// The rank of the next character that counts, or SKIPPED at the end of the word.
char32_t next_rank(std::string_view text, std::size_t &at, bool utf8)
{
    while (at < text.size()) {
        const char32_t rank = utf8 ? rank_of(next_code_point(text, at))
                                   : static_cast<unsigned char>(text[at++]);
        if (rank != SKIPPED)
            return rank;
    }
    return SKIPPED;
}

}  // namespace

int compare_in_list_order(std::string_view a, std::string_view b, bool utf8)
{
    // Equal bytes are equal characters: start where the two first differ, at the start of
    // that character.
    std::size_t same = 0;
    const std::size_t shorter = std::min(a.size(), b.size());
    while (same < shorter && a[same] == b[same])
        ++same;
    if (utf8) {
        // Every byte that does not continue a sequence starts a character.
        const auto continues = [&](std::size_t at) {
            const char byte = at < a.size() ? a[at] : at < b.size() ? b[at] : 0;
            return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
        };
        while (same > 0 && continues(same))
            --same;
    }
    std::size_t at_a = same;
    std::size_t at_b = same;
    for (;;) {
        const char32_t rank_a = next_rank(a, at_a, utf8);
        const char32_t rank_b = next_rank(b, at_b, utf8);
        if (rank_a != rank_b) {
            // The end of a word (SKIPPED, the largest) comes before any character.
            if (rank_a == SKIPPED)
                return -1;
            if (rank_b == SKIPPED)
                return 1;
            return rank_a < rank_b ? -1 : 1;
        }
        if (rank_a == SKIPPED)
            return 0;
    }
}

bool folds_in_order(std::string_view word)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto lead = static_cast<unsigned char>(word[i]);
        if (lead < 0x80)
            continue;
        if (i + 1 >= word.size())
            return false;
        const auto next = static_cast<unsigned char>(word[++i]);
        const bool letter = (lead == 0xD0 && next >= 0x80 && next <= 0xBF) || (lead == 0xD1 && next >= 0x80 && next <= 0x9F)
                            || (lead == 0xD2 && (next == 0x90 || next == 0x91));
        if (!letter)
            return false;
    }
    return true;
}

}  // namespace velmora::analysis
