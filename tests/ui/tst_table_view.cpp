// The table view: row writing, styles, height fitting, tab placement and double-click copy.

#include "patience.h"
#include "ui/table_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using velmora::table::CellStyle;
using velmora::ui::TableView;

namespace {

// A view wide and tall enough that nothing in these tests scrolls.
struct ShownView {
    // The view is held by value and has no parent, so it is a top-level window of its own and goes
    // away with the struct when the test function returns.
    TableView view;
    ShownView()
    {
        // The farthest stop any of these tests sets is 1300, so at 1400 px the start of the last
        // column is still inside the window.
        view.resize(1400, 600);
        view.show();
        // Only a warning: a QVERIFY here would return from the constructor, not from the test
        // function that is building the view.
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("view not exposed");
    }
};

// Document position of the start of cell `col` on line `line` (cells split at tabs).
int cell_start(const TableView &view, int line, int col)
{
    // Line and row numbers agree because add_row writes one line per row. A cell that holds a line
    // break shifts every later line by one.
    const QTextBlock block = view.document()->findBlockByNumber(line);
    const QString text = block.text();
    int pos = 0;
    // Each pass jumps just past the next tab. In "a\t\tc", column 2 goes 0, 2, 3, where "c"
    // stands. The line must have the column asked for: when no tab is left, indexOf gives -1 and
    // the position falls back to 0.
    for (int c = 0; c < col; ++c)
        pos = text.indexOf(u'\t', pos) + 1;
    // Both terms count UTF-16 units, as QTextCursor does, so a character outside the basic plane
    // adds two to each and the sum still lands on the cell.
    return block.position() + pos;
}

// The end is exclusive: it is the position of the tab that closes the cell, so for an empty cell
// it equals cell_start. Both helpers return document positions, ready for rect_at and format_at.
int cell_end(const TableView &view, int line, int col)
{
    const QTextBlock block = view.document()->findBlockByNumber(line);
    const int start = cell_start(view, line, col) - block.position();
    // The last cell of a line has no closing tab, so the length of the line's text stands in for
    // it.
    const int tab = block.text().indexOf(u'\t', start);
    return block.position() + (tab < 0 ? block.text().size() : tab);
}

// The rectangle is that of a caret standing before the character at `position`, so its x is the
// character's left edge. It is in viewport coordinates: any scrolling in between makes an earlier
// result stale. The separate cursor leaves the view's own selection alone.
QRect rect_at(const TableView &view, int position)
{
    QTextCursor c(view.document());
    c.setPosition(position);
    return view.cursorRect(c);
}

// Reads one character's format without touching the view's cursor. `position` must lie before the
// last cursor position of the document, since the cursor is set one further on.
QTextCharFormat format_at(const TableView &view, int position)
{
    // The format of the character at `position` is the cursor's format just after it.
    QTextCursor c(view.document());
    c.setPosition(position + 1);
    return c.charFormat();
}

// Takes the first argument of each recorded emission, in the order they came, so a whole run of
// signals can be compared with one list.
QStringList texts_of(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the table for the slot it is named after. Each test builds its own view. The
// clipboard is shared by the whole process, so a test that reads it must first put it into a known
// state.
class TestTableView : public QObject {
    Q_OBJECT

private slots:
    void height_follows_row_count_data();
    void height_follows_row_count();
    void add_row_writes_cells_tabs_and_newline_data();
    void add_row_writes_cells_tabs_and_newline();
    void header_style_covers_whole_line();
    void query_highlight_covers_exactly_the_cell();
    void clear_view_empties_the_view();
    void tabs_place_cells_data();
    void tabs_place_cells();
    void header_line_is_measured_in_bold();
    void an_edited_cell_realigns_its_line();
    void a_focused_view_shows_no_caret();
    void double_click_copies_cell_data();
    void double_click_copies_cell();
    void status_is_cleared_by_first_copy_timer();
    void written_table_lines_up_every_column_data();
    void written_table_lines_up_every_column();
    void first_highlight_is_scrolled_into_view_data();
    void first_highlight_is_scrolled_into_view();
};

// The expected figure is rows + 2, held between 9 and 18: 3 rows give 5 and are raised to 9, 7
// rows meet the lower bound exactly, 16 rows meet the upper one, and 40 rows give 42 and are cut
// to 18.
void TestTableView::height_follows_row_count_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lines");
    QTest::newRow("3 rows are raised to the minimum of 9 lines") << 3 << 9;
    QTest::newRow("7 rows still take the minimum of 9 lines") << 7 << 9;
    QTest::newRow("10 rows take 12 lines (one blank line below the empty last line)") << 10 << 12;
    QTest::newRow("16 rows reach the maximum of 18 lines") << 16 << 18;
    QTest::newRow("40 rows are held at 18 lines and scroll") << 40 << 18;
}

void TestTableView::height_follows_row_count()
{
    QFETCH(int, rows);
    QFETCH(int, lines);

    QWidget window;
    // Without margins the layout adds nothing of its own, so the window's size hint can be
    // compared directly with the view's.
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new TableView(&window);
    layout->addWidget(view);
    QCOMPARE(view->requested_lines(), velmora::ui::DEFAULT_VIEW_LINES);
    // Taken before any row is written. Whatever the hint holds besides lines, such as the frame,
    // is in this value and in the later one, and drops out of their difference.
    const int initial_hint = view->sizeHint().height();
    // A line as the view lays it out (here every line is plain text in the view's font).
    const qreal line_height =
        view->document()->documentLayout()->blockBoundingRect(view->document()->firstBlock()).height();
    // The laid-out line may be taller than the font's height, which is why the line height is
    // measured from the layout and not taken from the font metrics.
    QVERIFY(line_height >= QFontMetrics(view->font()).height());
    QCOMPARE(window.sizeHint().height(), initial_hint);

    for (int i = 0; i < rows; ++i)
        view->add_row({QStringLiteral("row %1").arg(i), QStringLiteral("x")});
    view->adjust_table_height();

    QCOMPARE(view->requested_lines(), lines);
    // The difference is signed: a table that asks for fewer lines than the default has to make the
    // hint smaller.
    const qreal expected = (lines - velmora::ui::DEFAULT_VIEW_LINES) * line_height;
    // One pixel of tolerance, because the hint is a whole number while the line height may be a
    // fraction.
    QVERIFY2(qAbs(view->sizeHint().height() - initial_hint - expected) <= 1,
             qPrintable(QStringLiteral("%1 px for %2 lines of %3 px")
                            .arg(view->sizeHint().height() - initial_hint)
                            .arg(lines)
                            .arg(line_height)));
    // The enclosing layout follows the new request.
    QCOMPARE(window.sizeHint().height(), view->sizeHint().height());

    // A view given the height it asks for shows that many lines of text, not one more.
    window.resize(800, window.sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Rounded up so that a fractional line height does not cut the last line: 9 lines of 18.5 px
    // come to 166.5 and need 167.
    QCOMPARE(view->viewport()->height(), qCeil(lines * line_height));
    // The empty last line counts too: 16 rows make 17 lines and fit in 18, while 40 rows make 41
    // and must scroll.
    const bool all_lines_fit = rows + 1 <= lines;
    QCOMPARE(view->verticalScrollBar()->maximum() == 0, all_lines_fit);
}

// A row of n cells is written with n - 1 tabs, whatever the cells hold, and one newline. The
// cell_start and cell_end helpers rely on this when they count columns by tabs.
void TestTableView::add_row_writes_cells_tabs_and_newline_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("an empty middle cell leaves two tabs side by side")
        << QList<QStringList>{{"a", "", "c"}} << "a\t\tc\n";
    QTest::newRow("a single cell has no tab") << QList<QStringList>{{"лише"}} << QStringLiteral("лише\n");
    QTest::newRow("a null cell counts as empty") << QList<QStringList>{{"a", QString(), "c"}} << "a\t\tc\n";
    QTest::newRow("trailing empty cells still get their tabs")
        << QList<QStringList>{{"a", "", "", "", ""}} << "a\t\t\t\t\n";
    // Nothing is escaped, so afterwards this line has two tabs and reads as three cells to
    // anything that splits it at tabs.
    QTest::newRow("a tab inside a cell is written as it is") << QList<QStringList>{{"a\tb", "c"}} << "a\tb\tc\n";
    // One row becomes two lines here, "a" and "b\tc", so the document has three blocks with the
    // empty last one.
    QTest::newRow("a line break inside a cell splits the row") << QList<QStringList>{{"a\nb", "c"}} << "a\nb\tc\n";
    QTest::newRow("rows follow one another, one line each")
        << QList<QStringList>{{"a", "b"}, {"c", "d"}} << "a\tb\nc\td\n";
}

void TestTableView::add_row_writes_cells_tabs_and_newline()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, text);
    TableView view;
    for (const QStringList &row : rows)
        view.add_row(row);
    QCOMPARE(view.toPlainText(), text);
    // n lines ending in a newline, then the empty last line.
    QCOMPARE(view.document()->blockCount(), text.count(u'\n') + 1);
    QVERIFY(view.document()->lastBlock().text().isEmpty());
}

void TestTableView::header_style_covers_whole_line()
{
    TableView view;
    // The first cell is empty, so the line opens with a tab. The loop below therefore also checks
    // that tabs, and not just the words, are bold.
    view.add_row({"", "однина（単数）", "множина（複数）", "", ""}, {}, true);
    view.add_row({"називний", "кни́га", "кни́ги", "", ""});

    const QTextBlock header = view.document()->firstBlock();
    QVERIFY(header.text().startsWith(u'\t'));
    // length() counts the block's separator as well; the - 1 keeps the loop on the line's own
    // characters.
    for (int p = header.position(); p < header.position() + header.length() - 1; ++p)
        QVERIFY2(format_at(view, p).fontWeight() == QFont::Bold,
                 qPrintable(QStringLiteral("character %1 of the header is not bold").arg(p)));

    const QTextBlock data = header.next();
    // The row after a header must not inherit its bold face, even though it is written straight
    // after it at the end of the document.
    for (int p = data.position(); p < data.position() + data.length() - 1; ++p)
        QVERIFY2(format_at(view, p).fontWeight() != QFont::Bold,
                 qPrintable(QStringLiteral("data character %1 is bold").arg(p)));
}

void TestTableView::query_highlight_covers_exactly_the_cell()
{
    TableView view;
    // The second QueryMatch falls on an empty cell. It has no character to colour, so the tabs on
    // either side of it must stay plain and the only gold is in column 1.
    view.add_row({"родовий", "кни́ги", "книг", "", ""},
                 {CellStyle::Plain, CellStyle::QueryMatch, CellStyle::Plain, CellStyle::QueryMatch, CellStyle::Plain});
    // No styles are passed for this row, so all of it has to come out plain, right after a row
    // that has a highlight.
    view.add_row({"давальний", "кни́зі", "книгам"});

    const int hl_start = cell_start(view, 0, 1);
    const int hl_end = cell_end(view, 0, 1);
    // characterCount includes the final separator, so this is the last cursor position. The loop
    // stays below it because format_at steps one further.
    const int doc_end = view.document()->characterCount() - 1;
    for (int p = 0; p < doc_end; ++p) {
        const bool gold = format_at(view, p).background() == QBrush(QColor("gold"));
        // The test goes both ways: every character inside the range must be gold and every one
        // outside must not. "родовий" takes positions 0 to 6 and its tab 7, so the range starts at
        // 8, and neither that tab nor the one after the cell may be gold.
        QVERIFY2(gold == (p >= hl_start && p < hl_end),
                 qPrintable(QStringLiteral("position %1: highlighted %2").arg(p).arg(gold)));
    }
}

void TestTableView::clear_view_empties_the_view()
{
    TableView view;
    // Bold and gold are both used before clearing, so that a format left behind by clear_view
    // would show in the plain row written next.
    view.add_row({"a", "b"}, {CellStyle::QueryMatch, CellStyle::Plain}, true);
    view.clear_view();
    QCOMPARE(view.toPlainText(), QString());
    view.add_row({"c"});
    QCOMPARE(view.toPlainText(), QStringLiteral("c\n"));
    QVERIFY(format_at(view, 0).fontWeight() != QFont::Bold);
    QCOMPARE(format_at(view, 0).background().style(), Qt::NoBrush);
}

// Where each cell after the first should start: on its own stop ("stop"), or one space
// after the end of the cell before it ("after") when that cell reaches past the stop.
void TestTableView::tabs_place_cells_data()
{
    // `placement` has one entry per cell after the first, which has no stop and starts at x 0.
    // Entry 0 is for cell 1 and the first stop.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<int>>("stops");  // empty: the initial stops
    QTest::addColumn<QStringList>("placement");

    const QString long_cell = QString(12, u'Ш');  // about one and a half columns wide
    QTest::newRow("short cells sit on the initial stops")
        << QStringList{"а", "б", "в", "г", "ґ"} << QList<int>{} << QStringList{"stop", "stop", "stop", "stop"};
    QTest::newRow("empty cells keep the later cells on their stops")
        << QStringList{"", "", "в", "", "ґ"} << QList<int>{} << QStringList{"stop", "stop", "stop", "stop"};
    // The long cell starts at 180 and ends past 360, so its neighbour follows it directly. That
    // neighbour is short and ends before 540, which puts the next cell back on its stop.
    QTest::newRow("an over-long cell shifts only its right neighbour")
        << QStringList{"а", long_cell, "в", "г", "ґ"} << QList<int>{} << QStringList{"stop", "after", "stop", "stop"};
    QTest::newRow("an over-long first cell shifts only the second")
        << QStringList{long_cell, "б", "в", "г", "ґ"} << QList<int>{} << QStringList{"after", "stop", "stop", "stop"};
    QTest::newRow("moved stops are applied by set_tabs")
        << QStringList{"а", "б", "в", "г", "ґ"} << QList<int>{100, 250, 610, 900}
        << QStringList{"stop", "stop", "stop", "stop"};
    // The second cell starts at 120 and its text runs past 200, so the third cell can't use that
    // stop; the fourth is back on 540.
    QTest::newRow("a stop moved left of a cell's end turns its tab into a space")
        << QStringList{"а", "довга клітинка", "в", "г", "ґ"} << QList<int>{120, 200, 540, 720}
        << QStringList{"stop", "after", "stop", "stop"};
}

void TestTableView::tabs_place_cells()
{
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, stops);
    QFETCH(QStringList, placement);

    ShownView shown;
    TableView &view = shown.view;
    view.add_row(cells);
    view.add_row({"x"});  // a second line, so the first is not the document's last
    // The row is already in the document at this point, so the new stops must also take effect on
    // text laid out under the old ones.
    if (!stops.isEmpty()) {
        view.set_stops(stops);
        view.apply_stops();
    }
    // Read back from the view, so that cases with an empty list are checked against the initial
    // stops without naming them here.
    const QList<int> used = view.stops();
    const qreal space = QFontMetricsF(view.font()).horizontalAdvance(u' ');

    QCOMPARE(rect_at(view, cell_start(view, 0, 0)).x(), 0);
    for (int col = 1; col < cells.size(); ++col) {
        const int x = rect_at(view, cell_start(view, 0, col)).x();
        const QString where = placement[col - 1];
        const QString context = QStringLiteral("cell %1 at x=%2 (%3)").arg(col).arg(x).arg(where);
        if (where == u"stop") {
            QVERIFY2(qAbs(x - used[col - 1]) <= 1, qPrintable(context));
        } else {
            const int prev_end = rect_at(view, cell_end(view, 0, col - 1)).x();
            // Checks the case itself first: if the font were so narrow that the cell fitted, the
            // "after" rule would not be what is being measured.
            QVERIFY2(prev_end > used[col - 1], qPrintable(context + " but the cell fits"));
            // Both positions are whole pixels while the width of a space is a fraction, hence a
            // little more tolerance than for a cell on its stop.
            QVERIFY2(qAbs(x - (prev_end + space)) <= 1.5, qPrintable(context));
        }
    }
}

void TestTableView::header_line_is_measured_in_bold()
{
    ShownView shown;
    TableView &view = shown.view;
    QFont bold = view.font();
    bold.setBold(true);
    const QFontMetricsF regular_metrics(view.font());
    const QFontMetricsF bold_metrics(bold);
    // A first cell that ends before the first stop in the regular face but past it in bold.
    QString cell;
    // Adds letters until one more would reach the first stop at 180. The cell thus ends just short
    // of the stop in the regular face, whatever font the machine has.
    while (regular_metrics.horizontalAdvance(cell + u'ю') < 180)
        cell += u'ю';
    // The bold text must pass the stop by more than a pixel, or the header row and the plain row
    // below would be placed alike and the test would show nothing.
    QVERIFY2(bold_metrics.horizontalAdvance(cell) > 181, "bold face is not wider here");

    view.add_row({cell, "б", "в"}, {}, true);
    view.add_row({cell, "б", "в"}, {}, false);
    const int header_second = rect_at(view, cell_start(view, 0, 1)).x();
    const int header_first_end = rect_at(view, cell_end(view, 0, 0)).x();
    QVERIFY2(
        header_second > header_first_end,
        qPrintable(QStringLiteral("bold header cell overlaps: %1 <= %2").arg(header_second).arg(header_first_end)));
    // The gap is one space of the bold face, since the tab in a header line is bold like the text
    // around it.
    QVERIFY(qAbs(header_second - (header_first_end + bold_metrics.horizontalAdvance(u' '))) <= 1.5);
    QCOMPARE(rect_at(view, cell_start(view, 0, 2)).x(), 360);
    // The same text in the regular face ends before 180, so here the second cell is on its stop.
    // Only the face differs between the two lines.
    QCOMPARE(rect_at(view, cell_start(view, 1, 1)).x(), 180);
}

void TestTableView::an_edited_cell_realigns_its_line()
{
    ShownView shown;
    TableView &view = shown.view;
    view.add_row({"а", "б", "в"});
    // The view is read-only: keys typed in it change nothing.
    QTextCursor cursor(view.document());
    // The cursor stands between the first cell's text and its tab, so whatever goes in there
    // widens that cell and pushes against the next one.
    cursor.setPosition(cell_end(view, 0, 0));
    view.setTextCursor(cursor);
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("WWWWWWWWWWWW"));
    QCOMPARE(view.document()->firstBlock().text(), QStringLiteral("а\tб\tв"));
    // An edit through the document (an input method, an accessibility tool) still realigns.
    cursor.insertText(QStringLiteral("WWWWWWWWWWWW"));

    const qreal space = QFontMetricsF(view.font()).horizontalAdvance(u' ');
    // This can be read before the line is realigned: the first cell starts at x 0 with no tab
    // before it, so moving the tabs does not change where it ends.
    const int first_end = rect_at(view, cell_end(view, 0, 0)).x();
    QVERIFY(first_end > 180);
    // Retried while events run, so the realignment may come after the edit and need not happen
    // within insertText.
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(rect_at(view, cell_start(view, 0, 1)).x() - (first_end + space)) <= 1.5,
                              "the cell after the edited one is not one space after it", velmora::testing::PATIENCE_MS);
    QCOMPARE(rect_at(view, cell_start(view, 0, 2)).x(), 360);
}

// Read-only, the view draws no text caret where a typed letter would go, though the keyboard
// still moves and extends the selection.
void TestTableView::a_focused_view_shows_no_caret()
{
    ShownView shown;
    TableView &view = shown.view;
    view.add_row({"а", "б"});
    view.activateWindow();
    // The view must really be active and focused. An unfocused view draws no caret in any case,
    // and the pixel check would then prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    // The caret at the start of the empty last line, where nothing else is drawn.
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    const QRect caret = view.cursorRect();
    const QImage image = view.viewport()->grab().toImage();
    // The background is sampled 40 px to the right on the same empty line, where neither text nor
    // a caret can be.
    const QColor base = image.pixelColor(caret.x() + 40, caret.center().y());
    // Covers the caret's column with a margin of one or two pixels. At the left edge caret.x() - 1
    // would be -1, outside the image, so the start is held at 0.
    for (int x = std::max(0, caret.x() - 1); x <= caret.x() + 2; ++x)
        for (int y = caret.top(); y <= caret.bottom(); ++y)
            QVERIFY2(image.pixelColor(x, y) == base,
                     qPrintable(QStringLiteral("a caret pixel at %1, %2").arg(x).arg(y)));
    // The keyboard still selects.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QVERIFY(view.textCursor().hasSelection());
}

namespace {
// Where in or around a cell to click. The two TabStretch places need a cell to the right, because
// the blank stretch is measured up to that cell's start. BelowTable picks its point from the
// viewport's height and not from the cell.
enum class ClickAt { CellStart, CellMiddle, TabStretchNearText, TabStretchNearStop, BelowTable };
}
// Lets addColumn and QFETCH carry the enum inside a QVariant. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ClickAt)

void TestTableView::double_click_copies_cell_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("col");
    QTest::addColumn<ClickAt>("at");
    QTest::addColumn<QString>("copied");  // empty: nothing is copied

    const QString forty = QStringLiteral("абвгдежзийклмнопрстуфхцчшщьюяєіїґ1234567");
    QTest::newRow("first character of a row copies the first cell")
        << 0 << 0 << ClickAt::CellStart << "Родовий（生格）";
    QTest::newRow("middle of a cell copies that cell") << 0 << 1 << ClickAt::CellMiddle << "однина（単数）";
    QTest::newRow("blank stretch just after a cell copies that cell")
        << 0 << 1 << ClickAt::TabStretchNearText << "однина（単数）";
    // The start of the next cell is the boundary: 3 px to the left of it still belongs to column
    // 1, while the next case clicks 2 px to the right of it and hits the empty column 2.
    QTest::newRow("blank stretch just before the next stop still copies the cell on its left")
        << 0 << 1 << ClickAt::TabStretchNearStop << "однина（単数）";
    QTest::newRow("empty cell copies nothing") << 0 << 2 << ClickAt::CellStart << "";
    QTest::newRow("cell padded with spaces is copied trimmed") << 1 << 1 << ClickAt::CellMiddle << "кни́ги";
    QTest::newRow("a 40-character cell is copied whole") << 1 << 2 << ClickAt::CellMiddle << forty;
    // The three emoji take two UTF-16 units each, so the tab is at index 7 and the cell starts at
    // 8. Counted as characters, the tab would be at 4, and mixing the two counts would pick the
    // wrong text.
    QTest::newRow("a cell after an astral-plane character is found by code points")
        << 2 << 1 << ClickAt::CellMiddle << "після";
    QTest::newRow("the empty line below the table copies nothing") << 3 << 0 << ClickAt::BelowTable << "";
}

void TestTableView::double_click_copies_cell()
{
    QFETCH(int, line);
    QFETCH(int, col);
    QFETCH(ClickAt, at);
    QFETCH(QString, copied);

    ShownView shown;
    TableView &view = shown.view;
    view.add_row({"Родовий（生格）", "однина（単数）", "", "кінець"});
    view.add_row({"x", "  кни́ги  ", QStringLiteral("абвгдежзийклмнопрстуфхцчшщьюяєіїґ1234567")});
    view.add_row({QStringLiteral("😀🙂😀x"), "після", "z"});

    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text in the clipboard tells "nothing was copied" apart from "an empty string was
    // copied".
    clipboard->setText(QStringLiteral("before"));
    QSignalSpy spy(&view, &TableView::cell_copied);

    QPoint point;
    const int start = cell_start(view, line, col);
    const QRect first = rect_at(view, start);
    switch (at) {
    case ClickAt::CellStart:
        point = QPoint(first.x() + 2, first.center().y());
        break;
    case ClickAt::CellMiddle: {
        const QRect end = rect_at(view, cell_end(view, line, col));
        point = QPoint((first.x() + end.x()) / 2, first.center().y());
        break;
    }
    case ClickAt::TabStretchNearText:
    case ClickAt::TabStretchNearStop: {
        const int end_x = rect_at(view, cell_end(view, line, col)).x();
        const int next_x = rect_at(view, cell_start(view, line, col + 1)).x();
        // The click points lie 3 px from either end of the stretch; more than 20 px between the
        // ends keeps the two cases clearly apart.
        QVERIFY(next_x - end_x > 20);
        point = QPoint(at == ClickAt::TabStretchNearText ? end_x + 3 : next_x - 3, first.center().y());
        break;
    }
    case ClickAt::BelowTable:
        point = QPoint(100, view.viewport()->height() - 5);
        // The last cursor position is on the empty last line, so the point is below even that line
        // and on no text line at all.
        QVERIFY(point.y() > rect_at(view, view.document()->characterCount() - 1).bottom());
        break;
    }
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, point);

    // With nothing to copy, both effects must be absent: the clipboard keeps its text and no
    // signal is sent that would put a message in the status line.
    if (copied.isEmpty()) {
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(clipboard->text(), copied);
        QCOMPARE(texts_of(spy), QStringList{copied});
    }
}

// Two copies whose times overlap: the first copy's timer ends the second message too, and each
// copy has its timer, never restarted. The overlap is made, not waited for: the second copy
// comes straight after the first, with no wait between them, so it is there before the
// first copy's timer is due, whatever the load.
void TestTableView::status_is_cleared_by_first_copy_timer()
{
    ShownView shown;
    TableView &view = shown.view;
    view.add_row({"перша", "друга"});
    QElapsedTimer clock;
    QStringList said;  // the view's signals in order, each with when it came
    QList<qint64> at;
    // Both handlers write to the same two lists, so `said` gives the order across the two signals
    // and at[i] is the time of said[i].
    connect(&view, &TableView::cell_copied, &view, [&](const QString &text) {
        said << QStringLiteral("copied ") + text;
        at << clock.elapsed();
    });
    connect(&view, &TableView::copy_status_expired, &view, [&] {
        said << QStringLiteral("expired");
        at << clock.elapsed();
    });
    // The rectangle is a caret's, centred on the cell's left edge; 3 px to the right puts the
    // click on the first letter.
    const QPoint first = rect_at(view, cell_start(view, 0, 0)).center() + QPoint(3, 0);
    const QPoint second = rect_at(view, cell_start(view, 0, 1)).center() + QPoint(3, 0);

    clock.start();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second);
    // Checked before events are waited for: both copies are in and neither has expired yet, so the
    // two times do overlap.
    QCOMPARE(said, (QStringList{"copied перша", "copied друга"}));

    // A timer restarted by the second copy, or one the second copy left alone, expires once.
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), 4, velmora::testing::PATIENCE_MS);
    QCOMPARE(said, (QStringList{"copied перша", "copied друга", "expired", "expired"}));
    // Only lower bounds: a loaded machine may be late, never early.
    QVERIFY2(at[2] >= at[0] + 1200,
             qPrintable(QStringLiteral("expired after %1 ms, copied at %2 ms").arg(at[2]).arg(at[0])));
    // Each expiry is held against its own copy. With copies at 5 ms and 12 ms, the first may not
    // come before 1205 and the second not before 1212.
    QVERIFY2(at[3] >= at[1] + 1200,
             qPrintable(QStringLiteral("expired after %1 ms, copied at %2 ms").arg(at[3]).arg(at[1])));
}

void TestTableView::written_table_lines_up_every_column_data()
{
    QTest::addColumn<QList<QStringList>>("rows");  // the first row is a header row
    QTest::addColumn<QList<int>>("stops");         // before the table; empty: the initial stops

    const QList<QStringList> case_table{
        {"відмінок（格）", "однина（単数）", "множина（複数）", "", ""},
        {"називний（主格）", "кни́га", "кни́ги", "", ""},
        {"давальний（与格）", "кни́зі", "кни́гам", "", ""},
        {"місцевий（前置格）", "на/у кни́зі", "на/у кни́гах", "", ""},
        {"кличний（呼格）", "кни́го*", "кни́ги*", "", ""},
    };
    QTest::newRow("labels wider than the first column move every stop") << case_table << QList<int>{};
    // Only the third column is too wide for its room, so the third stop has to move, and the
    // fourth must still leave room after it.
    QTest::newRow("a wide middle column moves the stops after it")
        << QList<QStringList>{{"a", "b", "c", "d", "e"},
                              {"а", "б", "дуже довга клітинка посередині таблиці", "г", "ґ"},
                              {"а", "б", "в", "г", "ґ"}}
        << QList<int>{};
    QTest::newRow("every column too wide")
        << QList<QStringList>{{"відмінок відмінок", "однина однина однина", "множина множина множина", "x", "y"},
                              {"давальний давальний", "книзі книзі книзі", "книгам книгам книгам", "z", ""}}
        << QList<int>{};
    QTest::newRow("stops dragged wide apart stay where they are") << case_table << QList<int>{400, 700, 1000, 1300};
    QTest::newRow("stops dragged close together are moved apart") << case_table << QList<int>{60, 120, 180, 240};
}

void TestTableView::written_table_lines_up_every_column()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, stops);

    ShownView shown;
    TableView &view = shown.view;
    // Stops the user dragged (every later table starts from them).
    for (int i = 0; i < stops.size(); ++i)
        view.move_stop(i, stops[i]);
    // Read back after the moves, so that the comparison starts from the stops in force, and also
    // works when the list is empty.
    const QList<int> before = view.stops();
    for (qsizetype r = 0; r < rows.size(); ++r)
        view.add_row(rows[r], {}, r == 0);
    // Attached after the rows are written, so that only what table_written sends is counted.
    QSignalSpy fitted(&view, &TableView::stops_fitted);
    // Comes after the last row, because a stop can be fitted only once the widest cell of its
    // column is known.
    view.table_written();
    const QList<int> after = view.stops();
    // The signal reports a change: once if any stop moved, however many did, and not at all if the
    // table already fitted.
    QCOMPARE(fitted.count(), after == before ? 0 : 1);

    for (int i = 0; i < after.size(); ++i)
        QVERIFY2(after[i] >= before[i], qPrintable(QStringLiteral("stop %1 moved left").arg(i)));
    // Every row's cell in a column starts at the same x, the column's stop, at least 20 px
    // right of the end of every cell of the column before it.
    for (int col = 1; col < 5; ++col) {
        // Every row in the data has all five cells, some of them empty, which cell_start needs to
        // find each column.
        for (qsizetype line = 0; line < rows.size(); ++line) {
            const int x = rect_at(view, cell_start(view, int(line), col)).x();
            const int previous_end = rect_at(view, cell_end(view, int(line), col - 1)).x();
            const QString where = QStringLiteral("column %1 of line %2").arg(col).arg(line);
            QVERIFY2(
                qAbs(x - after[col - 1]) <= 1,
                qPrintable(where + QStringLiteral(" starts at %1, not at its stop %2").arg(x).arg(after[col - 1])));
            // 19 and not 20, as both ends are rounded to whole pixels.
            QVERIFY2(x - previous_end >= 19,
                     qPrintable(where + QStringLiteral(" is only %1 px after its neighbour").arg(x - previous_end)));
        }
    }
}

void TestTableView::first_highlight_is_scrolled_into_view_data()
{
    // `line` goes no higher than 38, so that among the 40 rows there is always a next one to hold
    // the second highlight.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("scrolled_to_the_end");  // the view starts scrolled right down and right

    QTest::newRow("a cell below the fold is scrolled up into view") << 34 << 1 << false;
    QTest::newRow("a cell right of the visible part is scrolled left into view") << 1 << 4 << false;
    QTest::newRow("a cell below and right is scrolled into view both ways") << 38 << 3 << false;
    QTest::newRow("a cell above and left is scrolled down into view both ways") << 0 << 0 << true;
    QTest::newRow("a cell in the middle is scrolled to from the far end") << 20 << 2 << true;
}

void TestTableView::first_highlight_is_scrolled_into_view()
{
    QFETCH(int, line);
    QFETCH(int, col);
    QFETCH(bool, scrolled_to_the_end);

    TableView view;
    // Much too small for 40 rows and five columns, so that the view has to scroll in both
    // directions.
    view.resize(360, 220);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int r = 0; r < 40; ++r) {
        QStringList cells;
        QList<CellStyle> styles;
        for (int c = 0; c < 5; ++c) {
            cells << QStringLiteral("ряд %1 клітинка %2").arg(r).arg(c);
            // The wanted cell, and a later one that must not win over it.
            const bool highlighted = (r == line && c == col) || (r == line + 1 && c == 0);
            styles << (highlighted ? CellStyle::QueryMatch : CellStyle::Plain);
        }
        view.add_row(cells, styles);
    }
    // Lets pending layout work run, so that the scroll bars have their ranges before they are sent
    // to their maximum.
    QCoreApplication::processEvents();
    if (scrolled_to_the_end) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        // If either bar had not moved, the case would not start from the far end as its name says.
        QVERIFY(view.verticalScrollBar()->value() > 0 && view.horizontalScrollBar()->value() > 0);
    }
    view.table_written();

    // Joining the carets at the cell's two ends gives the area of its text. It is worked out after
    // table_written, since scrolling changes viewport coordinates.
    const QRect wanted = rect_at(view, cell_start(view, line, col)).united(rect_at(view, cell_end(view, line, col)));
    // The result may be empty, so it is tested before it is dereferenced below.
    QVERIFY(view.first_highlight_rect());
    QCOMPARE(*view.first_highlight_rect(), wanted);
    QVERIFY2(view.viewport()->rect().contains(wanted),
             qPrintable(QStringLiteral("cell at %1,%2 %3x%4 outside the viewport %5x%6")
                            .arg(wanted.x())
                            .arg(wanted.y())
                            .arg(wanted.width())
                            .arg(wanted.height())
                            .arg(view.viewport()->width())
                            .arg(view.viewport()->height())));
    // After the window has had its say (what table_written left queued has run, round after
    // round, until a round scrolls no more), the cell is still in view.
    QPoint scrolled;
    // At least one round of events runs, and the loop ends after a round that leaves both bars
    // where they were.
    do {
        scrolled = QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
        QCoreApplication::processEvents();
    } while (scrolled != QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()));
    // The rectangle is asked for again, because those rounds may have scrolled the view and made
    // `wanted` out of date.
    QVERIFY(view.viewport()->rect().contains(*view.first_highlight_rect()));
}

QTEST_MAIN(TestTableView)
#include "tst_table_view.moc"
