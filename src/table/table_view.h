#pragma once
// The table view: a plain-text table, one line per row, cells separated by single tabs and
// lined up on four tab stops. The n-th tab of a line moves the text to the n-th stop, or,
// when the text before it already reaches past that stop, becomes a gap one space wide; each
// line's tab positions are computed from its measured cells, since QTextEdit only honours
// per-block tab positions for this.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTextOption>

class QTextBlock;

namespace velmora::table {

inline constexpr int DEFAULT_TEXT_HEIGHT = 15;  // lines

class TableView : public QTextEdit {
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    void clear_view();
    // tags_per_cell: one list of style names ("queryhl") per cell, or empty for none.
    void add_row(const QStringList &cells, const QList<QStringList> &tags_per_cell = {},
                 bool is_header = false);
    // Applies tabs_px() to every line.
    void set_tabs();
    void adjust_table_height(int min_lines = 9, int max_lines = 18);

    QList<int> tabs_px() const { return tabs_px_; }
    void set_tabs_px(const QList<int> &tabs) { tabs_px_ = tabs; }

    int requested_lines() const { return requested_lines_; }
    QSize sizeHint() const override;

    // Copies the cell under `pos` (viewport coordinates) to the clipboard.
    void copy_cell_at_click(const QPoint &pos);

signals:
    // The status line should show `text` ("" clears it).
    void status_requested(const QString &text);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Sets the line's tab positions from its measured cells and the current stops.
    void apply_tabs_to_block(const QTextBlock &block);
    QList<QTextOption::Tab> tab_positions_for(const QTextBlock &block) const;
    // After an edit in the view, the lines are given fresh tab positions once control
    // returns to the event loop.
    void on_contents_change(int from, int removed, int added);

    bool applying_tabs_ = false;  // our own formatting is not an edit
    bool retab_pending_ = false;

    QList<int> tabs_px_{180, 360, 540, 720};
    int requested_lines_ = DEFAULT_TEXT_HEIGHT;
};

}  // namespace velmora::table
