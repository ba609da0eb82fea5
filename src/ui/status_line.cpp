#include "ui/status_line.h"

#include "ui/outside_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

namespace velmora::ui {

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Its width comes from the window, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void StatusLine::set_full_text(const QString &text)
{
    if (text == full_text_)
        return;
    full_text_ = text;
    setToolTip(text);  // shown by event(), as plain text
    setAccessibleDescription(text);
    show_elided();
}

void StatusLine::show_elided()
{
    const int room = contentsRect().width();
    const QString shown = fontMetrics().elidedText(full_text_, Qt::ElideMiddle, std::max(room, 0));
    // A window that has not been laid out yet has no room at all: show the text whole then,
    // the first resize elides it.
    setText(room > 0 ? shown : full_text_);
}

QSize StatusLine::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize StatusLine::minimumSizeHint() const { return sizeHint(); }

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    show_elided();
}

bool StatusLine::event(QEvent *event)
{
    // The text may quote a page (a copied cell): Qt would show it as rich text whenever it
    // looks like markup, and a long one wider than the screen.
    if (event->type() == QEvent::ToolTip) {
        if (full_text_.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), plain_tooltip(full_text_), this, rect());
        return true;
    }
    return QLabel::event(event);
}

void StatusLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
        show_elided();
}

}  // namespace velmora::ui
