#pragma once
// How big the main window is: as wide and as high as its content has asked for so far, never
// past the screen's available area, and never moved by the program.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmora::ui {

// The window's new geometry (without its frame). `wanted` is the size it asks for; `frame` the
// window system's decoration around the window; `available` the screen's available area.
// The window never moves itself: a window that jumps is a window whose controls move under
// the pointer. It grows right and down, as far as `wanted` and as far as the available area
// reaches from where it stands; a window already wider or higher than that room (placed so by
// the user) keeps its size there rather than shrink, unless `opening`: the window's first fit,
// once the window system has placed it, cuts it to that room.
QRect fitted_window_geometry(const QRect &current, QSize wanted, const QMargins &frame, const QRect &available,
                             bool opening = false);

// The size the window asks for. It grows to its content's size hint (a wider or taller table)
// and never shrinks below its current size, which is what the user last saw. A window the user
// has resized keeps the user's height, and its width unless its content would otherwise be
// clipped (a table wider than the window after a lookup).
QSize wanted_window_size(QSize content_hint, QSize current, bool user_resized);

// Resizes the top-level `window` to fit its content on its screen, where it stands; `opening`
// for its first fit after it is shown.
void fit_window_to_content(QWidget *window, bool user_resized, bool opening = false);

}  // namespace velmora::ui
