#pragma once
// The column ruler's geometry, free of widgets: which handle a press grabs, where a drag
// leaves a tab stop, how far the table and the ruler scroll, and how a pointer's x on the
// ruler widget maps to the view's tab positions.
//
// Ruler coordinates are the view's tab positions: x 0 is the left edge of the view's text
// area, and both the view and the ruler scroll by the same pixel offset, so a handle always
// sits over the text that its stop moves.

#include <QList>
#include <optional>

namespace velmora::table {

inline constexpr int MIN_COLUMN_WIDTH = 60;       // narrowest a drag makes a column
inline constexpr int GRAB_DISTANCE = 6;           // a press this close to a stop grabs its handle
inline constexpr int ROOM_AFTER_LAST_STOP = 200;  // the scroll extent reaches this far past the last stop

// The stop whose handle a press at `ruler_x` grabs: the nearest stop no further than
// GRAB_DISTANCE away; of two equally near stops, the first. Absent when none is that close.
std::optional<int> grab_handle(const QList<int> &stops, int ruler_x);

// Where stop `idx` lands when dragged to `ruler_x`: at least MIN_COLUMN_WIDTH right of the
// previous stop in `stops_at_press` (of the left edge 0 for the first stop), the stops as they
// were when the drag began. There is no right limit: the stops after it move with it
// (moved_stops), so dragging a handle widens or narrows the column on its left only.
// `column_room`, when given, holds the room each column of the shown table needs (column 0
// starts at x 0, column i at stop i - 1): a column is never made narrower than that, so a
// drag cannot push a cell past the next stop and break the alignment.
int dragged_stop_position(const QList<int> &stops_at_press, int idx, int ruler_x, const QList<int> &column_room = {});

// `stops` with stop `idx` at `position` and every stop after it moved by the same distance,
// so the columns to its right keep their widths, as in a spreadsheet. The stops before it
// stay. An `idx` outside the stops changes nothing.
QList<int> moved_stops(const QList<int> &stops, int idx, int position);

// The drag state: the stop being dragged and a copy of the stops taken at the press, both
// absent while idle.
struct RulerDrag {
    std::optional<int> dragging_idx;
    std::optional<QList<int>> stops_at_press;
};

// A press at `ruler_x`: starts dragging the grabbed stop, or leaves the ruler idle.
RulerDrag press_on_ruler(const QList<int> &stops, int ruler_x);

// Motion to `ruler_x` with the button held: the stops at the press with the dragged stop at
// dragged_stop_position and the ones after it moved along; `stops` unchanged when nothing is
// being dragged.
QList<int> drag_motion(const RulerDrag &drag, const QList<int> &stops, int ruler_x, const QList<int> &column_room = {});

// How far the view and the ruler must be able to scroll, in ruler coordinates: the wider of
// the table's own text width and ROOM_AFTER_LAST_STOP past the last stop, so a stop dragged
// far right can always be scrolled to and dragged back.
int scroll_extent(int content_width, const QList<int> &stops);

// Ruler x under the widget x `widget_x` when the view is scrolled right by `scroll_offset`
// pixels and its text area starts `text_origin` pixels right of the ruler's left edge.
int ruler_x_at(int widget_x, int scroll_offset, int text_origin);

// Widget x at which ruler x `ruler_x` is drawn; the inverse of ruler_x_at.
int widget_x_of(int ruler_x, int scroll_offset, int text_origin);

}  // namespace velmora::table
