#include "table/ruler_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::table {

std::optional<int> grab_handle(const QList<int> &stops, int cx)
{
    std::optional<int> nearest;
    int dist = GRAB_DISTANCE;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const int d = std::abs(cx - stops[i]);
        // Strictly nearer than the best so far: an equally near later stop does not win.
        if (d < dist || (!nearest && d == dist)) {
            nearest = int(i);
            dist = d;
        }
    }
    return nearest;
}

int dragged_stop_position(const QList<int> &stops_at_press, int idx, int cx, const QList<int> &column_room)
{
    auto least_width = [&](qsizetype column) { return std::max(MIN_COL_W, column_room.value(column, 0)); };
    const int left_bound = idx > 0 ? stops_at_press[idx - 1] : 0;
    int newx = std::max(left_bound + least_width(idx), cx);
    if (idx + 1 < stops_at_press.size())
        newx = std::min(stops_at_press[idx + 1] - least_width(idx + 1), newx);
    return newx;
}

RulerDrag press_on_ruler(const QList<int> &stops, int cx)
{
    RulerDrag drag;
    drag.dragging_idx = grab_handle(stops, cx);
    if (drag.dragging_idx)
        drag.stops_at_press = stops;
    return drag;
}

QList<int> drag_motion(const RulerDrag &drag, const QList<int> &stops, int cx, const QList<int> &column_room)
{
    if (!drag.dragging_idx || !drag.stops_at_press)
        return stops;
    const int i = *drag.dragging_idx;
    if (i < 0 || i >= stops.size() || i >= drag.stops_at_press->size())
        return stops;
    QList<int> moved = stops;
    moved[i] = dragged_stop_position(*drag.stops_at_press, i, cx, column_room);
    return moved;
}

int scroll_extent(int content_width, const QList<int> &stops)
{
    if (stops.isEmpty())
        return content_width;
    return std::max(content_width, stops.last() + ROOM_AFTER_LAST_STOP);
}

int ruler_x_at(int widget_x, int scroll_offset, int text_origin)
{
    return widget_x + scroll_offset - text_origin;
}

int widget_x_of(int ruler_x, int scroll_offset, int text_origin)
{
    return ruler_x - scroll_offset + text_origin;
}

}  // namespace velmora::table
