// A displayed table as the learner sees it: columns that line up on stops the ruler shows, and
// the highlighted form in sight.

#include "app/messages.h"
#include "app_harness.h"
#include "table/column_ruler.h"
#include "table/table_view.h"

#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Viewport x at which each cell of `block` starts.
QList<int> cell_starts(const table::TableView *view, const QTextBlock &block)
{
    // A row with n tabs gives n + 1 starts, because the first cell has no tab before it. For
    // "a\tbc\td" the tabs are at 1 and 4, so the cursor is measured at offsets 0, 2 and 5.
    QList<int> starts;
    const QString text = block.text();
    QTextCursor cursor(block);
    starts << view->cursorRect(cursor).x();
    for (qsizetype i = text.indexOf(u'\t'); i >= 0; i = text.indexOf(u'\t', i + 1)) {
        // QTextCursor positions count from the start of the document, so the block's own position
        // is added to the offset in its text. The + 1 steps past the tab: the cursor then stands
        // where the tab has carried the text, which is the cell's left edge.
        cursor.setPosition(block.position() + int(i) + 1);
        starts << view->cursorRect(cursor).x();
    }
    return starts;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Renaming one of such a pair without the other leaves the test without its rows.
class TestTableDisplay : public QObject {
    Q_OBJECT
private slots:
    void columns_line_up_on_the_ruler_stops_data();
    void columns_line_up_on_the_ruler_stops();
    void stops_dragged_right_stay_for_the_next_table();
    void highlighted_form_below_the_fold_is_scrolled_into_view();
    void double_clicked_cell_is_named_in_the_status_line();
    void copy_status_shows_the_first_30_code_points_data();
    void copy_status_shows_the_first_30_code_points();
};

void TestTableDisplay::columns_line_up_on_the_ruler_stops_data()
{
    // The column names and types must match the QFETCH calls in the test, which looks the values
    // up by name at run time.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("lemma");
    QTest::newRow("noun with labels wider than the first column") << "книги" << "книга";
    QTest::newRow("adjective with a two-row header") << "доброго" << "добрий";
    QTest::newRow("verb with section rows") << "читаю" << "читати";
}

void TestTableDisplay::columns_line_up_on_the_ruler_stops()
{
    QFETCH(QString, input);
    QFETCH(QString, lemma);
    AppHarness app;
    app.look_up(input);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: %1）").arg(lemma));
    table::TableView *view = app.window->text();
    // cell_starts measures in viewport coordinates, which shift with horizontal scrolling. Only at
    // scroll value 0 does the first cell start at 0 and can the others be compared with tabs_px.
    view->horizontalScrollBar()->setValue(0);
    const QList<int> stops = view->tabs_px();

    // Every row's cell in a column starts at the same x: the column's stop.
    int rows = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // A block without text has no tabs and would give one start instead of five.
        if (block.text().isEmpty())
            continue;
        ++rows;
        const QList<int> starts = cell_starts(view, block);
        // Five starts mean four tabs in the row. QCOMPARE leaves the test on failure, so the
        // indexes below stay in range.
        QCOMPARE(starts.size(), 5);
        QCOMPARE(starts[0], 0);
        // Column 0 begins at the left edge and has no stop, so column n is held against stop n -
        // 1: column 1 against stops[0], column 4 against stops[3]. One pixel of difference is
        // accepted for rounding.
        for (int col = 1; col < 5; ++col)
            QVERIFY2(qAbs(starts[col] - stops[col - 1]) <= 1,
                     qPrintable(QStringLiteral("«%1»: column %2 starts at %3, its stop is at %4")
                                    .arg(block.text())
                                    .arg(col)
                                    .arg(starts[col])
                                    .arg(stops[col - 1])));
    }
    // The loop above would also pass on an empty document; this makes sure that real rows were
    // measured.
    QVERIFY(rows > 5);

    // The ruler draws its handles over the stops.
    table::ColumnRuler *ruler = app.window->header();
    const QImage strip = ruler->grab().toImage();
    for (int stop : stops) {
        // Stops are kept in the view's coordinates and the image is in the ruler's, so each stop
        // is converted first. One that falls outside the grabbed strip has no pixel to read.
        const int x = ruler->widget_x(stop);
        if (x < 0 || x >= strip.width())
            continue;
        QCOMPARE(strip.pixelColor(x, 1), QColor(0xcc, 0xcc, 0xcc));
    }
}

void TestTableDisplay::stops_dragged_right_stay_for_the_next_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    table::TableView *view = app.window->text();
    const QList<int> fitted = view->tabs_px();
    QVERIFY2(fitted != (QList<int>{180, 360, 540, 720}), "the case labels did not move the stops");
    // Spacing kept: the second stop moved with the first, the last with the third.
    QVERIFY(fitted[0] > 180);
    // If the labels push the first stop from 180 to 200, the second must be at 380. The gap
    // between the second and third stops is not checked, since the two pairs may move by different
    // amounts.
    QCOMPARE(fitted[1] - fitted[0], 180);
    QCOMPARE(fitted[3] - fitted[2], 180);

    // Drag the last stop far right; a narrower table later leaves it there.
    table::ColumnRuler *ruler = app.window->header();
    // The handlers are called directly in the order of a real drag, with x in the ruler's
    // coordinates. The press must hit the last handle, or the drag would have nothing to move.
    ruler->on_handle_press(ruler->widget_x(fitted[3]));
    ruler->on_handle_drag(ruler->widget_x(fitted[3] + 150));
    ruler->on_handle_release();
    const QList<int> dragged = view->tabs_px();
    QCOMPARE(dragged[3], fitted[3] + 150);
    app.look_up(QStringLiteral("читаю"));
    const QList<int> next = view->tabs_px();
    for (int i = 0; i < 4; ++i)
        QVERIFY2(next[i] >= dragged[i], qPrintable(QStringLiteral("stop %1 moved left").arg(i)));
    // The verb's wider columns moved the stops before the last; the dragged gap stays.
    QCOMPARE(next[3] - next[2], dragged[3] - dragged[2]);
}

void TestTableDisplay::highlighted_form_below_the_fold_is_scrolled_into_view()
{
    AppHarness app;
    // Both forms are given the same lemma before the first lookup, so the two lookups differ only
    // in the form to highlight.
    app.lemma.add_word(QStringLiteral("читаючи"), {QStringLiteral("ЧИТАТИ")});
    app.lemma.add_word(QStringLiteral("читаю"), {QStringLiteral("ЧИТАТИ")});
    table::TableView *view = app.window->text();

    app.look_up(QStringLiteral("читаючи"));
    // The word is typed without a stress mark and the table's form carries one, so the match has
    // to disregard it.
    QCOMPARE(app.highlighted_texts(), QStringList{QStringLiteral("чита́ючи")});
    // The condition is retried while events are processed, since scrolling may follow the lookup.
    // The first half guards the dereference: there may be no highlight yet.
    QTRY_VERIFY(view->first_highlight_rect() && view->viewport()->rect().contains(*view->first_highlight_rect()));
    // The form is on the table's last line, which does not fit: the view was scrolled down to it.
    QVERIFY(view->verticalScrollBar()->value() > 0);
    // The window's scroll bar is found by its object name and must follow the view's own.
    // findChild gives null when no scroll bar has that name, so a rename has to be made here too.
    QCOMPARE(app.window->findChild<QScrollBar *>(QStringLiteral("ysb"))->value(), view->verticalScrollBar()->value());

    // A form near the top of the next table is scrolled back up to.
    app.look_up(QStringLiteral("читаю"));
    QTRY_VERIFY(view->first_highlight_rect() && view->viewport()->rect().contains(*view->first_highlight_rect()));
}

void TestTableDisplay::double_clicked_cell_is_named_in_the_status_line()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    table::TableView *view = app.window->text();
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    const QTextBlock block = view->document()->findBlockByNumber(1);
    const QString cell = block.text().section(u'\t', 1, 1).trimmed();
    QVERIFY(!cell.isEmpty());
    QTextCursor cursor(block);
    // Adding 1 passes the tab and 2 goes one character into the second cell, so the click lands
    // inside the cell and not on its border.
    cursor.setPosition(block.position() + int(block.text().indexOf(u'\t')) + 2);

    // Emptied first, so that text left from before cannot pass for the copied cell.
    QGuiApplication::clipboard()->clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), cell);
    // The cell is expected whole, which holds while it has no more than 30 code points; a longer
    // one would be shortened in the status.
    QCOMPARE(app.status(), QStringLiteral("コピーしました: ") + cell);
    // The message has to disappear by itself: nothing here clears it, and the test waits up to
    // five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(app.status(), QString(), 5000);
}

void TestTableDisplay::copy_status_shows_the_first_30_code_points_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("status");
    QTest::newRow("a short cell is shown whole") << "кни́ги" << "コピーしました: кни́ги";
    // The cell has 33 letters and 7 digits. The thirtieth character is є, so the last three
    // letters and all the digits drop out.
    QTest::newRow("a 40-character cell shows its first 30")
        << "абвгдежзийклмнопрстуфхцчшщьюяєіїґ1234567"
        << "コピーしました: абвгдежзийклмнопрстуфхцчшщьюяє";
    // This emoji takes two UTF-16 units, so 31 of them have a size of 62 and the expected 30 have
    // 60. Cutting at 30 units would leave only 15.
    QTest::newRow("an astral character counts once and is never cut in half")
        << QStringLiteral("😀").repeated(31) << "コピーしました: " + QStringLiteral("😀").repeated(30);
}

void TestTableDisplay::copy_status_shows_the_first_30_code_points()
{
    QFETCH(QString, cell);
    QFETCH(QString, status);
    QCOMPARE(app::messages::copied(cell), status);
}

// The macro supplies main with the application object that widgets need. The moc include after it
// is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTableDisplay)
#include "tst_table_display.moc"
