#pragma once
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora::text {

// The word a lookup sends to the dictionaries. The trimmed input is first cleaned the way a
// learner's input needs it:
//  - the stress marks U+0301 and U+0300 are removed, whether written as marks of their own or
//    inside a precomposed letter (ѝ becomes и, ѓ becomes г); every other mark stays, so й and ї
//    are left whole;
//  - a right single quotation mark U+2019, a backtick U+0060 or a turned comma U+02BB between
//    two word characters becomes the apostrophe U+0027 (м’ясо, м`ясо and мʻясо are looked up as
//    м'ясо): they are what a learner's keyboard or a web page gives for the apostrophe.
// The result is the first run of the Ukrainian word pattern in the cleaned input, else its
// first whitespace-separated token, else "".
QString extract_query_word(QStringView s);

// The longest query word a lookup sends, in code points. No Ukrainian word comes near it (the
// lemma service's headings are cut at the same length); a longer one is a paste gone wrong.
inline constexpr qsizetype MAX_QUERY_WORD_CHARS = 64;

// Why an input that is not empty holds no word to look up.
enum class InputProblem {
    NoCyrillic,  // not one Cyrillic letter: Latin letters, digits, punctuation
    TooLong,     // its query word is longer than MAX_QUERY_WORD_CHARS
};
// What is wrong with `input` as a lookup would read it, or nothing (an empty or all-space input
// included: that is a case of its own).
std::optional<InputProblem> input_problem(QStringView input);

}  // namespace velmora::text
