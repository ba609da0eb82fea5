#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velmora::ui {

QRect fitted_window_geometry(const QRect &current, QSize wanted, const QMargins &frame, const QRect &available,
                             bool opening)
{
    // Room from the window's frame edge to the available area's right and bottom edges.
    const int room_w = available.x() + available.width() - (current.x() - frame.left()) - frame.left() - frame.right();
    const int room_h = available.y() + available.height() - (current.y() - frame.top()) - frame.top() - frame.bottom();
    auto limited = [opening](int want, int now, int room) {
        return std::max(1, std::min(want, opening ? room : std::max(room, now)));
    };
    return {
        current.topLeft(),
        QSize(limited(wanted.width(), current.width(), room_w), limited(wanted.height(), current.height(), room_h))};
}

QSize wanted_window_size(QSize content_hint, QSize current, bool user_resized)
{
    const int width = std::max(current.width(), content_hint.width());
    if (user_resized)
        return {width, current.height()};
    return {width, std::max(current.height(), content_hint.height())};
}

void fit_window_to_content(QWidget *window, bool user_resized, bool opening)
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
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QSize wanted = wanted_window_size(window->sizeHint(), inner.size(), user_resized);
    const QRect fitted = fitted_window_geometry(inner, wanted, frame, screen->availableGeometry(), opening);
    if (fitted != inner)
        window->setGeometry(fitted);
}

}  // namespace velmora::ui
