#pragma once
#include <QString>
#include <QStringView>

namespace velmora::text {

// The word a lookup sends to the dictionaries. The trimmed input is first cleaned the way a
// learner's input needs it:
//  - the stress marks U+0301 and U+0300 are removed, whether written as marks of their own or
//    inside a precomposed letter (ѝ becomes и, ѓ becomes г); every other mark stays, so й and ї
//    are left whole;
//  - a right single quotation mark U+2019 between two word characters becomes the apostrophe
//    U+0027 (м’ясо is looked up as м'ясо).
// The result is the first run of the Ukrainian word pattern in the cleaned input, else its
// first whitespace-separated token, else "".
QString extract_query_word(QStringView s);

}  // namespace velmora::text
