/*
 * Computes tab stop positions for a ruler drag without keeping any state of its own.
 * press_on_ruler records the grabbed stop and a copy of the stops, and drag_motion works out each
 * new layout from that record through dragged_stop_position and moved_stops.
 */
#include "table/ruler_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::table {

std::optional<int> grab_handle(const QList<int> &stops, int ruler_x)
{
    std::optional<int> nearest;
    int nearest_distance = GRAB_DISTANCE;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        // The best distance starts at GRAB_DISTANCE, so the second test is what admits a first
        // stop lying exactly that far away.
        const int d = std::abs(ruler_x - stops[i]);
        // Strictly nearer than the best so far: an equally near later stop does not win.
        if (d < nearest_distance || (!nearest && d == nearest_distance)) {
            nearest = int(i);
            nearest_distance = d;
        }
    }
    return nearest;
}

int dragged_stop_position(const QList<int> &stops_at_press, int idx, int ruler_x, const QList<int> &column_room)
{
    // With stops 100 and 200, dragging stop 1 to 120 leaves it at 160, or at 180 when column 1
    // needs 80. A column missing from column_room counts as needing 0.
    const int least_width = std::max(MIN_COLUMN_WIDTH, column_room.value(idx, 0));
    const int left_bound = idx > 0 ? stops_at_press.value(idx - 1) : 0;
    return std::max(left_bound + least_width, ruler_x);
}

QList<int> moved_stops(const QList<int> &stops, int idx, int position)
{
    QList<int> moved = stops;
    if (idx < 0 || idx >= moved.size())
        return moved;
    // Taken before the loop overwrites the stop: moving stop 1 of 100, 200, 300 to 250 gives 100,
    // 250, 350.
    const int shift = position - moved[idx];
    for (qsizetype j = idx; j < moved.size(); ++j)
        moved[j] += shift;
    return moved;
}

RulerDrag press_on_ruler(const QList<int> &stops, int ruler_x)
{
    RulerDrag drag;
    drag.dragging_idx = grab_handle(stops, ruler_x);
    if (drag.dragging_idx)
        drag.stops_at_press = stops;
    return drag;
}

QList<int> drag_motion(const RulerDrag &drag, const QList<int> &stops, int ruler_x, const QList<int> &column_room)
{
    if (!drag.dragging_idx || !drag.stops_at_press)
        return stops;
    const int i = *drag.dragging_idx;
    if (i < 0 || i >= drag.stops_at_press->size())
        return stops;
    // Starting from the stops at the press keeps shifts from adding up over successive motions,
    // and moving the pointer back restores the earlier layout.
    return moved_stops(*drag.stops_at_press, i, dragged_stop_position(*drag.stops_at_press, i, ruler_x, column_room));
}

int scroll_extent(int content_width, const QList<int> &stops)
{
    if (stops.isEmpty())
        return content_width;
    return std::max(content_width, stops.last() + ROOM_AFTER_LAST_STOP);
}

int ruler_x_at(int widget_x, int scroll_offset, int text_origin) { return widget_x + scroll_offset - text_origin; }

int widget_x_of(int ruler_x, int scroll_offset, int text_origin) { return ruler_x - scroll_offset + text_origin; }

}  // namespace velmora::table
