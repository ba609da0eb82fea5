#pragma once
// Where the tab stops go so that every column of a table lines up: free of widgets.

#include <QList>
#include <optional>

namespace velmora::table {

inline constexpr int COLUMN_GAP = 20;  // the least room between a column's widest cell and the next stop

// The stops moved right where a column would pass them. Column 0 starts at x 0 and column i
// at stop i - 1; `widest[i]` is the width of column i's widest cell. Stop i moves right when
// the start of column i plus its widest cell plus `gap` would pass it; the stops after it keep
// their spacing and move with it. No stop ever moves left. Columns without a stop after
// them (the last one, and any beyond the stops) move nothing.
QList<int> stops_fitting_columns(const QList<int> &stops, const QList<double> &widest, int gap = COLUMN_GAP);

// The stops for a newly shown table, so that it never inherits another table's widths. Each
// column starts at its default width (the distance between its stops in `defaults`; column 0
// from x 0), or at the width the user gave it by a drag this run (`user_widths`), and is widened
// only as far as this table needs (its widest cell plus `gap`, and MIN_COLUMN_WIDTH); its stop
// is that far right of the stop before. A column the user widened therefore keeps its width
// unless the table's text needs more, and the stops after it follow.
QList<int> stops_for_table(const QList<int> &defaults, const QList<std::optional<int>> &user_widths,
                           const QList<double> &widest, int gap = COLUMN_GAP);

}  // namespace velmora::table
