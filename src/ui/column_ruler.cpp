#include "ui/column_ruler.h"

#include "ui/table_view.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

namespace velmora::ui {

namespace {

const QColor BACKGROUND_COLOUR(0xea, 0xea, 0xea);   // "#eaeaea"
const QColor STOP_LINE_COLOUR(0xbb, 0xbb, 0xbb);    // "#bbbbbb"
const QColor HANDLE_COLOUR(0xcc, 0xcc, 0xcc);       // "#cccccc"
const QColor BOTTOM_LINE_COLOUR(0xc0, 0xc0, 0xc0);  // "#c0c0c0"
constexpr int HANDLE_HALF_WIDTH = 3;

struct RulerColours {
    QColor background, stop_line, handle, bottom_line;
};

// `from` moved towards `to` by `fraction`.
QColor towards(const QColor &from, const QColor &to, double fraction)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * fraction),
                            float(from.greenF() + (to.greenF() - from.greenF()) * fraction),
                            float(from.blueF() + (to.blueF() - from.blueF()) * fraction));
}

// The ruler's own greys on a light palette. On a dark one (text lighter than the window) the
// same steps are taken from the window's colour towards its text's, so that the ruler is a
// strip of the dark window instead of a light band across it.
RulerColours ruler_colours(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    if (text.lightnessF() <= window.lightnessF())
        return {BACKGROUND_COLOUR, STOP_LINE_COLOUR, HANDLE_COLOUR, BOTTOM_LINE_COLOUR};
    // The light greys' distances from white, towards black.
    const auto step = [&](const QColor &grey) { return towards(window, text, 1.0 - grey.lightnessF()); };
    return {step(BACKGROUND_COLOUR), step(STOP_LINE_COLOUR), step(HANDLE_COLOUR), step(BOTTOM_LINE_COLOUR)};
}

int pointer_x(const QMouseEvent *event) { return qFloor(event->position().x()); }

}  // namespace

ColumnRuler::ColumnRuler(TableView *view, QWidget *parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("header"));
    setFixedHeight(RULER_HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // The background is painted in paintEvent, in colours that follow the palette.
    // A handle under the pointer shows the resize cursor before it is pressed.
    setMouseTracking(true);
    // The handles move with the text under them.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnRuler::draw_ruler);
    // A new table may have moved the stops.
    connect(view_, &TableView::stops_fitted, this, &ColumnRuler::draw_ruler);
}

void ColumnRuler::draw_ruler() { update(); }

int ColumnRuler::scroll_offset() const { return view_->horizontalScrollBar()->value(); }

int ColumnRuler::text_origin() const
{
    const QWidget *viewport = view_->viewport();
    int x;
    if (viewport->window() == window())
        x = viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    else  // not laid out together: as if the ruler's left edge were the view's
        x = viewport->mapTo(view_, QPoint()).x();
    return x + qRound(view_->document()->documentMargin());
}

int ColumnRuler::ruler_x(int widget_x) const { return table::ruler_x_at(widget_x, scroll_offset(), text_origin()); }

int ColumnRuler::widget_x(int ruler_x) const { return table::widget_x_of(ruler_x, scroll_offset(), text_origin()); }

void ColumnRuler::on_handle_press(int x)
{
    const table::RulerDrag drag = table::press_on_ruler(view_->stops(), ruler_x(x));
    // A press beside every handle leaves the drag state as it was.
    if (drag.dragging_idx) {
        drag_ = drag;
        // Held, the handle says what it does wherever the pointer goes.
        setCursor(Qt::SplitHCursor);
    }
}

void ColumnRuler::on_hover(int x)
{
    if (drag_.dragging_idx)
        return;
    if (table::grab_handle(view_->stops(), ruler_x(x)))
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void ColumnRuler::on_handle_drag(int x)
{
    if (!drag_.dragging_idx)
        return;
    view_->drag_stops(*drag_.dragging_idx, table::drag_motion(drag_, view_->stops(), ruler_x(x), view_->column_room()));
    draw_ruler();
    emit stops_changed();
}

void ColumnRuler::on_handle_release()
{
    const bool was_dragging = drag_.dragging_idx.has_value();
    drag_ = table::RulerDrag{};
    unsetCursor();
    if (was_dragging)
        emit stops_changed();
}

QSize ColumnRuler::sizeHint() const { return {200, RULER_HEIGHT}; }

QSize ColumnRuler::minimumSizeHint() const { return {0, RULER_HEIGHT}; }

void ColumnRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int offset = scroll_offset();

    const RulerColours colours = ruler_colours(palette());

    // The bottom line spans the surface from its own x 0 to the widget's width, as a scrolled
    // drawing surface would: scrolled right by d, the rightmost d pixels show the plain
    // background.
    painter.fillRect(rect(), colours.background);
    for (int stop : view_->stops()) {
        const int x = widget_x(stop);
        painter.setPen(colours.stop_line);
        painter.drawLine(x, 0, x, h - 1);
        painter.fillRect(QRect(QPoint(x - HANDLE_HALF_WIDTH, 0), QPoint(x + HANDLE_HALF_WIDTH, h - 1)), colours.handle);
    }
    // Lines end short of their end point, like the surface's: 0 to w covers w pixels.
    painter.setPen(colours.bottom_line);
    painter.drawLine(-offset, h - 1, w - 1 - offset, h - 1);
}

void ColumnRuler::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        on_handle_press(pointer_x(event));
    else
        QWidget::mousePressEvent(event);
}

void ColumnRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        on_handle_drag(pointer_x(event));
    } else {
        on_hover(pointer_x(event));
        QWidget::mouseMoveEvent(event);
    }
}

void ColumnRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        on_handle_release();
    else
        QWidget::mouseReleaseEvent(event);
}

namespace {

// Keeps `scrollbar` standing in for the view's hidden horizontal scrollbar and the view's text
// width at the scroll extent. Lives as long as the ruler.
class HorizontalScrollLink : public QObject {
public:
    HorizontalScrollLink(QScrollBar *scrollbar, TableView *view, ColumnRuler *ruler)
        : QObject(ruler), scrollbar_(scrollbar), view_(view), ruler_(ruler)
    {
        QScrollBar *inner = view->horizontalScrollBar();
        connect(inner, &QScrollBar::rangeChanged, this, [this] { follow_view(); });
        connect(inner, &QScrollBar::valueChanged, scrollbar, &QScrollBar::setValue);
        connect(scrollbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        connect(ruler, &ColumnRuler::stops_changed, this, [this] { keep_extent(); });
        connect(view, &TableView::stops_fitted, this, [this] { keep_extent(); });
        // A new table may be wider or narrower than the last; measured once the edits of one
        // event have settled rather than after every row.
        connect(view->document(), &QTextDocument::contentsChanged, this, [this] { schedule(); });
        // The view sets its page step after its range when resized.
        view->viewport()->installEventFilter(this);
        keep_extent();
        follow_view();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                keep_extent();
                follow_view();
            },
            Qt::QueuedConnection);
    }

    void follow_view()
    {
        if (!scrollbar_ || !view_)
            return;
        const QScrollBar *inner = view_->horizontalScrollBar();
        scrollbar_->setRange(inner->minimum(), inner->maximum());
        scrollbar_->setPageStep(inner->pageStep());
        scrollbar_->setSingleStep(inner->singleStep());
        scrollbar_->setValue(inner->value());
    }

    // The document is as wide as the wider of its text width and its longest line; with the
    // text width at the scroll extent the view scrolls exactly as far as the ruler needs.
    // While a stop is dragged the extent only grows: shrinking it would pull a view scrolled
    // to its right end along with the pointer, and the stop would run away from it.
    void keep_extent()
    {
        if (!view_)
            return;
        QTextDocument *doc = view_->document();
        const qreal margin = doc->documentMargin();
        const int content_width = qCeil(doc->idealWidth() - 2 * margin);
        const qreal text_width = table::scroll_extent(content_width, view_->stops()) + 2 * margin;
        const bool dragging = ruler_ && ruler_->dragging_idx().has_value();
        if (doc->textWidth() == text_width || (dragging && doc->textWidth() > text_width))
            return;
        doc->setTextWidth(text_width);
    }

    QPointer<QScrollBar> scrollbar_;
    QPointer<TableView> view_;
    QPointer<ColumnRuler> ruler_;
    bool pending_ = false;
};

}  // namespace

void link_horizontal_scrolling(QScrollBar *scrollbar, TableView *view, ColumnRuler *ruler)
{
    scrollbar->setOrientation(Qt::Horizontal);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new HorizontalScrollLink(scrollbar, view, ruler);
}

}  // namespace velmora::ui
