#pragma once
#include <QString>
#include <QStringView>

namespace velmora::text {

// The word a lookup sends to the dictionaries: the first run of the Ukrainian word pattern in
// the trimmed input, else its first whitespace-separated token, else "".
QString extract_query_word(QStringView s);

}  // namespace velmora::text
