// The shipped velmora-declension, unmodified, under a real window manager (Debian's openbox)
// on its own Xvfb inside the namespace of with_fake_dictionaries.sh, on an old 1024 x 768 screen
// and a 1920 x 1080 one. Driven through its keyboard as a user would (xdotool), it looks up
// книги, доброго, читаю and замок; after each, what the screen shows is read from outside
// (xwininfo, xprop, and the window's pixels): the window stays where the window manager put it,
// on the screen, never in the corner it was not in; it never shrinks; and the top bar (the
// label, the entry) stays at the same place on the screen, so the entry is where the learner
// left the pointer. A size the user gives the window is kept.

#include "system_world.h"
#include "x_display.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <optional>

using namespace velmora::testing;

namespace {

constexpr int PATIENCE_MS = 120'000;

// The window's client area on the screen, and the frame the window manager put around it.
struct Placement {
    QRect client;
    QMargins frame;
    QRect outer() const { return client.marginsAdded(frame); }
};

// Where the top bar is drawn inside the window: the left edge of its label (the leftmost dark
// pixel near the top), and the top left corner of the entry (its white field).
struct TopBar {
    int label_left = -1;
    QPoint entry;
    bool operator==(const TopBar &) const = default;
};

QString describe(const TopBar &bar)
{
    return QStringLiteral("label at x %1, entry at %2,%3").arg(bar.label_left).arg(bar.entry.x()).arg(bar.entry.y());
}

TopBar find_top_bar(const QImage &image)
{
    TopBar bar;
    bar.entry = QPoint(-1, -1);
    const int rows = std::min(image.height(), 70);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image.width() && (bar.label_left < 0 || x < bar.label_left); ++x)
            if (qGray(image.pixel(x, y)) < 90)
                bar.label_left = x;
    // The entry: the first row with a white run of 60 px or more, where that run starts.
    for (int y = 0; y < rows && bar.entry.y() < 0; ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) == qRgb(255, 255, 255) ? run + 1 : 0;
            if (run == 60) {
                bar.entry = QPoint(x - run + 1, y);
                break;
            }
        }
    }
    return bar;
}

}  // namespace

namespace QTest {
template <>
char *toString(const TopBar &bar)
{
    return qstrdup(qPrintable(describe(bar)));
}
}  // namespace QTest

class TestSystemWindowManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void window_and_top_bar_stay_put_data();
    void window_and_top_bar_stay_put();

private:
    QTemporaryDir folder_;
};

void TestSystemWindowManager::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    const QString tool = XDisplay::missing_tool(
        {QStringLiteral("xwininfo"), QStringLiteral("xprop"), QStringLiteral("openbox")});
    QVERIFY2(tool.isEmpty(), qPrintable(tool + QStringLiteral(" is not installed (scripts/setup installs it)")));
    QVERIFY(folder_.isValid());
}

namespace {

Placement placement(const XDisplay &display, const QString &window)
{
    Placement p;
    const QString info = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto number = [&info](const char *label) {
        const QRegularExpression pattern(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    p.client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QString extents = display.run(QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (m.hasMatch())
        p.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    return p;
}

}  // namespace

void TestSystemWindowManager::window_and_top_bar_stay_put_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("an old 1024 x 768 screen") << QSize(1024, 768);
    QTest::newRow("a 1920 x 1080 screen") << QSize(1920, 1080);
}

void TestSystemWindowManager::window_and_top_bar_stay_put()
{
    QFETCH(QSize, screen);
    const QRect screen_area(QPoint(0, 0), screen);

    XDisplay display;
    QVERIFY2(display.start(screen), qPrintable(display.error()));

    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("HOME"), folder_.path());  // openbox's own settings, none of the machine's
    QProcess window_manager;                                     // ends before its display
    QVERIFY2(display.start_program(window_manager, QStringLiteral("openbox"), environment),
             qPrintable(display.error()));
    auto end_window_manager = qScopeGuard([&] {
        window_manager.terminate();
        if (!window_manager.waitForFinished(10'000))
            window_manager.kill();
        window_manager.waitForFinished(10'000);
    });
    // The window manager is up once it names itself on the root window.
    QTRY_VERIFY_WITH_TIMEOUT(
        display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id")),
        PATIENCE_MS);

    QProcess program;
    QVERIFY2(display.start_program(program, QStringLiteral(VELMORA_PROGRAM), environment), qPrintable(display.error()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });

    const QString window = display.only_window(program.processId());
    QVERIFY2(!window.isEmpty(), "the program's window never showed");

    // Waits until the window's picture below its top bar has changed from `before` (a table
    // arrived) and then holds still over three looks in a row; returns that picture.
    auto settled = [&](const QImage &before) {
        QImage last;
        int same = 0;
        const bool held = QTest::qWaitFor(
            [&] {
                const QImage now = display.grab(window);
                if (now.isNull() || now.height() <= 80)
                    return false;
                const QImage below = now.copy(0, 80, now.width(), now.height() - 80);
                if (!before.isNull() && below == before)
                    return false;
                same = below == last ? same + 1 : 0;
                last = below;
                if (same >= 2)
                    return true;
                QTest::qWait(250);
                return false;
            },
            PATIENCE_MS);
        return held ? last : QImage();
    };

    // The window as it opened, framed and placed by the window manager.
    QImage below_bar = settled(QImage());
    QVERIFY2(!below_bar.isNull(), "the window never held still");
    const Placement opened = placement(display, window);
    const TopBar bar = find_top_bar(display.grab(window));
    QVERIFY2(bar.label_left >= 0 && bar.entry.x() > bar.label_left && bar.entry.y() >= 0, qPrintable(describe(bar)));
    QVERIFY2(screen_area.contains(opened.outer()), "the window opened off the screen");
    qInfo("%dx%d: opened at %d,%d, %dx%d", screen.width(), screen.height(), opened.client.x(), opened.client.y(),
          opened.client.width(), opened.client.height());

    QSize seen = opened.client.size();
    display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    for (const QString &word :
         {QStringLiteral("книги"), QStringLiteral("доброго"), QStringLiteral("читаю"), QStringLiteral("замок")}) {
        const QString lemma_search = QStringLiteral("slovnyk.ua GET /index.php?swrd=")
            + QString::fromLatin1(QUrl::toPercentEncoding(word));
        display.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        display.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), word});
        display.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::log(QStringLiteral("request")).contains(lemma_search), PATIENCE_MS);
        below_bar = settled(below_bar);
        QVERIFY2(!below_bar.isNull(), qPrintable(word + QStringLiteral(": the window did not show a new table")));

        const Placement now = placement(display, window);
        const QString where = QStringLiteral("%1 on %2x%3: at %4,%5, %6x%7")
                                  .arg(word)
                                  .arg(screen.width())
                                  .arg(screen.height())
                                  .arg(now.client.x())
                                  .arg(now.client.y())
                                  .arg(now.client.width())
                                  .arg(now.client.height());
        qInfo("%s", qPrintable(where));
        QVERIFY2(now.client.topLeft() == opened.client.topLeft(),
                 qPrintable(where + QStringLiteral(": the window moved")));
        QVERIFY2(screen_area.contains(now.outer()), qPrintable(where + QStringLiteral(": the window left the screen")));
        QVERIFY2(
            now.client.width() >= seen.width() && now.client.height() >= seen.height(),
            qPrintable(where + QStringLiteral(": the window shrank from %1x%2").arg(seen.width()).arg(seen.height())));
        seen = now.client.size();
        QCOMPARE(find_top_bar(display.grab(window)), bar);
    }

    // The user makes the window lower with the window manager: the next lookup keeps that
    // size, though the window had grown taller on its own before.
    const QSize users(seen.width(), seen.height() - 120);
    display.xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(users.width()),
                     QString::number(users.height())});
    QTRY_COMPARE_WITH_TIMEOUT(placement(display, window).client.size(), users, PATIENCE_MS);
    below_bar = settled(QImage());
    const QString again = QStringLiteral("slovnyk.ua GET /index.php?swrd=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("книга")));
    display.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    display.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("книга")});
    display.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::log(QStringLiteral("request")).contains(again), PATIENCE_MS);
    QVERIFY2(!settled(below_bar).isNull(), "the window did not show the table of книга");
    const Placement after = placement(display, window);
    QCOMPARE(after.client.size(), users);
    QCOMPARE(after.client.topLeft(), opened.client.topLeft());
    QCOMPARE(find_top_bar(display.grab(window)), bar);
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSystemWindowManager)
#include "tst_system_window_manager.moc"
