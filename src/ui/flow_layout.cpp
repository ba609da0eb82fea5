/*
 * Wraps child items into left-to-right rows, with one routine, arrange(), serving both measuring
 * and placing, so the height reported for a width matches the rows later laid out. Size queries
 * run it without moving anything; setGeometry() runs it again to position the items. The item list
 * owns its entries until takeAt() hands them out.
 */
#include "ui/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace velmora::ui {

FlowLayout::FlowLayout(int preferred_width, QWidget *parent) : QLayout(parent), preferred_width_(preferred_width)
{
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

void FlowLayout::add_layout(QLayout *layout)
{
    addChildLayout(layout);
    addItem(layout);
}

int FlowLayout::count() const { return int(items_.size()); }

// Out of range, value() yields null, which Qt's loops over a layout's items rely on to stop.
QLayoutItem *FlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int one_row = 0;
    for (const QLayoutItem *item : items_)
        one_row += item->sizeHint().width() + std::max(0, spacing());
    const QMargins m = contentsMargins();
    one_row += m.left() + m.right();
    // With a preferred width of 600, a 900 px row asks for 600 and a 300 px row for 300, but a 700
    // px item forces 700.
    const int width = std::max(minimumSize().width(), std::min(one_row, preferred_width_));
    return {width, heightForWidth(width)};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int x = area.x();
    int y = area.y();
    int row_height = 0;
    for (QLayoutItem *item : items_) {
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, however wide. QRect::right() is x + width - 1,
        // hence the + 1: items of 60 and 40 fill a 100 px area exactly.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += row_height + gap;
            row_height = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap;
        row_height = std::max(row_height, hint.height());
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + row_height - rect.y() + m.bottom();
}

}  // namespace velmora::ui
