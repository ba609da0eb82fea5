/*
 * Computes tab stops from measured cell widths, either by pushing existing stops right or by
 * building a new list from default or user widths. Both round widths up, so a fractional pixel
 * cannot eat into the gap.
 */
#include "table/column_fit.h"

#include "table/ruler_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmora::table {

QList<int> stops_fitting_columns(const QList<int> &stops, const QList<double> &widest, int gap)
{
    QList<int> fitted = stops;
    for (qsizetype i = 0; i < fitted.size() && i < widest.size(); ++i) {
        // The previous stop already includes earlier shifts, so one pass from left to right is
        // enough.
        const int start = i == 0 ? 0 : fitted[i - 1];
        const int needed = start + int(std::ceil(widest[i])) + gap;
        if (needed <= fitted[i])
            continue;
        const int shift = needed - fitted[i];
        // Stops 100, 200 with a first cell 110 wide and gap 20 become 130, 230.
        for (qsizetype j = i; j < fitted.size(); ++j)
            fitted[j] += shift;
    }
    return fitted;
}

QList<int> stops_for_table(const QList<int> &defaults, const QList<std::optional<int>> &user_widths,
                           const QList<double> &widest, int gap)
{
    QList<int> stops;
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        const int start = i == 0 ? 0 : stops[i - 1];
        int least = MIN_COLUMN_WIDTH;
        if (i < widest.size())
            least = std::max(least, int(std::ceil(widest[i])) + gap);
        // Past the end of the list this is an empty optional, so user_widths may be shorter than
        // defaults.
        const std::optional<int> users = user_widths.value(i);
        const int width = users ? *users : defaults[i] - (i == 0 ? 0 : defaults[i - 1]);
        stops.append(start + std::max(width, least));
    }
    return stops;
}

}  // namespace velmora::table
