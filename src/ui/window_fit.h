#pragma once
// How big the main window is: as wide and as high as its content asks for, never more than
// the screen's available area.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmora::ui {

// The window's new geometry (without its frame). `wanted` is the content's size; `frame` the
// window system's decoration around the window; `available` the screen's available area.
// The size is `wanted`, made no larger than fits in `available` with the frame. The window
// stays where it is unless its frame would then pass the available area's right or bottom
// edge; it then moves left or up just far enough, never past the left or top edge.
QRect fitted_window_geometry(const QRect &current, QSize wanted, const QMargins &frame,
                             const QRect &available);

// The size the window asks for: its content's size hint. A window the user has resized keeps
// the user's height and width, except that it widens when its content would otherwise be
// clipped (a table wider than the window after a lookup).
QSize wanted_window_size(QSize content_hint, QSize current, bool user_resized);

// Resizes (and if needed moves) the top-level `window` to fit its content on its screen.
void fit_window_to_content(QWidget *window, bool user_resized);

}  // namespace velmora::ui
