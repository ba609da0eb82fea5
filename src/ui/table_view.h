#pragma once
// The table view: a plain-text table, one line per row, cells separated by single tabs and
// lined up on four tab stops. The n-th tab of a line moves the text to the n-th stop, or,
// when the text before it already reaches past that stop, becomes a gap one space wide; each
// line's tab positions are computed from its measured cells, since QTextEdit only honours
// per-block tab positions for this.

#include "table/row.h"
#include "table/table_copy.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTextOption>
#include <optional>

class QAction;
class QTextBlock;

namespace velmora::ui {

inline constexpr int DEFAULT_VIEW_LINES = 15;  // the lines the view asks room for before a table

class TableView : public QTextEdit {
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    void clear_view();
    // `styles`: one per cell; cells past its end are plain. A header line is bold.
    void add_row(const QStringList &cells, const QList<table::CellStyle> &styles = {}, bool is_header = false);
    // Applies stops() to every line.
    void apply_stops();
    void adjust_table_height(int min_lines = 9, int max_lines = 18);

    // After a whole table has been written: sets the stops for it, each column at its default
    // width (or the width the user dragged it to in this run) and wider only where its widest
    // cell needs it (table::stops_for_table), so a table never inherits another table's
    // widths; and scrolls the first highlighted cell
    // into view, now and after every resize of the view until the table is scrolled some
    // other way (the window fits itself to the new table after this returns).
    void table_written();
    // The width of the widest cell of each column, in its own fonts.
    QList<double> widest_cells() const;
    void fit_stops_to_columns();
    // Scrolls the view, vertically and horizontally, just far enough to show the first cell
    // styled CellStyle::QueryMatch since the view was last cleared; nothing happens without one.
    void reveal_first_highlight();
    // Viewport rectangle of that cell, or absent.
    std::optional<QRect> first_highlight_rect() const;

    QList<int> stops() const { return stops_; }
    void set_stops(const QList<int> &stops) { stops_ = stops; }
    // The user dragged stop `idx`, and the stops are now `stops` (the ones after it moved
    // along): the column on its left keeps the width it now has for every later table.
    void drag_stops(int idx, const QList<int> &stops);
    // The user dragged stop `idx` to `x`; the stops after it move with it (table::moved_stops).
    void move_stop(int idx, int x);
    // The room each column of the shown table needs: its widest cell and table::COLUMN_GAP, in whole
    // pixels; empty while no table has been written.
    QList<int> column_room() const;

    int requested_lines() const { return requested_lines_; }
    QSize sizeHint() const override;

    // Copies the cell under `pos` (viewport coordinates) to the clipboard.
    void copy_cell_at_click(const QPoint &pos);

    // The lines copied above the whole table, in order (the headword line first); empty ones
    // are left out.
    void set_heading_lines(const QStringList &lines) { heading_lines_ = lines; }
    // Puts the whole table, the heading lines first, on the clipboard as plain text and as
    // HTML; nothing happens while no table is shown.
    void copy_table();
    // Puts the cells the selection covers on the clipboard, as plain text (no stray tabs) and
    // as an HTML table; nothing happens without a selection.
    void copy_selection();
    // Ctrl+C in the view: the selection when there is one, else the whole table.
    void copy_for_shortcut();
    // The context menu's items for copy_table and copy_selection; the window gives them their
    // texts. Whichever of them Ctrl+C would do shows the shortcut.
    QAction *copy_table_action() const { return copy_table_action_; }
    QAction *copy_selection_action() const { return copy_selection_action_; }
    // Another item of the context menu, after the copies (the window's, e.g. a save).
    void add_context_action(QAction *action) { context_actions_.append(action); }

signals:
    // A double-click copied `text`, one cell, to the clipboard.
    void cell_copied(const QString &text);
    // copy_table put the whole table on the clipboard.
    void table_copied();
    // copy_selection put `text`, the selected cells as plain text, on the clipboard.
    void selection_copied(const QString &text);
    // The time to show the copy in the status line is over (1.2 s after a copy, whatever the
    // status line shows by then).
    void copy_status_expired();
    // The stops were moved to fit a new table.
    void stops_fitted();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A selection copied with the menu is the program's own copy too.
    QMimeData *createMimeDataFromSelection() const override;

private:
    // The height of `lines` lines as the view lays them out: the first `lines` of its content,
    // and lines as high as its empty last line for any beyond it.
    int height_of_lines(int lines) const;
    // Sets the line's tab positions from its measured cells and the current stops.
    void apply_tabs_to_block(const QTextBlock &block);
    QList<QTextOption::Tab> tab_positions_for(const QTextBlock &block) const;
    struct LineMeasure {
        QList<double> cell_widths;  // one more than the tabs of the line
        QList<double> tab_spaces;   // the width of a space in each tab's own font
    };
    LineMeasure measure_line(const QTextBlock &block) const;
    // After an edit in the view, the lines are given fresh tab positions once control
    // returns to the event loop.
    void on_contents_change(int from, int removed, int added);
    // A scroll that is not ours (the user's) ends the revealing of the highlight.
    void on_scrolled();
    void reveal_if_armed();

    QStringList heading_lines_;
    QList<table::CopiedRow> rows_;  // as written since the last clear, for copy_table
    QAction *copy_table_action_ = nullptr;
    QAction *copy_selection_action_ = nullptr;
    QList<QAction *> context_actions_;

    bool applying_tabs_ = false;  // our own formatting is not an edit
    bool retab_pending_ = false;

    static inline const QList<int> DEFAULT_STOPS{180, 360, 540, 720};
    QList<int> stops_ = DEFAULT_STOPS;
    // The widths the user dragged columns to, column by column.
    QList<std::optional<int>> user_widths_ = QList<std::optional<int>>(DEFAULT_STOPS.size());
    QList<double> widest_;  // of the table written last, per column
    int requested_lines_ = DEFAULT_VIEW_LINES;
    // Document positions of the first highlighted cell since the last clear.
    std::optional<std::pair<int, int>> first_highlight_;
    bool reveal_armed_ = false;
    bool revealing_ = false;
    bool resizing_ = false;
};

}  // namespace velmora::ui
