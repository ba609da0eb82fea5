#pragma once
// The column ruler above the table view: one grey handle per tab stop; dragging a handle
// moves its stop and the stops after it. The ruler has no scroll position of its own: it scrolls by exactly the
// view's horizontal pixel offset, so every handle sits over the text its stop lines up.
//
// link_horizontal_scrolling() ties the window's horizontal scrollbar, the view and the ruler
// together and keeps the view scrollable to 200 px past the last stop.

#include "table/ruler_geometry.h"

#include <QList>
#include <QWidget>
#include <optional>

class QScrollBar;

namespace velmora::ui {

class TableView;

inline constexpr int RULER_HEIGHT = 24;

class ColumnRuler : public QWidget {
    Q_OBJECT
public:
    explicit ColumnRuler(TableView *view, QWidget *parent = nullptr);

    TableView *view() const { return view_; }

    // Repaints the ruler.
    void draw_ruler();

    // Mouse handling, x in widget coordinates (it may be negative or beyond the width while
    // a drag goes on): press of the primary button, motion with it held, and its release.
    // A drag moves the dragged stop and every stop after it, so it resizes the column on the
    // handle's left and the columns to its right keep their widths. From the press to the
    // release the cursor is the resize cursor.
    void on_handle_press(int x);
    void on_handle_drag(int x);
    void on_handle_release();
    // Motion with no button held: the resize cursor over a handle, the usual one elsewhere.
    void on_hover(int x);

    const std::optional<int> &dragging_idx() const { return drag_.dragging_idx; }
    const std::optional<QList<int>> &stops_at_press() const { return drag_.stops_at_press; }

    // The view's horizontal pixel offset, which is the ruler's too.
    int scroll_offset() const;
    // Widget x of the view's text x 0 while the view is not scrolled.
    int text_origin() const;
    // Ruler coordinates (the view's tab positions) under a widget x, and back.
    int ruler_x(int widget_x) const;
    int widget_x(int ruler_x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every drag step, once the view has its new stops, and at the end of a drag.
    void stops_changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TableView *view_;
    table::RulerDrag drag_;
};

// Wires `scrollbar`, the horizontal scrollbar shown above the ruler, to the view and the
// ruler: the view's own horizontal scrollbar is hidden and `scrollbar` stands in for it
// (range, page step, single step and value follow it; moving `scrollbar` scrolls the view,
// which moves the ruler). The view's text width is kept at least 200 px past the last stop,
// so a stop dragged far right can be scrolled to and dragged back.
void link_horizontal_scrolling(QScrollBar *scrollbar, TableView *view, ColumnRuler *ruler);

}  // namespace velmora::ui
