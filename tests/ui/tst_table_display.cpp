// A displayed table as the learner sees it: columns that line up on stops the ruler shows, and
// the highlighted form in sight.

#include "app_harness.h"
#include "fixture_pages.h"
#include "patience.h"
#include "ui/column_ruler.h"
#include "ui/messages.h"
#include "ui/table_view.h"

#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Viewport x at which each cell of `block` starts.
QList<int> cell_starts(const ui::TableView *view, const QTextBlock &block)
{
    QList<int> starts;
    const QString text = block.text();
    QTextCursor cursor(block);
    starts << view->cursorRect(cursor).x();
    for (qsizetype i = text.indexOf(u'\t'); i >= 0; i = text.indexOf(u'\t', i + 1)) {
        cursor.setPosition(block.position() + int(i) + 1);
        starts << view->cursorRect(cursor).x();
    }
    return starts;
}

}  // namespace

class TestTableDisplay : public QObject {
    Q_OBJECT
private slots:
    void columns_line_up_on_the_ruler_stops_data();
    void columns_line_up_on_the_ruler_stops();
    void each_table_gets_its_own_stops_and_dragged_ones_stay();
    void columns_stay_aligned_after_a_drag();
    void dragging_a_handle_resizes_the_column_on_its_left_data();
    void dragging_a_handle_resizes_the_column_on_its_left();
    void highlighted_form_below_the_fold_is_scrolled_into_view();
    void double_clicked_cell_is_named_in_the_status_line();
    void copy_status_shows_the_first_30_code_points_data();
    void copy_status_shows_the_first_30_code_points();
    void a_table_cut_short_says_how_many_rows_are_left_out();
};

void TestTableDisplay::columns_line_up_on_the_ruler_stops_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("lemma");
    QTest::newRow("noun with labels wider than the first column") << "книги"
                                                                  << "книга";
    QTest::newRow("adjective with a two-row header") << "доброго"
                                                     << "добрий";
    QTest::newRow("verb with section rows") << "читаю"
                                            << "читати";
}

void TestTableDisplay::columns_line_up_on_the_ruler_stops()
{
    QFETCH(QString, input);
    QFETCH(QString, lemma);
    AppHarness app;
    app.look_up(input);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: %1）").arg(lemma));
    ui::TableView *view = app.window->table_view();
    view->horizontalScrollBar()->setValue(0);
    const QList<int> stops = view->stops();

    // Every row's cell in a column starts at the same x: the column's stop.
    int rows = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        ++rows;
        const QList<int> starts = cell_starts(view, block);
        QCOMPARE(starts.size(), 5);
        QCOMPARE(starts[0], 0);
        for (int col = 1; col < 5; ++col)
            QVERIFY2(qAbs(starts[col] - stops[col - 1]) <= 1,
                     qPrintable(QStringLiteral("«%1»: column %2 starts at %3, its stop is at %4")
                                    .arg(block.text())
                                    .arg(col)
                                    .arg(starts[col])
                                    .arg(stops[col - 1])));
    }
    QVERIFY(rows > 5);

    // The ruler draws its handles over the stops.
    ui::ColumnRuler *ruler = app.window->ruler();
    const QImage strip = ruler->grab().toImage();
    for (int stop : stops) {
        const int x = ruler->widget_x(stop);
        if (x < 0 || x >= strip.width())
            continue;
        QCOMPARE(strip.pixelColor(x, 1), QColor(0xcc, 0xcc, 0xcc));
    }
}

// Whether every row's cells start on the stops (the table scrolled to its left end).
static QString misaligned(const ui::TableView *view)
{
    const QList<int> stops = view->stops();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        const QList<int> starts = cell_starts(view, block);
        for (int col = 1; col < starts.size() && col <= stops.size(); ++col)
            if (qAbs(starts[col] - stops[col - 1]) > 1)
                return QStringLiteral("«%1»: column %2 starts at %3, its stop is at %4")
                    .arg(block.text())
                    .arg(col)
                    .arg(starts[col])
                    .arg(stops[col - 1]);
    }
    return {};
}

void TestTableDisplay::each_table_gets_its_own_stops_and_dragged_ones_stay()
{
    AppHarness app;
    ui::TableView *view = app.window->table_view();
    app.look_up(QStringLiteral("книги"));
    const QList<int> noun = view->stops();
    QVERIFY2(noun != (QList<int>{180, 360, 540, 720}), "the case labels did not move the stops");
    // Spacing kept: the second stop moved with the first, the last with the third.
    QVERIFY(noun[0] > 180);
    QCOMPARE(noun[1] - noun[0], 180);
    QCOMPARE(noun[3] - noun[2], 180);

    // A verb's wider columns, then the noun again: the noun has its own stops, not the verb's.
    app.look_up(QStringLiteral("читаю"));
    const QList<int> verb = view->stops();
    QVERIFY2(verb != noun, "the verb has the noun's stops");
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(view->stops(), noun);

    // The user widens the fourth column by dragging the last stop right: that column keeps
    // its new width in every later table, and the stops before it still fit each table.
    ui::ColumnRuler *ruler = app.window->ruler();
    const int users = noun[3] + 150;
    const int users_width = users - noun[2];
    ruler->on_handle_press(ruler->widget_x(noun[3]));
    ruler->on_handle_drag(ruler->widget_x(users));
    ruler->on_handle_release();
    QCOMPARE(view->stops(), (QList<int>{noun[0], noun[1], noun[2], users}));
    QVERIFY(verb[3] - verb[2] < users_width);
    app.look_up(QStringLiteral("читаю"));
    QCOMPARE(view->stops(), (QList<int>{verb[0], verb[1], verb[2], verb[2] + users_width}));
    view->horizontalScrollBar()->setValue(0);
    QCOMPARE(misaligned(view), QString());
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(view->stops(), (QList<int>{noun[0], noun[1], noun[2], users}));
}

// A handle dragged over the text of its column stops where the text ends, so every cell
// stays on its stop.
void TestTableDisplay::columns_stay_aligned_after_a_drag()
{
    AppHarness app;
    ui::TableView *view = app.window->table_view();
    app.look_up(QStringLiteral("книги"));
    view->horizontalScrollBar()->setValue(0);
    const QList<int> noun = view->stops();
    ui::ColumnRuler *ruler = app.window->ruler();
    for (int stop = 0; stop < 3; ++stop) {
        // Left over the column's own text, then right over the next column's.
        for (const int to : {10, 5000}) {
            const int from = view->stops()[stop];
            ruler->on_handle_press(ruler->widget_x(from));
            ruler->on_handle_drag(ruler->widget_x(to));
            ruler->on_handle_release();
            view->horizontalScrollBar()->setValue(0);
            QVERIFY2(misaligned(view).isEmpty(),
                     qPrintable(QStringLiteral("stop %1 dragged to %2: ").arg(stop).arg(to) + misaligned(view)));
        }
    }
    // The drags did move the stops.
    QVERIFY(view->stops() != noun);
}

void TestTableDisplay::dragging_a_handle_resizes_the_column_on_its_left_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("handle");  // 1 is the leftmost
    QTest::addColumn<int>("distance");

    // Each table's columns are as narrow as their text allows: a handle whose neighbours
    // stayed put would have no room to move right at all.
    QTest::newRow("добрий: handle 1 dragged 108 px right") << QStringLiteral("добрий") << 1 << 108;
    QTest::newRow("добрий: handle 3 dragged 108 px right") << QStringLiteral("добрий") << 3 << 108;
    QTest::newRow("книги: handle 1 dragged 156 px right") << QStringLiteral("книги") << 1 << 156;
    QTest::newRow("книги: handle 2 dragged 156 px right") << QStringLiteral("книги") << 2 << 156;
    QTest::newRow("книги: the last handle dragged 156 px right") << QStringLiteral("книги") << 4 << 156;
    QTest::newRow("читаю: handle 2 dragged 40 px right") << QStringLiteral("читаю") << 2 << 40;
}

// With the mouse, as a user drags: the handle follows the pointer, the stops to its right move
// with it (their columns keep their widths), and dragged back left the column stops where its
// text ends; every cell stays on its stop throughout.
void TestTableDisplay::dragging_a_handle_resizes_the_column_on_its_left()
{
    QFETCH(QString, word);
    QFETCH(int, handle);
    QFETCH(int, distance);
    const int i = handle - 1;

    AppHarness app;
    ui::TableView *view = app.window->table_view();
    ui::ColumnRuler *ruler = app.window->ruler();
    app.look_up(word);
    view->horizontalScrollBar()->setValue(0);
    QCOMPARE(misaligned(view), QString());
    const QList<int> fitted = view->stops();
    const int y = ruler->height() / 2;

    const int from = ruler->widget_x(fitted[i]);
    QCOMPARE(ruler->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(ruler, QPoint(from + 2, y));
    QCOMPARE(ruler->cursor().shape(), Qt::SplitHCursor);  // over the handle
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
    QCOMPARE(ruler->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(ruler, QPoint(from + distance / 2, y));
    QTest::mouseMove(ruler, QPoint(from + distance, y));
    QCOMPARE(ruler->cursor().shape(), Qt::SplitHCursor);
    QList<int> expected = fitted;
    for (int j = i; j < expected.size(); ++j)
        expected[j] += distance;
    QCOMPARE(view->stops(), expected);

    // Back left, far past the column's own text, without letting go: the column keeps room
    // for its widest cell (and at least 60 px); the pointer has left the handle, the cursor
    // still says what is held.
    QTest::mouseMove(ruler, QPoint(ruler->widget_x(i > 0 ? fitted[i - 1] : 0) - 30, y));
    QCOMPARE(ruler->cursor().shape(), Qt::SplitHCursor);
    const QList<int> narrowed = view->stops();
    const int left = i > 0 ? narrowed[i - 1] : 0;
    QCOMPARE(narrowed[i] - left, std::max(60, view->column_room().value(i)));
    QVERIFY(narrowed[i] <= fitted[i]);
    for (int j = i + 1; j < narrowed.size(); ++j)
        QCOMPARE(narrowed[j] - narrowed[j - 1], fitted[j] - fitted[j - 1]);
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(ruler->widget_x(left) - 30, y));
    QCOMPARE(ruler->cursor().shape(), Qt::ArrowCursor);
    view->horizontalScrollBar()->setValue(0);
    QCOMPARE(misaligned(view), QString());
}

void TestTableDisplay::highlighted_form_below_the_fold_is_scrolled_into_view()
{
    AppHarness app;
    app.lemma.add_word(QStringLiteral("читаючи"), {QStringLiteral("ЧИТАТИ")});
    app.lemma.add_word(QStringLiteral("читаю"), {QStringLiteral("ЧИТАТИ")});
    ui::TableView *view = app.window->table_view();

    app.look_up(QStringLiteral("читаючи"));
    QCOMPARE(app.highlighted_texts(), QStringList{QStringLiteral("чита́ючи")});
    QTRY_VERIFY_WITH_TIMEOUT(view->first_highlight_rect()
                                 && view->viewport()->rect().contains(*view->first_highlight_rect()),
                             velmora::testing::PATIENCE_MS);
    // The form is on the table's last line, which does not fit: the view was scrolled down to it.
    QVERIFY(view->verticalScrollBar()->value() > 0);
    QCOMPARE(app.window->findChild<QScrollBar *>(QStringLiteral("ysb"))->value(), view->verticalScrollBar()->value());

    // A form near the top of the next table is scrolled back up to.
    app.look_up(QStringLiteral("читаю"));
    QTRY_VERIFY_WITH_TIMEOUT(view->first_highlight_rect()
                                 && view->viewport()->rect().contains(*view->first_highlight_rect()),
                             velmora::testing::PATIENCE_MS);
}

void TestTableDisplay::double_clicked_cell_is_named_in_the_status_line()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    ui::TableView *view = app.window->table_view();
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    const QTextBlock block = view->document()->findBlockByNumber(1);
    const QString cell = block.text().section(u'\t', 1, 1).trimmed();
    QVERIFY(!cell.isEmpty());
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(block.text().indexOf(u'\t')) + 2);

    QGuiApplication::clipboard()->clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), cell);
    QCOMPARE(app.status(), QStringLiteral("コピーしました: ") + cell);
    QTRY_COMPARE_WITH_TIMEOUT(app.status(), QString(), velmora::testing::PATIENCE_MS);
}

void TestTableDisplay::copy_status_shows_the_first_30_code_points_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("status");
    QTest::newRow("a short cell is shown whole") << "кни́ги"
                                                 << "コピーしました: кни́ги";
    QTest::newRow("a 40-character cell shows its first 30") << "абвгдежзийклмнопрстуфхцчшщьюяєіїґ1234567"
                                                            << "コピーしました: абвгдежзийклмнопрстуфхцчшщьюяє";
    QTest::newRow("an astral character counts once and is never cut in half")
        << QStringLiteral("😀").repeated(31) << "コピーしました: " + QStringLiteral("😀").repeated(30);
}

void TestTableDisplay::copy_status_shows_the_first_30_code_points()
{
    QFETCH(QString, cell);
    QFETCH(QString, status);
    QCOMPARE(ui::messages::copied(cell), status);
}

void TestTableDisplay::a_table_cut_short_says_how_many_rows_are_left_out()
{
    AppHarness app;
    app.declension.add_search_result(QStringLiteral("книга"), table_page_with_rows(2500));
    app.look_up(QStringLiteral("книги"));
    auto *note = app.window->findChild<QLabel *>(QStringLiteral("table_note"));
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("表が長すぎるため、最初の1000行だけを表示しています（残り1500行は省略）。"));
    // The number header, 1000 rows and the document's last, empty line.
    QCOMPARE(app.view_lines().size(), 1 + 1000 + 1);
    // The next table is whole: no note.
    app.look_up(QStringLiteral("добрий"));
    QVERIFY(note->isHidden());
}

QTEST_MAIN(TestTableDisplay)
#include "tst_table_display.moc"
