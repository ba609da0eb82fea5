// The ruler's geometry: grabbing a handle, limiting a dragged stop and moving the stops after
// it, the scroll extent, and
// the mapping from the ruler widget to tab positions once the table is scrolled.

#include "table/ruler_geometry.h"

#include <QTest>

using velmora::table::drag_motion;
using velmora::table::dragged_stop_position;
using velmora::table::grab_handle;
using velmora::table::press_on_ruler;
using velmora::table::ruler_x_at;
using velmora::table::RulerDrag;
using velmora::table::scroll_extent;
using velmora::table::widget_x_of;

namespace {
// The expected numbers in most tables below are worked out from these stops. They lie 180 px
// apart, so no press on this list is within reach of two handles; the rows about competing stops
// bring their own closer lists.
const QList<int> initial_tabs{180, 360, 540, 720};
// Stands for an empty optional in the data tables. It cannot be mistaken for a grabbed stop,
// because stop indices start at 0.
constexpr int NONE = -1;
}  // namespace

// Qt Test pairs the slots by name: for each row that x_data() adds, x() runs once and reads the
// row with QFETCH. Renaming one slot of a pair without the other cuts the test off from its rows.
class TestRulerGeometry : public QObject {
    Q_OBJECT
private slots:
    void press_grabs_handle_data();
    void press_grabs_handle();
    void drag_leaves_stop_data();
    void drag_leaves_stop();
    void press_then_motion_data();
    void press_then_motion();
    void later_stops_move_along_data();
    void later_stops_move_along();
    void scroll_extent_data();
    void scroll_extent();
    void press_on_a_scrolled_ruler_data();
    void press_on_a_scrolled_ruler();
};

void TestRulerGeometry::press_grabs_handle_data()
{
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("grabbed");

    QTest::newRow("press on the stop grabs it") << initial_tabs << 360 << 1;
    // The reach includes its end: 186 - 180 = 6 still grabs, while 187 - 180 = 7 in a later row
    // does not. The same holds on the left with 174 and 173.
    QTest::newRow("press 6 px right of stop 0 at 180 grabs it") << initial_tabs << 186 << 0;
    QTest::newRow("press 6 px left of stop 0 at 180 grabs it") << initial_tabs << 174 << 0;
    QTest::newRow("press 7 px right of stop 0 grabs nothing") << initial_tabs << 187 << NONE;
    QTest::newRow("press 7 px left of stop 0 grabs nothing") << initial_tabs << 173 << NONE;
    QTest::newRow("press midway between stops grabs nothing") << initial_tabs << 270 << NONE;
    QTest::newRow("press at the left edge grabs nothing") << initial_tabs << 0 << NONE;
    QTest::newRow("press 6 px left of the last stop grabs it") << initial_tabs << 714 << 3;
    QTest::newRow("press far right of the last stop grabs nothing") << initial_tabs << 1500 << NONE;
    // At 105 the distances are 5 to the stop at 100 and 3 to the stop at 108, so index 1 wins.
    // Taking the first stop within reach would wrongly give 0.
    QTest::newRow("nearer of two stops within reach wins over the earlier one") << QList<int>{100, 108} << 105 << 1;
    QTest::newRow("nearer of two stops within reach wins over the later one") << QList<int>{100, 108} << 103 << 0;
    // At 104 both stops are 4 px away. A later stop must be strictly nearer to replace an earlier
    // one, so index 0 stays.
    QTest::newRow("two stops equally near: the first wins") << QList<int>{100, 108} << 104 << 0;
    // Here 106 is 6 px from both 100 and 112, so the tie rule and the inclusive limit are checked
    // together.
    QTest::newRow("two stops equally near at the grab limit: the first wins") << QList<int>{100, 112} << 106 << 0;
    QTest::newRow("negative x grabs nothing") << initial_tabs << -5 << NONE;
    QTest::newRow("no stops: nothing to grab") << QList<int>{} << 180 << NONE;
}

void TestRulerGeometry::press_grabs_handle()
{
    QFETCH(QList<int>, tabs);
    QFETCH(int, cx);
    QFETCH(int, grabbed);
    // value_or turns "nothing grabbed" into NONE, so one int column can hold both kinds of result.
    QCOMPARE(grab_handle(tabs, cx).value_or(NONE), grabbed);
}

void TestRulerGeometry::drag_leaves_stop_data()
{
    QTest::addColumn<QList<int>>("stops_at_press");
    QTest::addColumn<int>("idx");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("room");  // what each column of the shown table needs

    // The left limit is 60 px past the previous stop, or past 0 for the first stop. Landing
    // exactly on it is allowed.
    QTest::newRow("stop 0 dragged to exactly 60 stays there") << initial_tabs << 0 << 60 << 60 << QList<int>{};
    QTest::newRow("stop 0 dragged to 10 stops at 60") << initial_tabs << 0 << 10 << 60 << QList<int>{};
    QTest::newRow("stop 0 dragged left of the ruler (negative x) stops at 60")
        << initial_tabs << 0 << -40 << 60 << QList<int>{};
    QTest::newRow("stop 0 dragged past stop 1 goes where the pointer is: the next stop moves along")
        << initial_tabs << 0 << 350 << 350 << QList<int>{};
    // The limit comes from the stop before: 180 + 60 = 240, so a pointer at 200 is held at 240.
    QTest::newRow("stop 1 between 180 and 540 dragged to 200 stops at 240")
        << initial_tabs << 1 << 200 << 240 << QList<int>{};
    QTest::newRow("stop 1 dragged freely goes where the pointer is") << initial_tabs << 1 << 417 << 417 << QList<int>{};
    QTest::newRow("stop 1 dragged to 500 goes to 500, not 60 before its neighbour at 540")
        << initial_tabs << 1 << 500 << 500 << QList<int>{};
    QTest::newRow("stop 1 dragged far past the next stop has no right limit")
        << initial_tabs << 1 << 900 << 900 << QList<int>{};
    QTest::newRow("last stop dragged far right has no limit") << initial_tabs << 3 << 100000 << 100000 << QList<int>{};
    // Stop 2 is at 540, so the last stop cannot go below 540 + 60 = 600.
    QTest::newRow("last stop dragged left stops 60 after stop 2") << initial_tabs << 3 << 550 << 600 << QList<int>{};
    QTest::newRow("a single stop is bounded only by the left edge") << QList<int>{300} << 0 << 5 << 60 << QList<int>{};
    // With a table shown, a drag never squeezes a column below its widest cell and gap, so
    // the cells after it stay on their stops.
    const QList<int> noun_room{236, 110, 110, 40, 40};
    // Column 0 needs 236 px, which is more than the 60 px minimum, so the limit becomes 0 + 236.
    QTest::newRow("stop 0 dragged over the labels stops where they end") << initial_tabs << 0 << 10 << 236 << noun_room;
    // Column 1 starts at stop 0 and needs 110 px, so the limit is 256 + 110 = 366 and a pointer at
    // 300 is held there.
    QTest::newRow("stop 1 dragged over its forms stops where they end")
        << QList<int>{256, 436, 616, 796} << 1 << 300 << 366 << noun_room;
    QTest::newRow("stop 0 of a fitted table dragged right widens the labels' column")
        << QList<int>{256, 436, 616, 796} << 0 << 400 << 400 << noun_room;
    // Column 3 needs just 40 px, but the larger of the need and 60 counts: 540 + 60 = 600.
    QTest::newRow("a column narrower than 60 px keeps 60") << initial_tabs << 3 << 550 << 600 << noun_room;
    // The room list has five entries for four stops, since one more column follows the last stop.
    // That fifth entry puts no limit on the last stop.
    QTest::newRow("the last stop has no right limit with a table either")
        << initial_tabs << 3 << 5000 << 5000 << noun_room;
}

void TestRulerGeometry::drag_leaves_stop()
{
    QFETCH(QList<int>, stops_at_press);
    QFETCH(int, idx);
    QFETCH(int, cx);
    QFETCH(int, expected);
    QFETCH(QList<int>, room);
    QCOMPARE(dragged_stop_position(stops_at_press, idx, cx, room), expected);
    // Rows without room also go through the call that omits the argument, which has to give the
    // same answer as an empty list.
    if (room.isEmpty())
        QCOMPARE(dragged_stop_position(stops_at_press, idx, cx), expected);
}

void TestRulerGeometry::press_then_motion_data()
{
    QTest::addColumn<int>("press_x");
    QTest::addColumn<QList<int>>("tabs_at_motion");  // the stops when the motion arrives
    QTest::addColumn<int>("motion_x");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> t = initial_tabs;
    // The stop jumps to the pointer itself; the 6 px between the press and the handle is not kept,
    // or the result would be 244. The shift of 250 - 180 = 70 is then added to the later stops:
    // 360 becomes 430, 540 becomes 610 and 720 becomes 790.
    QTest::newRow("stop 0 grabbed at 186 follows the pointer to 250, the stops after it too")
        << 186 << t << 250 << QList<int>{250, 430, 610, 790};
    QTest::newRow("stop 0 dragged to 10 stops at 60, the others keep their spacing")
        << 180 << t << 10 << QList<int>{60, 240, 420, 600};
    QTest::newRow("stop 0 dragged to a negative x stops at 60") << 180 << t << -40 << QList<int>{60, 240, 420, 600};
    QTest::newRow("stop 1 dragged to 500 moves 140 px, and so do stops 2 and 3")
        << 360 << t << 500 << QList<int>{180, 500, 680, 860};
    // The limit applies before the shift is worked out: 200 is held at 240, so the later stops
    // move by 240 - 360 = -120, not by the pointer's -160.
    QTest::newRow("stop 1 dragged left to 200 stops 60 after stop 0; the later ones follow")
        << 360 << t << 200 << QList<int>{180, 240, 420, 600};
    QTest::newRow("last stop dragged to 1500 goes to 1500") << 719 << t << 1500 << QList<int>{180, 360, 540, 1500};
    QTest::newRow("press at 187 grabs nothing and motion moves nothing") << 187 << t << 250 << t;
    QTest::newRow("press outside every handle then motion moves nothing") << 270 << t << 200 << t;
    QTest::newRow("every step starts from the stops at the press, not from stops moved since")
        << 360 << QList<int>{180, 420, 600, 780} << 470 << QList<int>{180, 470, 650, 830};
    // Stop 0 stands at 100 when the motion arrives, which would allow 160. The limit still comes
    // from its place at the press, 180 + 60 = 240, and the result shows stop 0 back at 180.
    QTest::newRow("a stop moved since the press does not widen the limit either")
        << 360 << QList<int>{100, 360, 540, 720} << 150 << QList<int>{180, 240, 420, 600};
}

void TestRulerGeometry::press_then_motion()
{
    QFETCH(int, press_x);
    QFETCH(QList<int>, tabs_at_motion);
    QFETCH(int, motion_x);
    QFETCH(QList<int>, expected);

    // The press is made on initial_tabs in every row. tabs_at_motion comes in later and may
    // differ, which lets a row tell the two lists apart.
    const RulerDrag drag = press_on_ruler(initial_tabs, press_x);
    // The drag state is set in full or not at all.
    QCOMPARE(drag.stops_at_press.has_value(), drag.dragging_idx.has_value());
    // Rows that grab nothing leave this optional empty, so it must be tested before it is
    // dereferenced.
    if (drag.stops_at_press)
        QCOMPARE(*drag.stops_at_press, initial_tabs);
    // With an empty drag the result is the list passed in, as the rows pressing at 187 and 270
    // expect.
    QCOMPARE(drag_motion(drag, tabs_at_motion, motion_x), expected);
}

void TestRulerGeometry::later_stops_move_along_data()
{
    QTest::addColumn<QList<int>>("stops");
    QTest::addColumn<int>("idx");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("moved");

    QTest::newRow("the first stop moved right carries every stop with it")
        << initial_tabs << 0 << 288 << QList<int>{288, 468, 648, 828};
    // The shift is 500 - 616 = -116, so the last stop goes from 796 to 680 while stops 0 and 1
    // keep their places.
    QTest::newRow("a middle stop moved left carries only the stops after it")
        << QList<int>{256, 436, 616, 796} << 2 << 500 << QList<int>{256, 436, 500, 680};
    QTest::newRow("the last stop moves alone") << initial_tabs << 3 << 1500 << QList<int>{180, 360, 540, 1500};
    // The last two stops are 10 px apart before and after the move (420 and 430). The 60 px
    // minimum is not forced on stops that are carried along.
    QTest::newRow("unequal widths to the right are kept")
        << QList<int>{100, 150, 400, 410} << 1 << 170 << QList<int>{100, 170, 420, 430};
    QTest::newRow("a stop put where it is changes nothing") << initial_tabs << 1 << 360 << initial_tabs;
    // Index 4 is one past the last of four stops. This and the negative index return the list
    // unchanged instead of reading outside it.
    QTest::newRow("an index past the stops changes nothing") << initial_tabs << 4 << 900 << initial_tabs;
    QTest::newRow("a negative index changes nothing") << initial_tabs << -1 << 900 << initial_tabs;
}

void TestRulerGeometry::later_stops_move_along()
{
    QFETCH(QList<int>, stops);
    QFETCH(int, idx);
    QFETCH(int, position);
    QFETCH(QList<int>, moved);
    QCOMPARE(velmora::table::moved_stops(stops, idx, position), moved);
}

void TestRulerGeometry::scroll_extent_data()
{
    QTest::addColumn<int>("content_width");
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<int>("extent");

    // The extent is the larger of the content width and the last stop plus 200: max(400, 720 +
    // 200) = 920.
    QTest::newRow("narrow table reaches 200 px past the last stop") << 400 << initial_tabs << 920;
    QTest::newRow("wide table reaches its own right end") << 1300 << initial_tabs << 1300;
    QTest::newRow("last stop dragged to 1500 reaches 1700") << 1000 << QList<int>{180, 360, 540, 1500} << 1700;
    QTest::newRow("table exactly 200 px past the last stop") << 920 << initial_tabs << 920;
    QTest::newRow("empty view still reaches past the last stop") << 0 << initial_tabs << 920;
    // With an empty list there is no last stop to add 200 to, so the content width is returned
    // alone.
    QTest::newRow("no stops: the table's width") << 333 << QList<int>{} << 333;
}

void TestRulerGeometry::scroll_extent()
{
    QFETCH(int, content_width);
    QFETCH(QList<int>, tabs);
    QFETCH(int, extent);
    // The full name is needed: inside this class a plain scroll_extent would find the test slot,
    // not the function under test.
    QCOMPARE(velmora::table::scroll_extent(content_width, tabs), extent);
}

void TestRulerGeometry::press_on_a_scrolled_ruler_data()
{
    QTest::addColumn<int>("widget_x");
    QTest::addColumn<int>("scroll_offset");
    QTest::addColumn<int>("text_origin");
    QTest::addColumn<int>("grabbed");

    // The tab position is widget x plus scroll offset minus text origin. A later row combines
    // them: 85 + 100 - 5 = 180, which is stop 0.
    QTest::newRow("unscrolled: the handle sits at its stop") << 180 << 0 << 0 << 0;
    QTest::newRow("scrolled by 100: stop 1 at 360 is under widget x 260") << 260 << 100 << 0 << 1;
    // This maps to 360 + 100 = 460, far from both 360 and 540. Forgetting the scroll offset would
    // grab stop 1.
    QTest::newRow("scrolled by 100: widget x 360 is not over any stop") << 360 << 100 << 0 << NONE;
    QTest::newRow("scrolled by 600: the last stop is under widget x 120") << 120 << 600 << 0 << 3;
    QTest::newRow("text area 5 px right of the ruler's edge shifts every handle") << 185 << 0 << 5 << 0;
    QTest::newRow("text origin and scrolling combine") << 85 << 100 << 5 << 0;
    QTest::newRow("without the text origin the handle is missed by 7 px") << 173 << 0 << 0 << NONE;
}

void TestRulerGeometry::press_on_a_scrolled_ruler()
{
    QFETCH(int, widget_x);
    QFETCH(int, scroll_offset);
    QFETCH(int, text_origin);
    QFETCH(int, grabbed);
    const int cx = ruler_x_at(widget_x, scroll_offset, text_origin);
    QCOMPARE(grab_handle(initial_tabs, cx).value_or(NONE), grabbed);
    // The handle is drawn where it is grabbed.
    QCOMPARE(widget_x_of(cx, scroll_offset, text_origin), widget_x);
}

// No application object is created, which is enough because the functions under test take plain
// numbers and lists. The .moc include below is needed since the Q_OBJECT class is defined in this
// .cpp.
QTEST_APPLESS_MAIN(TestRulerGeometry)
#include "tst_ruler_geometry.moc"
