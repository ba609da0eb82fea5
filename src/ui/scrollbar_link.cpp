/*
 * Keeps two scrollbars in step through signal connections, which Qt drops when either bar is
 * destroyed.
 */
#include "ui/scrollbar_link.h"

#include <QScrollBar>

namespace velmora::ui {

void link_scrollbar(QScrollBar *outer, QScrollBar *inner)
{
    auto sync_range = [outer, inner] {
        outer->setRange(inner->minimum(), inner->maximum());
        outer->setPageStep(inner->pageStep());
        outer->setSingleStep(inner->singleStep());
        // Comes after setRange, since setValue clamps to the current range.
        outer->setValue(inner->value());
    };
    QObject::connect(inner, &QScrollBar::rangeChanged, outer, sync_range);
    QObject::connect(inner, &QScrollBar::valueChanged, outer, &QScrollBar::setValue);
    // The two-way link settles because setValue emits valueChanged only on a change.
    QObject::connect(outer, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    sync_range();
}

}  // namespace velmora::ui
