#pragma once
// A layout that puts its items in rows from left to right and starts a new row when the
// next item would pass the right edge, so a picker of many buttons wraps instead of making
// the window wider than the screen.

#include <QLayout>
#include <QList>

namespace velmora::ui {

class FlowLayout : public QLayout {
public:
    // `preferred_width`: the width the layout asks for when its items would need more on one
    // row; it never asks for less than its widest item.
    explicit FlowLayout(int preferred_width, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    // Adds a nested layout as one item (it becomes this layout's child).
    void add_layout(QLayout *layout);
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measures when `place` is false); the height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> items_;
    int preferred_width_;
};

}  // namespace velmora::ui
