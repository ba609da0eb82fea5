#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velmora::ui {

QRect fitted_window_geometry(const QRect &current, QSize wanted, const QMargins &frame,
                             const QRect &available)
{
    const int frame_w = frame.left() + frame.right();
    const int frame_h = frame.top() + frame.bottom();
    const QSize size(std::max(1, std::min(wanted.width(), available.width() - frame_w)),
                     std::max(1, std::min(wanted.height(), available.height() - frame_h)));
    // The frame's left and top edges, moved back inside the available area when needed.
    int left = current.x() - frame.left();
    int top = current.y() - frame.top();
    left = std::max(available.left(), std::min(left, available.x() + available.width() - size.width() - frame_w));
    top = std::max(available.top(), std::min(top, available.y() + available.height() - size.height() - frame_h));
    return {QPoint(left + frame.left(), top + frame.top()), size};
}

QSize wanted_window_size(QSize content_hint, QSize current, bool user_resized)
{
    if (!user_resized)
        return content_hint;
    return {std::max(current.width(), content_hint.width()), current.height()};
}

void fit_window_to_content(QWidget *window, bool user_resized)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A new size hint climbs to the window by one posted layout request per level of nesting,
    // and each round delivers only the requests posted before it: let them all arrive, so the
    // hint is the new content's.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize wanted = wanted_window_size(window->sizeHint(), inner.size(), user_resized);
    const QRect fitted = fitted_window_geometry(inner, wanted, frame, screen->availableGeometry());
    if (fitted != inner)
        window->setGeometry(fitted);
}

}  // namespace velmora::ui
