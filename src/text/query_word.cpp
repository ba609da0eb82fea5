#include "text/query_word.h"

#include "text/unicode_text.h"

namespace velmora::text {

QString extract_query_word(QStringView s)
{
    if (s.isEmpty())
        return QString();
    const QString trimmed = trim_spaces(s);
    const TextSpan span = find_word_pat(trimmed);
    if (span.found())
        return trimmed.sliced(span.start, span.length);
    const QStringList tokens = split_spaces(trimmed);
    return tokens.isEmpty() ? QString() : tokens.first();
}

}  // namespace velmora::text
