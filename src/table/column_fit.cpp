#include "table/column_fit.h"

#include <cmath>

namespace velmora::table {

QList<int> stops_fitting_columns(const QList<int> &stops, const QList<double> &widest, int gap)
{
    QList<int> fitted = stops;
    for (qsizetype i = 0; i < fitted.size() && i < widest.size(); ++i) {
        const int start = i == 0 ? 0 : fitted[i - 1];
        const int needed = start + int(std::ceil(widest[i])) + gap;
        if (needed <= fitted[i])
            continue;
        const int shift = needed - fitted[i];
        for (qsizetype j = i; j < fitted.size(); ++j)
            fitted[j] += shift;
    }
    return fitted;
}

}  // namespace velmora::table
