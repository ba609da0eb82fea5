#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace velmora::table {

struct TermRule {
    QRegularExpression pattern;
    QString label;
};

// The 24 glossing rules, in the order they are applied.
const QList<TermRule> &UA_JP_REGEX_RULES();

// Writes "（label）" after every Ukrainian grammatical term of the (space-normalised) text.
QString convert_ua_terms(QStringView text);

}  // namespace velmora::table
