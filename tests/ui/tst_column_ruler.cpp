// The column ruler on a real widget tree: handles drawn and grabbed over the view's columns,
// dragging them with real mouse events, and the horizontal scrollbar that moves the view and
// the ruler together.

#include "patience.h"
#include "ui/column_ruler.h"
#include "ui/table_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

using velmora::ui::ColumnRuler;
using velmora::ui::TableView;

namespace {

const QList<int> initial_tabs{180, 360, 540, 720};
const QColor background(0xea, 0xea, 0xea);
const QColor handle(0xcc, 0xcc, 0xcc);
const QColor bottom_line(0xc0, 0xc0, 0xc0);

// The table area as the main window lays it out: scrollbar, ruler over the full width, then
// the view beside a vertical scrollbar.
struct TableArea {
    QWidget window;
    QScrollBar *scrollbar = new QScrollBar(Qt::Horizontal);
    TableView *view = new TableView;
    ColumnRuler *ruler = new ColumnRuler(view);

    explicit TableArea(int width = 600)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(scrollbar);
        column->addWidget(ruler);
        auto *body = new QHBoxLayout;
        body->setSpacing(0);
        body->addWidget(view, 1);
        body->addWidget(new QScrollBar(Qt::Vertical));
        column->addLayout(body, 1);
        velmora::ui::link_horizontal_scrolling(scrollbar, view, ruler);
        window.resize(width, 400);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("table area window not exposed");
    }

    // Short cells: every column starts exactly at its stop.
    void write_narrow_table()
    {
        view->clear_view();
        view->add_row({"", "однина", "множина", "", ""}, {}, true);
        for (const char *c : {"н.", "р.", "д.", "з.", "о."})
            view->add_row({QString::fromUtf8(c), "книга", "книги", "ab", "cd"});
        settle();
    }

    // A last column far wider than the view, so the view scrolls on its own.
    void write_wide_table()
    {
        view->clear_view();
        for (int i = 0; i < 4; ++i)
            view->add_row({"н.", "книга", "книги", "ab", QString(90, QChar(u'ж'))});
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Where the first character of column `col` (1..4) of table line `line` is, in ruler
    // widget coordinates, read from the view's own text layout.
    int column_x(int line, int col) const
    {
        const QTextBlock block = view->document()->findBlockByNumber(line);
        const QString text = block.text();
        int index = 0;
        for (int tabs = 0; tabs < col; ++tabs)
            index = int(text.indexOf(u'\t', index)) + 1;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + index);
        const QPoint in_viewport = view->cursorRect(cursor).topLeft();
        return view->viewport()->mapTo(&window, in_viewport).x() - ruler->mapTo(&window, QPoint()).x();
    }

    // Widget x of a ruler (tab) position, from the text layout: column 1 of line 1 starts at
    // the first stop.
    int widget_x_of_tab(int tab) const { return column_x(1, 1) - view->stops().at(0) + tab; }

    QImage image() const { return ruler->grab().toImage(); }
};

// Centres of the handles drawn wholly inside the ruler, left to right.
QList<int> drawn_handles(const QImage &image)
{
    QList<int> centres;
    const int y = image.height() / 2;
    int x = 0;
    while (x < image.width()) {
        if (image.pixelColor(x, y) != handle) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < image.width() && image.pixelColor(x, y) == handle)
            ++x;
        if (first > 0 && x < image.width())
            centres.append((first + x - 1) / 2);
    }
    return centres;
}

// The columns 1..4 of line 1 whose handles lie wholly inside the ruler.
QList<int> visible_column_starts(const TableArea &area)
{
    QList<int> starts;
    for (int col = 1; col <= 4; ++col) {
        const int x = area.column_x(1, col);
        if (x - 3 > 0 && x + 3 < area.ruler->width() - 1)
            starts.append(x);
    }
    return starts;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void drag(TableArea &area, int from_x, int to_x)
{
    const int y = area.ruler->height() / 2;
    QTest::mousePress(area.ruler, Qt::LeftButton, Qt::NoModifier, QPoint(from_x, y));
    QTest::mouseMove(area.ruler, QPoint((from_x + to_x) / 2, y));
    QTest::mouseMove(area.ruler, QPoint(to_x, y));
    QTest::mouseRelease(area.ruler, Qt::LeftButton, Qt::NoModifier, QPoint(to_x, y));
    TableArea::settle();
}

}  // namespace

class TestColumnRuler : public QObject {
    Q_OBJECT
private slots:
    void draws_background_handles_and_bottom_line();
    void handles_sit_over_the_columns_data();
    void handles_sit_over_the_columns();
    void drag_moves_the_column_data();
    void drag_moves_the_column();
    void drags_on_an_empty_view_data();
    void drags_on_an_empty_view();
    void last_stop_dragged_far_right_can_be_reached_and_dragged_back();
    void scrollbar_moves_view_and_ruler_by_the_same_offset_data();
    void scrollbar_moves_view_and_ruler_by_the_same_offset();
    void views_own_scrolling_moves_the_scrollbar_and_ruler();
    void scroll_extent_follows_table_and_last_stop();
};

void TestColumnRuler::draws_background_handles_and_bottom_line()
{
    TableArea area;
    area.write_narrow_table();
    QCOMPARE(area.ruler->height(), 24);
    QCOMPARE(area.ruler->objectName(), QStringLiteral("header"));
    QCOMPARE(area.ruler->focusPolicy(), Qt::NoFocus);

    const QImage image = area.image();
    const int h = image.height();
    const int x0 = area.column_x(1, 1);
    // The handle covers x − 3 .. x + 3 from the top down to the bottom line, hiding the stop line.
    for (int dx = -3; dx <= 3; ++dx) {
        QCOMPARE(image.pixelColor(x0 + dx, 0), handle);
        QCOMPARE(image.pixelColor(x0 + dx, h - 2), handle);
    }
    QCOMPARE(image.pixelColor(x0 - 4, 5), background);
    QCOMPARE(image.pixelColor(x0 + 4, 5), background);
    QCOMPARE(image.pixelColor(x0 + 90, 5), background);
    QCOMPARE(image.pixelColor(x0 + 90, h - 1), bottom_line);
    QCOMPARE(image.pixelColor(x0, h - 1), bottom_line);
    QCOMPARE(image.pixelColor(image.width() - 1, h - 1), bottom_line);

    // Scrolled right by d, the surface's own bottom line ends d pixels before the right edge.
    area.write_wide_table();
    const int d = 40;
    area.scrollbar->setValue(d);
    TableArea::settle();
    const QImage scrolled = area.image();
    QCOMPARE(scrolled.pixelColor(scrolled.width() - d - 1, h - 1), bottom_line);
    QCOMPARE(scrolled.pixelColor(scrolled.width() - d, h - 1), background);
    QCOMPARE(scrolled.pixelColor(scrolled.width() - 1, h - 1), background);
}

void TestColumnRuler::handles_sit_over_the_columns_data()
{
    QTest::addColumn<int>("scroll");
    QTest::newRow("unscrolled table") << 0;
    QTest::newRow("table scrolled by 37 px") << 37;
    QTest::newRow("table scrolled past the first stop") << 250;
    QTest::newRow("table scrolled past three stops") << 600;
}

void TestColumnRuler::handles_sit_over_the_columns()
{
    QFETCH(int, scroll);
    TableArea area;
    area.write_wide_table();
    area.scrollbar->setValue(scroll);
    TableArea::settle();
    QCOMPARE(area.view->horizontalScrollBar()->value(), scroll);

    const QList<int> starts = visible_column_starts(area);
    QVERIFY(!starts.isEmpty());
    QCOMPARE(drawn_handles(area.image()), starts);

    // Each drawn handle is grabbed where it is drawn: a press on it and a 10 px drag move that
    // stop and the ones after it by 10 px, and none before it.
    for (int x : starts) {
        const QList<int> before = area.view->stops();
        drag(area, x, x + 10);
        const QList<int> after = area.view->stops();
        int first_moved = -1;
        for (int i = 0; i < before.size(); ++i) {
            if (first_moved < 0 && after[i] != before[i])
                first_moved = i;
            QCOMPARE(after[i], before[i] + (first_moved >= 0 ? 10 : 0));
        }
        QVERIFY(first_moved >= 0);
        QCOMPARE(area.widget_x_of_tab(before[first_moved]), x);
        drag(area, x + 10, x);
        QCOMPARE(area.view->stops(), before);
    }
    // 7 px beside a drawn handle is too far to grab it.
    drag(area, starts.first() - 7, starts.first() + 30);
    QCOMPARE(area.view->stops(), initial_tabs);
}

void TestColumnRuler::drag_moves_the_column_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("press_tab");   // where the press lands, as a tab position
    QTest::addColumn<int>("motion_tab");  // where the drag ends, as a tab position
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("stop 1 dragged to 420 moves column 2 to 420, and columns 3 and 4 along")
        << 0 << 360 << 420 << QList<int>{180, 420, 600, 780};
    QTest::newRow("stop 0 grabbed 6 px beside its handle follows the pointer to 250, the others along")
        << 0 << 186 << 250 << QList<int>{250, 430, 610, 790};
    QTest::newRow("stop 1 dragged to 500 goes there: its right neighbour does not stop it")
        << 0 << 360 << 500 << QList<int>{180, 500, 680, 860};
    QTest::newRow("stop 0 dragged left of the ruler stops at 60") << 0 << 180 << -120 << QList<int>{60, 240, 420, 600};
    QTest::newRow("on a table scrolled by 150, stop 2 dragged to 640 moves columns 3 and 4 by 100")
        << 150 << 540 << 640 << QList<int>{180, 360, 640, 820};
    QTest::newRow("on a table scrolled by 150, stop 1 dragged to 200 stops at 240")
        << 150 << 360 << 200 << QList<int>{180, 240, 420, 600};
    QTest::newRow("the last stop dragged right moves alone") << 0 << 720 << 800 << QList<int>{180, 360, 540, 800};
    QTest::newRow("press outside every handle then motion moves nothing") << 0 << 270 << 400 << initial_tabs;
    QTest::newRow("press 7 px beside a handle then motion moves nothing") << 0 << 187 << 250 << initial_tabs;
}

void TestColumnRuler::drag_moves_the_column()
{
    QFETCH(int, scroll);
    QFETCH(int, press_tab);
    QFETCH(int, motion_tab);
    QFETCH(QList<int>, expected);

    TableArea area;
    area.write_wide_table();
    area.scrollbar->setValue(scroll);
    TableArea::settle();

    drag(area, area.widget_x_of_tab(press_tab), area.widget_x_of_tab(motion_tab));

    QCOMPARE(area.view->stops(), expected);
    QVERIFY(!area.ruler->dragging_idx());
    QVERIFY(!area.ruler->stops_at_press());
    // The view has applied the stops: each column's first character sits at its stop, and the
    // handle is drawn right over it.
    for (int col = 1; col <= 4; ++col)
        QCOMPARE(area.column_x(1, col), area.widget_x_of_tab(expected[col - 1]));
    QCOMPARE(drawn_handles(area.image()), visible_column_starts(area));
}

void TestColumnRuler::drags_on_an_empty_view_data()
{
    QTest::addColumn<int>("press_tab");   // where the press lands, as a tab position
    QTest::addColumn<int>("motion_tab");  // where the drag ends, as a tab position
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("a press at 186 grabs stop 0 at 180") << 186 << 300 << QList<int>{300, 480, 660, 840};
    QTest::newRow("a press at 187 grabs nothing") << 187 << 300 << initial_tabs;
    QTest::newRow("the first stop dragged to 10 stops at 60") << 180 << 10 << QList<int>{60, 240, 420, 600};
    QTest::newRow("the first stop dragged left of the ruler stops at 60")
        << 180 << -200 << QList<int>{60, 240, 420, 600};
    QTest::newRow("stop 1 dragged to 500 goes there, the stops after it along")
        << 360 << 500 << QList<int>{180, 500, 680, 860};
    QTest::newRow("the last stop dragged to 1500 moves the fourth tab stop there")
        << 720 << 1500 << QList<int>{180, 360, 540, 1500};
    QTest::newRow("a press outside every handle, then motion, moves nothing") << 270 << 100 << initial_tabs;
}

// With no table shown: no column needs room beyond 60 px, and the stops are the initial ones.
void TestColumnRuler::drags_on_an_empty_view()
{
    QFETCH(int, press_tab);
    QFETCH(int, motion_tab);
    QFETCH(QList<int>, expected);
    TableArea area;
    QCOMPARE(area.view->stops(), initial_tabs);
    QVERIFY(area.view->column_room().isEmpty());
    drag(area, area.ruler->widget_x(press_tab), area.ruler->widget_x(motion_tab));
    QCOMPARE(area.view->stops(), expected);
    QVERIFY(!area.ruler->dragging_idx());
}

void TestColumnRuler::last_stop_dragged_far_right_can_be_reached_and_dragged_back()
{
    TableArea area;
    area.write_narrow_table();
    drag(area, area.column_x(1, 4), area.widget_x_of_tab(1500));
    QCOMPARE(area.view->stops(), (QList<int>{180, 360, 540, 1500}));

    // Out of sight now, but the scrollbar reaches 200 px past it.
    QVERIFY(!drawn_handles(area.image()).contains(area.column_x(1, 4)));
    QCOMPARE(area.scrollbar->maximum() + area.scrollbar->pageStep(), 1700);
    area.scrollbar->setValue(area.scrollbar->maximum());
    TableArea::settle();
    QCOMPARE(area.view->horizontalScrollBar()->value(), area.scrollbar->maximum());

    const int handle_x = area.column_x(1, 4);
    QVERIFY(drawn_handles(area.image()).contains(handle_x));
    QCOMPARE(handle_x, area.widget_x_of_tab(1500));

    // Dragged back in one step: the stop lands where the pointer is.
    drag(area, handle_x, handle_x - 300);
    QCOMPARE(area.view->stops(), (QList<int>{180, 360, 540, 1200}));
    // Once the drag is over the scroll extent shrinks to 200 px past the stop again.
    QCOMPARE(area.scrollbar->maximum() + area.scrollbar->pageStep(), 1400);
    QCOMPARE(area.view->horizontalScrollBar()->maximum(), area.scrollbar->maximum());
    QCOMPARE(drawn_handles(area.image()), visible_column_starts(area));
}

void TestColumnRuler::scrollbar_moves_view_and_ruler_by_the_same_offset_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("repeat");
    QTest::newRow("one step right") << int(QAbstractSlider::SliderSingleStepAdd) << 1;
    QTest::newRow("three steps right") << int(QAbstractSlider::SliderSingleStepAdd) << 3;
    QTest::newRow("one page right") << int(QAbstractSlider::SliderPageStepAdd) << 1;
    QTest::newRow("to the right end") << int(QAbstractSlider::SliderToMaximum) << 1;
}

void TestColumnRuler::scrollbar_moves_view_and_ruler_by_the_same_offset()
{
    QFETCH(int, action);
    QFETCH(int, repeat);
    TableArea area;
    area.write_wide_table();
    QList<int> columns_at_left;
    for (int col = 1; col <= 4; ++col)
        columns_at_left.append(area.column_x(1, col));

    for (int i = 0; i < repeat; ++i)
        area.scrollbar->triggerAction(QAbstractSlider::SliderAction(action));
    TableArea::settle();

    const int d = area.scrollbar->value();
    QVERIFY(d > 0);
    QCOMPARE(area.view->horizontalScrollBar()->value(), d);
    // The text and the handles over it have both moved left by exactly d.
    QList<int> expected;
    for (int col = 1; col <= 4; ++col) {
        const int x = columns_at_left[col - 1] - d;
        QCOMPARE(area.column_x(1, col), x);
        if (x - 3 > 0 && x + 3 < area.ruler->width() - 1)
            expected.append(x);
    }
    QCOMPARE(drawn_handles(area.image()), expected);
}

void TestColumnRuler::views_own_scrolling_moves_the_scrollbar_and_ruler()
{
    TableArea area;
    area.write_wide_table();
    QVERIFY(area.view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);

    PaintCounter counter(area.ruler);
    // Moving the text cursor to the end of a long line scrolls the view by itself.
    QTextCursor cursor(area.view->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    area.view->setTextCursor(cursor);
    area.view->ensureCursorVisible();
    TableArea::settle();

    const int d = area.view->horizontalScrollBar()->value();
    QVERIFY(d > 0);
    QCOMPARE(area.scrollbar->value(), d);
    // The ruler on screen is redrawn, not just the picture taken of it below.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, velmora::testing::PATIENCE_MS);
    QCOMPARE(drawn_handles(area.image()), visible_column_starts(area));

    // And back by the scrollbar.
    area.scrollbar->setValue(0);
    TableArea::settle();
    QCOMPARE(area.view->horizontalScrollBar()->value(), 0);
    QCOMPARE(area.column_x(1, 1), area.widget_x_of_tab(180));
    QCOMPARE(drawn_handles(area.image()), visible_column_starts(area));
}

void TestColumnRuler::scroll_extent_follows_table_and_last_stop()
{
    TableArea area;
    auto extent = [&area] { return area.scrollbar->maximum() + area.scrollbar->pageStep(); };
    auto text_width = [&area] {
        QTextBlock b = area.view->document()->findBlockByNumber(1);
        return qCeil(b.layout()->lineAt(0).naturalTextWidth());
    };

    area.write_narrow_table();
    QVERIFY(text_width() < 920);
    QCOMPARE(extent(), 920);
    QCOMPARE(area.scrollbar->pageStep(), area.view->viewport()->width());

    area.write_wide_table();
    QVERIFY(text_width() > 920);
    QCOMPARE(extent(), text_width());

    // A narrow table after a wide one scrolls no further than 200 px past the last stop.
    area.scrollbar->setValue(area.scrollbar->maximum());
    area.write_narrow_table();
    QCOMPARE(extent(), 920);
    QCOMPARE(area.view->horizontalScrollBar()->value(), area.scrollbar->value());

    // A wider window: the page step follows the view's new width.
    area.window.resize(800, 400);
    TableArea::settle();
    QCOMPARE(area.scrollbar->pageStep(), area.view->viewport()->width());
    QCOMPARE(extent(), 920);
}

QTEST_MAIN(TestColumnRuler)
#include "tst_column_ruler.moc"
