// The table in view: the view is as high as its table asks (n + 2 lines, 9 to 18, in the
// lines' real heights) and the window grows with it within the screen, its top bar whole on it.
// Run once per screen size and scale (see CMakeLists.txt): VELMORA_TEST_SCREEN gives the
// screen's size in device pixels, QT_SCALE_FACTOR the scale.

#include "app_harness.h"
#include "patience.h"
#include "ui/column_ruler.h"
#include "ui/table_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The table's lines (the empty last line left out) that the view shows whole, and those it
// shows at all.
struct InView {
    int whole = 0;
    int table_lines = 0;
};

InView lines_in_view(const ui::TableView *view)
{
    InView in_view;
    const QRect area = view->viewport()->rect();
    const int scrolled = view->verticalScrollBar()->value();
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (b.next().isValid() || !b.text().isEmpty())
            ++in_view.table_lines;
        QRectF line = layout->blockBoundingRect(b);
        line.translate(0, -scrolled);
        if (line.top() >= area.top() && line.bottom() <= area.bottom() + 0.5)
            ++in_view.whole;
    }
    return in_view;
}

// How many lines of the font fit in the view below the table's own lines.
int lines_the_view_holds(const ui::TableView *view)
{
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    qreal used = 0;
    int lines = 0;
    const int height = view->viewport()->height();
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        used += layout->blockBoundingRect(b).height();
        if (used > height + 0.5)
            return lines;
        ++lines;
    }
    const qreal spacing = layout->blockBoundingRect(view->document()->lastBlock()).height();
    return lines + int((height + 0.5 - used) / spacing);
}

QString screen_name()
{
    return QString::fromUtf8(qgetenv("VELMORA_TEST_SCREEN")) + QStringLiteral(" at ")
        + (qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QString::fromUtf8(qgetenv("QT_SCALE_FACTOR")) : "1")
        + QStringLiteral("x");
}

}  // namespace

class TestTableInView : public QObject {
    Q_OBJECT
private slots:
    void every_row_is_in_view_data();
    void every_row_is_in_view();
    void window_grows_with_each_table_until_the_user_resizes_it();
};

void TestTableInView::every_row_is_in_view_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("lines");  // the lines the view is to show: n + 2, within 9..18
    QTest::newRow("a noun: every row") << "книги" << 0;
    QTest::newRow("an adjective: every row") << "добрий" << 0;
    QTest::newRow("a verb: 18 lines") << "читати" << 18;
}

void TestTableInView::every_row_is_in_view()
{
    QFETCH(QString, input);
    QFETCH(int, lines);
    AppHarness app;
    app.look_up(input);
    QVERIFY2(app.status().startsWith(QStringLiteral("完了（")), qPrintable(app.status()));
    ui::TableView *view = app.window->table_view();
    const int rows = int(app.view_lines().size()) - 1;
    QCOMPARE(view->requested_lines(), qBound(9, rows + 2, 18));

    const QRect screen = app.window->screen()->availableGeometry();
    QVERIFY2(screen.contains(app.window->frameGeometry()),
             qPrintable(QStringLiteral("%1: the window leaves the screen").arg(screen_name())));
    // The window is never wider than the screen (the view scrolls sideways instead), and the
    // whole top bar stays on it.
    for (QWidget *w :
         {static_cast<QWidget *>(app.window->entry()), static_cast<QWidget *>(app.window->fetch_button()),
          static_cast<QWidget *>(app.window->clipboard_button()), static_cast<QWidget *>(app.window->audio_button())}) {
        const QRect on_screen(w->mapToGlobal(QPoint(0, 0)), w->size());
        QVERIFY2(screen.contains(on_screen), qPrintable(w->objectName() + QStringLiteral(" off screen")));
    }

    const InView in_view = lines_in_view(view);
    const bool window_as_high_as_the_screen = app.window->frameGeometry().height() >= screen.height();
    if (screen.height() < 400) {
        // Below the top bar, the ruler and the status line, fewer than eight lines are left.
        QVERIFY(window_as_high_as_the_screen);
        QSKIP("a screen under 400 px high has no room for a whole table; the top bar is checked");
    }
    if (lines == 0) {
        QVERIFY2(in_view.whole >= in_view.table_lines,
                 qPrintable(QStringLiteral("%1: %2 of %3 rows in view")
                                .arg(screen_name())
                                .arg(in_view.whole)
                                .arg(in_view.table_lines)));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    } else if (window_as_high_as_the_screen) {
        // A screen too short for 18 lines (640 x 400 at 2x): the window takes the screen's
        // whole height and the view scrolls.
        QVERIFY(app.window->sizeHint().height() > app.window->height());
        qInfo("%s: the view holds %d lines, on a screen %d px high", qPrintable(screen_name()),
              lines_the_view_holds(view), screen.height());
        QVERIFY(lines_the_view_holds(view) >= 8);
    } else {
        QVERIFY2(lines_the_view_holds(view) >= lines,
                 qPrintable(
                     QStringLiteral("%1: the view holds %2 lines").arg(screen_name()).arg(lines_the_view_holds(view))));
    }
}

void TestTableInView::window_grows_with_each_table_until_the_user_resizes_it()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    const int noun_height = app.window->height();
    if (app.window->frameGeometry().height() >= app.window->screen()->availableGeometry().height())
        QSKIP("the screen is too short for a noun table: every table takes its whole height");
    app.look_up(QStringLiteral("читати"));
    const int verb_height = app.window->height();
    QVERIFY2(verb_height > noun_height, qPrintable(QStringLiteral("%1 → %2").arg(noun_height).arg(verb_height)));
    // A shorter table again: the window does not shrink below what the user last saw.
    const QPoint place = app.window->pos();
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.window->height(), verb_height);
    QCOMPARE(app.window->pos(), place);

    // The window system reports our own resizes as well; only a size we did not ask for is
    // the user's, and from then on the window keeps it.
    const QSize users(app.window->width(), noun_height - 20);
    app.window->windowHandle()->resize(users);
    QTRY_COMPARE_WITH_TIMEOUT(app.window->size(), users, velmora::testing::PATIENCE_MS);
    app.look_up(QStringLiteral("читати"));
    QCOMPARE(app.window->height(), users.height());
}

int main(int argc, char **argv)
{
    const QStringList size = QString::fromUtf8(qgetenv("VELMORA_TEST_SCREEN")).split(u'x');
    if (size.size() == 2)
        use_offscreen_screen(size[0].toInt(), size[1].toInt());
    else
        use_offscreen_screen(1280, 800);
    QApplication app(argc, argv);
    TestTableInView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_table_in_view.moc"
