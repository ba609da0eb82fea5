// The window's size: as wide as its top bar and its tables have asked, never shrinking on its
// own, never wider than the screen, never moved by the program, and a status line that never
// widens it.

#include "app_harness.h"
#include "fixture_pages.h"
#include "patience.h"
#include "ui/column_ruler.h"
#include "ui/table_view.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Whether the view shows its whole table without scrolling sideways.
bool table_fits(const AppHarness &app)
{
    const ui::TableView *view = app.window->table_view();
    return view->viewport()->width() >= qCeil(view->document()->idealWidth());
}

QRect available_area(const AppHarness &app) { return app.window->screen()->availableGeometry(); }

}  // namespace

class TestWindowSize : public QObject {
    Q_OBJECT
private slots:
    void geometry_is_fitted_to_the_screen_data();
    void geometry_is_fitted_to_the_screen();
    void wanted_size_data();
    void wanted_size();
    void window_opens_as_wide_as_its_top_bar();
    void window_widens_to_show_the_whole_table();
    void top_bar_and_window_stay_put_across_lookups();
    void long_input_never_widens_the_window();
    void table_after_the_lemma_picker_is_shown_whole();
    void narrowed_window_widens_again_for_a_table();
    void table_wider_than_the_screen_leaves_the_window_on_it();
};

void TestWindowSize::geometry_is_fitted_to_the_screen_data()
{
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");

    const QRect screen(0, 0, 1920, 1040);
    const QMargins no_frame;
    const QMargins frame(4, 30, 4, 4);
    QTest::newRow("a window that fits keeps its place and takes the wanted size")
        << QRect(100, 100, 800, 600) << QSize(1000, 700) << no_frame << screen << QRect(100, 100, 1000, 700);
    QTest::newRow("a wanted width of 3857 px is cut to the screen's width")
        << QRect(0, 0, 800, 600) << QSize(3857, 600) << no_frame << screen << QRect(0, 0, 1920, 600);
    QTest::newRow("the frame counts against the screen")
        << QRect(4, 30, 800, 600) << QSize(3857, 2000) << frame << screen << QRect(4, 30, 1912, 1006);
    QTest::newRow("a window near the right edge stays where it is and grows only up to the edge")
        << QRect(1500, 100, 300, 400) << QSize(1000, 400) << no_frame << screen << QRect(1500, 100, 420, 400);
    QTest::newRow("a window near the bottom edge stays and grows only down to it, frame included")
        << QRect(100, 800, 600, 200) << QSize(600, 500) << frame << screen << QRect(100, 800, 600, 236);
    QTest::newRow("a window the user put partly off the screen keeps its size and place")
        << QRect(1800, 100, 400, 400) << QSize(600, 400) << no_frame << screen << QRect(1800, 100, 400, 400);
    QTest::newRow("a window that shrinks stays where it is")
        << QRect(1500, 100, 400, 400) << QSize(371, 300) << no_frame << screen << QRect(1500, 100, 371, 300);
    QTest::newRow("an available area away from the origin (a second screen, a top panel)")
        << QRect(1930, 40, 800, 600) << QSize(2500, 600) << no_frame << QRect(1920, 32, 1280, 992)
        << QRect(1930, 40, 1270, 600);
}

void TestWindowSize::geometry_is_fitted_to_the_screen()
{
    QFETCH(QRect, current);
    QFETCH(QSize, wanted);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(ui::fitted_window_geometry(current, wanted, frame, available), fitted);
}

void TestWindowSize::wanted_size_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("current");
    QTest::addColumn<bool>("user_resized");
    QTest::addColumn<QSize>("wanted");

    QTest::newRow("the window follows its content, wider")
        << QSize(1000, 700) << QSize(800, 600) << false << QSize(1000, 700);
    QTest::newRow("a narrower and lower content does not shrink the window")
        << QSize(800, 500) << QSize(1000, 700) << false << QSize(1000, 700);
    QTest::newRow("a taller content makes it taller, a narrower one keeps its width")
        << QSize(800, 900) << QSize(1000, 700) << false << QSize(1000, 900);
    QTest::newRow("a window the user made larger keeps its size")
        << QSize(800, 500) << QSize(1200, 900) << true << QSize(1200, 900);
    QTest::newRow("a window the user made narrower widens for its content, keeping its height")
        << QSize(1000, 700) << QSize(371, 900) << true << QSize(1000, 900);
}

void TestWindowSize::wanted_size()
{
    QFETCH(QSize, content);
    QFETCH(QSize, current);
    QFETCH(bool, user_resized);
    QFETCH(QSize, wanted);
    QCOMPARE(ui::wanted_window_size(content, current, user_resized), wanted);
}

void TestWindowSize::window_opens_as_wide_as_its_top_bar()
{
    AppHarness app;
    auto *top = app.window->findChild<QWidget *>(QStringLiteral("top"));
    QVERIFY(top);
    QCOMPARE(app.window->width(), top->sizeHint().width());
}

void TestWindowSize::window_widens_to_show_the_whole_table()
{
    AppHarness app;
    const int before = app.window->width();
    app.look_up(QStringLiteral("доброго"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: добрий）"));
    QVERIFY2(table_fits(app), "the table is clipped");
    QVERIFY(app.window->width() > before);
    QVERIFY(app.window->frameGeometry().width() <= available_area(app).width());
}

// The window grows for a wider or taller table and never shrinks or moves on its own, so the
// controls a learner reaches for stay under the pointer.
void TestWindowSize::top_bar_and_window_stay_put_across_lookups()
{
    AppHarness app;
    const QPoint place = app.window->pos();
    // Where each control's left edge is on the screen, and the entry's top: 発音's own look
    // (its colour and text) follows the recording, so its height may change.
    auto controls = [&app] {
        QList<int> at{app.window->entry()->mapToGlobal(QPoint(0, 0)).y()};
        for (QWidget *w :
             {static_cast<QWidget *>(app.window->entry()), static_cast<QWidget *>(app.window->fetch_button()),
              static_cast<QWidget *>(app.window->clipboard_button()),
              static_cast<QWidget *>(app.window->audio_button())})
            at << w->mapToGlobal(QPoint(0, 0)).x();
        return at;
    };
    const QList<int> before = controls();
    QSize seen = app.window->size();
    for (const char *word : {"книги", "доброго", "читаю", "замок", "книги"}) {
        app.look_up(QString::fromUtf8(word));
        QVERIFY2(app.status().startsWith(QStringLiteral("完了（")), qPrintable(app.status()));
        QCOMPARE(controls(), before);
        QCOMPARE(app.window->pos(), place);
        QVERIFY2(app.window->width() >= seen.width() && app.window->height() >= seen.height(),
                 qPrintable(QStringLiteral("%1: %2x%3 after %4x%5")
                                .arg(QString::fromUtf8(word))
                                .arg(app.window->width())
                                .arg(app.window->height())
                                .arg(seen.width())
                                .arg(seen.height())));
        seen = app.window->size();
    }
    QVERIFY2(table_fits(app), "the noun table is clipped");
}

void TestWindowSize::long_input_never_widens_the_window()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    const int width = app.window->width();
    // The longest word a lookup sends, in wide capitals: the lemma service knows no lemma for
    // it, so it is tried as its own lemma and echoed in the status.
    const QString long_input = QString(64, u'Ж');
    app.declension.add_search_result(long_input, read_fixture(QStringLiteral("declension/knyha.html")));
    app.look_up(long_input);
    const QString done = QStringLiteral("完了（原型: ") + long_input + QStringLiteral("）");
    QCOMPARE(app.status(), done);
    // The window is as wide as for the same table before, whatever the status says.
    QCOMPARE(app.window->width(), width);
    QVERIFY(app.window->frameGeometry().width() <= available_area(app).width());

    auto *status = app.window->findChild<QLabel *>(QStringLiteral("status"));
    QVERIFY(status);
    QCOMPARE(status->toolTip(), done);
    // A status wider than the window (a page's words quoted in it) is elided in the middle: both
    // ends are shown, the full text is in the tooltip, and the window keeps its width.
    const QString wide = QStringLiteral("完了（原型: ") + long_input.repeated(4) + QStringLiteral("）");
    app.window->set_status(wide);
    QCOMPARE(app.window->width(), width);
    const QString shown = status->text();
    QVERIFY2(shown.size() < wide.size() && shown.contains(u'…'), qPrintable(shown));
    QVERIFY(shown.startsWith(QStringLiteral("完了（原型: Ж")));
    QVERIFY(shown.endsWith(QStringLiteral("Ж）")));
    QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
    QCOMPARE(status->toolTip(), wide);
    const int hint = app.window->sizeHint().width();
    app.window->set_status(QString());
    QCOMPARE(app.window->sizeHint().width(), hint);

    // The entry and the button stay on screen.
    const QRect screen = available_area(app);
    for (QWidget *w : {static_cast<QWidget *>(app.window->entry()),
                       static_cast<QWidget *>(app.window->findChild<QPushButton *>(QStringLiteral("btn_fetch")))}) {
        const QRect on_screen(w->mapToGlobal(QPoint(0, 0)), w->size());
        QVERIFY2(screen.contains(on_screen), qPrintable(w->objectName()));
    }

    // A short status is shown whole again.
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(status->text(), QStringLiteral("完了（原型: книга）"));
}

void TestWindowSize::table_after_the_lemma_picker_is_shown_whole()
{
    AppHarness app;
    app.declension.add_search_result(QStringLiteral("брати"), read_fixture(QStringLiteral("declension/chytaty.html")));
    app.look_up(QStringLiteral("книги"));
    app.look_up(QStringLiteral("брав"));
    QVERIFY(app.window->lemma_picker()->isVisible());
    QPushButton *first = app.window->lemma_picker()->findChildren<QPushButton *>().value(0);
    QVERIFY(first);
    app.click(first);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: брати）"));
    QVERIFY(app.window->lemma_picker()->isHidden());
    QTRY_VERIFY2_WITH_TIMEOUT(table_fits(app), "the table is clipped after the picker", velmora::testing::PATIENCE_MS);
    // The next lookup's table as well.
    app.look_up(QStringLiteral("книги"));
    QVERIFY2(table_fits(app), "the next table is clipped");
}

void TestWindowSize::narrowed_window_widens_again_for_a_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    // The user narrows the window: the window system resizes it.
    app.window->windowHandle()->resize(371, app.window->height());
    QTRY_COMPARE_WITH_TIMEOUT(app.window->width(), 371, velmora::testing::PATIENCE_MS);
    QVERIFY(!table_fits(app));
    const int height = app.window->height();
    app.look_up(QStringLiteral("книги"));
    QVERIFY2(table_fits(app), "a narrowed window keeps clipping the table");
    QCOMPARE(app.window->height(), height);
}

void TestWindowSize::table_wider_than_the_screen_leaves_the_window_on_it()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    ui::ColumnRuler *ruler = app.window->ruler();
    const int last = app.window->table_view()->stops().last();
    ruler->on_handle_press(ruler->widget_x(last));
    ruler->on_handle_drag(ruler->widget_x(last) + 1500);
    ruler->on_handle_release();
    app.look_up(QStringLiteral("книги"));
    const QRect screen = available_area(app);
    QVERIFY(app.window->table_view()->sizeHint().width() > screen.width());
    QCOMPARE(app.window->frameGeometry().width(), screen.width());
    QVERIFY(screen.contains(app.window->frameGeometry()));
}

// A screen as large as a small laptop's, so that a table fits and a dragged stop does not.
int main(int argc, char **argv)
{
    use_offscreen_screen(1280, 800);
    QApplication app(argc, argv);
    TestWindowSize test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_size.moc"
