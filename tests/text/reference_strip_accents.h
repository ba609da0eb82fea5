#pragma once
// Accent stripping as first defined: NFD, drop every non-spacing mark, NFC. The normaliser's
// canonical reordering is quadratic in a run of marks, so tests compare with it on short texts
// only.

#include <QChar>
#include <QString>

namespace velmora::testing {

inline QString decompose_drop_marks_compose(const QString &s)
{
    if (s.isEmpty())
        return s;
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString kept;
    for (qsizetype i = 0; i < decomposed.size();) {
        char32_t cp = decomposed[i].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            len = 2;
        }
        if (QChar::category(cp) != QChar::Mark_NonSpacing)
            kept += decomposed.sliced(i, len);
        i += len;
    }
    return kept.normalized(QString::NormalizationForm_C);
}

}  // namespace velmora::testing
