/*
 * Builds pattern fragments as strings, for callers to join into larger expressions. The two guards
 * are lookarounds one character wide, so they consume nothing.
 */
#include "table/regex_parts.h"

#include <QRegularExpression>

namespace velmora::table {

QString whitespace_class()
{
    return QStringLiteral("[\\x{09}-\\x{0D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                          "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]");
}

QString not_after_word_char() { return QStringLiteral("(?<![\\p{L}\\p{N}_])"); }

QString not_before_word_char() { return QStringLiteral("(?![\\p{L}\\p{N}_])"); }

QString caseless_literal(QStringView text)
{
    QString pattern;
    // A letter with two case forms becomes a class of both, and anything else is escaped: "чол."
    // gives "[Чч][Оо][Лл]\.".
    for (QChar c : text) {
        const QChar upper = c.toUpper();
        const QChar lower = c.toLower();
        if (upper != lower) {
            pattern += u'[';
            pattern += upper;
            pattern += lower;
            pattern += u']';
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    return pattern;
}

}  // namespace velmora::table
