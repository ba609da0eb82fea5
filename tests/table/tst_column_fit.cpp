// Where the tab stops go so that every column lines up.

#include "table/column_fit.h"

#include <QTest>

using velmora::table::stops_fitting_columns;
using velmora::table::stops_for_table;
// The width the user dragged each column to; -1: not dragged.
using Dragged = QList<int>;

namespace {
// Four stops 180 px apart bound five columns: the first starts at 0, and the fifth starts at 720
// with no stop after it.
const QList<int> initial_tabs{180, 360, 540, 720};
}  // namespace

// Each _data slot fills the table for the slot of the same name, which runs once per row. QFETCH
// looks a column up by name and needs exactly the type given to addColumn.
class TestColumnFit : public QObject {
    Q_OBJECT
private slots:
    void stops_fit_the_widest_cells_data();
    void stops_fit_the_widest_cells();
    void each_table_starts_from_the_default_stops_data();
    void each_table_starts_from_the_default_stops();
};

void TestColumnFit::stops_fit_the_widest_cells_data()
{
    QTest::addColumn<QList<int>>("stops");
    QTest::addColumn<QList<double>>("widest");
    QTest::addColumn<QList<int>>("fitted");

    QTest::newRow("narrow columns leave the stops alone")
        << initial_tabs << QList<double>{100, 100, 100, 100, 300} << initial_tabs;
    // The boundary of the 20 px gap: 160 + 20 = 180 is just the first stop, so nothing moves,
    // while 161 in the next row gives 181.
    QTest::newRow("a cell that ends exactly 20 px before its stop moves nothing")
        << initial_tabs << QList<double>{160, 0, 0, 0, 0} << initial_tabs;
    QTest::newRow("a cell 1 px wider moves its stop and the ones after by 1 px")
        << initial_tabs << QList<double>{161, 0, 0, 0, 0} << QList<int>{181, 361, 541, 721};
    QTest::newRow("a fractional width rounds up to a whole pixel")
        << initial_tabs << QList<double>{160.25, 0, 0, 0, 0} << QList<int>{181, 361, 541, 721};
    // 236 + 20 = 256 is 76 px past the first stop, and the same 76 px is added to the other three.
    QTest::newRow("a wide label column moves every stop and keeps their spacing")
        << initial_tabs << QList<double>{236, 90, 90, 90, 90} << QList<int>{256, 436, 616, 796};
    // The third column starts at 360 and needs 360 + 250 + 20 = 630. Its stop moves from 540 by 90
    // px, and so does the last one, from 720 to 810.
    QTest::newRow("a wide middle column moves only the stops after it")
        << initial_tabs << QList<double>{100, 100, 250, 100, 100} << QList<int>{180, 360, 630, 810};
    // The first column shifts all stops by 40, to 220, 400, 580 and 760. The third then starts at
    // 400 and needs 400 + 300 + 20 = 720, another 140 px.
    QTest::newRow("two wide columns add up")
        << initial_tabs << QList<double>{200, 100, 300, 0, 0} << QList<int>{220, 400, 720, 900};
    // Measured from the old stop at 180, the second column would need 370 and look as if it
    // fitted. From the moved stop it needs 220 + 170 + 20 = 410, which is 10 px more than the
    // shifted 400.
    QTest::newRow("a column measured after an earlier move starts at the moved stop")
        << initial_tabs << QList<double>{200, 170, 0, 0, 0} << QList<int>{220, 410, 590, 770};
    QTest::newRow("the last column moves nothing") << initial_tabs << QList<double>{0, 0, 0, 0, 2000} << initial_tabs;
    QTest::newRow("stops dragged wide apart are never moved left")
        << QList<int>{400, 900, 1000, 1100} << QList<double>{50, 50, 50, 50, 50} << QList<int>{400, 900, 1000, 1100};
    // Only the first column is too tight: 100 + 20 = 120 shifts all stops by 60. The others need
    // 50 px and already have 60.
    QTest::newRow("stops dragged close together are moved apart where cells need it")
        << QList<int>{60, 120, 180, 240} << QList<double>{100, 30, 30, 30, 30} << QList<int>{120, 180, 240, 300};
    QTest::newRow("fewer measured columns than stops move only what they measure")
        << initial_tabs << QList<double>{300} << QList<int>{320, 500, 680, 860};
    QTest::newRow("an empty table moves nothing") << initial_tabs << QList<double>{} << initial_tabs;
    QTest::newRow("no stops, nothing to move") << QList<int>{} << QList<double>{500, 500} << QList<int>{};
}

void TestColumnFit::stops_fit_the_widest_cells()
{
    QFETCH(QList<int>, stops);
    QFETCH(QList<double>, widest);
    QFETCH(QList<int>, fitted);
    QCOMPARE(stops_fitting_columns(stops, widest), fitted);
}

void TestColumnFit::each_table_starts_from_the_default_stops_data()
{
    QTest::addColumn<Dragged>("dragged");
    QTest::addColumn<QList<double>>("widest");
    QTest::addColumn<QList<int>>("stops");

    // -1 stands for a column that was not dragged, one entry for each of the four stops. The test
    // turns it into an empty optional.
    const Dragged none{-1, -1, -1, -1};
    QTest::newRow("a narrow table gets the default stops, whatever came before")
        << none << QList<double>{100, 100, 100, 100, 300} << initial_tabs;
    QTest::newRow("a wide label column moves every stop and keeps their spacing")
        << none << QList<double>{236, 90, 90, 90, 90} << QList<int>{256, 436, 616, 796};
    QTest::newRow("two wide columns add up")
        << none << QList<double>{200, 100, 300, 0, 0} << QList<int>{220, 400, 720, 900};
    QTest::newRow("an empty view has the default stops") << none << QList<double>{} << initial_tabs;
    // The third column starts at 360 and ends at 360 + 340 = 700. The next column keeps its
    // default 180 px, which gives 880.
    QTest::newRow("a column the user widened keeps its width; the stops after it follow")
        << Dragged{-1, -1, 340, -1} << QList<double>{100, 100, 100, 100, 100} << QList<int>{180, 360, 700, 880};
    // A dragged value is a width, not a position: the labels move the third stop to 616, and the
    // fourth follows at 616 + 280 = 896.
    QTest::newRow("a column the user widened keeps its width while wide labels move the stops before it")
        << Dragged{-1, -1, -1, 280} << QList<double>{236, 90, 90, 90, 90} << QList<int>{256, 436, 616, 896};
    QTest::newRow("a column the user narrowed stays narrow for a table that fits")
        << Dragged{120, -1, -1, -1} << QList<double>{80, 90, 90, 90, 90} << QList<int>{120, 300, 480, 660};
    // The dragged 120 px is less than the 236 + 20 = 256 the text needs, so the text wins and the
    // later columns keep 180 px each.
    QTest::newRow("a column the user narrowed widens where this table's text needs it")
        << Dragged{120, -1, -1, -1} << QList<double>{236, 90, 90, 90, 90} << QList<int>{256, 436, 616, 796};
    // The second column needs just 10 + 20 = 30 px, so the dragged 60 holds: 256 + 60 = 316.
    QTest::newRow("a column the user made 60 px wide stays 60 px after wide labels")
        << Dragged{-1, 60, -1, -1} << QList<double>{236, 10, 10, 10, 10} << QList<int>{256, 316, 496, 676};
    QTest::newRow("several widened columns add up")
        << Dragged{300, 250, -1, -1} << QList<double>{100, 100, 100, 100, 100} << QList<int>{300, 550, 730, 910};
}

void TestColumnFit::each_table_starts_from_the_default_stops()
{
    QFETCH(Dragged, dragged);
    QFETCH(QList<double>, widest);
    QFETCH(QList<int>, stops);
    QList<std::optional<int>> users;
    for (const int x : dragged)
        users.append(x < 0 ? std::nullopt : std::optional<int>(x));
    QCOMPARE(stops_for_table(initial_tabs, users, widest), stops);
}

QTEST_APPLESS_MAIN(TestColumnFit)
#include "tst_column_fit.moc"
