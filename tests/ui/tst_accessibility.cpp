// What a screen reader learns of the window, read through QAccessible as it reads it.

#include "app_harness.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Null when the widget has no interface. Qt keeps the interfaces in its own cache, so callers must
// not delete them.
QAccessibleInterface *accessible(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); }

QString accessible_text(QWidget *widget, QAccessible::Text which)
{
    QAccessibleInterface *iface = accessible(widget);
    return iface ? iface->text(which) : QStringLiteral("(no interface)");
}

// Every accessible object below `iface` that a screen reader stops at, with its role.
void collect(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out)
{
    // child() may return null, so the check sits here and covers the recursion as well as the
    // first call.
    if (!iface)
        return;
    // Parents come before their children. Nothing is filtered here: hidden objects and plain
    // containers are collected too, and the caller has to skip them.
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out);
}

}  // namespace

// QtTest runs the private slots as tests and calls widgets_are_named once for each row of
// widgets_are_named_data. Each run makes its own AppHarness, so nothing carries over from one to
// the next.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void widgets_are_named_data();
    void widgets_are_named();
    void every_widget_a_reader_stops_at_has_a_name();
    void status_line_gives_its_whole_text();
};

void TestAccessibility::widgets_are_named_data()
{
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<QString>("accessible_name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("the entry says what it is") << "entry"
                                               << "単語入力" << QAccessible::EditableText;
    QTest::newRow("the table view says what it is") << "text"
                                                    << "変化表" << QAccessible::EditableText;
    // Client is the role Qt gives a widget that claims no other, so the name alone tells a reader
    // what the ruler is.
    QTest::newRow("the ruler says what it is") << "header"
                                               << "列ルーラー" << QAccessible::Client;
    QTest::newRow("the status line says what it is") << "status"
                                                     << "状態" << QAccessible::StaticText;
    QTest::newRow("the fetch button reads its label") << "btn_fetch"
                                                      << "取得" << QAccessible::Button;
    // The label includes the state, so this row holds for a window just opened, with the clipboard
    // switched off.
    QTest::newRow("the clipboard button reads its label") << "btn_clipboard"
                                                          << "クリップボード：OFF" << QAccessible::Button;
    QTest::newRow("the audio button reads its label") << "btn_audio"
                                                      << "🔊 発音" << QAccessible::Button;
}

void TestAccessibility::widgets_are_named()
{
    QFETCH(QString, object_name);
    QFETCH(QString, accessible_name);
    QFETCH(QAccessible::Role, role);
    AppHarness app;
    QWidget *widget = app.window->findChild<QWidget *>(object_name);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), accessible_name);
    QCOMPARE(iface->role(), role);
    if (object_name == u"text") {
        // The table view also says how to read it.
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    }
}

void TestAccessibility::every_widget_a_reader_stops_at_has_a_name()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));  // a table and the register picker with its buttons
    QVERIFY(app.window->register_picker()->isVisible());
    QList<QAccessibleInterface *> all;
    collect(accessible(app.window.get()), all);
    // Objects with these roles only hold others and may go unnamed. The exemption does not reach
    // the ruler and the two homonym frames, picked out below by object name, nor an object that is
    // not a widget.
    const QList<QAccessible::Role> containers{QAccessible::Client, QAccessible::Grouping, QAccessible::Pane,
                                              QAccessible::Border, QAccessible::Window};
    int buttons = 0;
    for (QAccessibleInterface *iface : all) {
        // Hidden widgets stay in the accessible tree, so they have to be passed over here.
        if (iface->state().invisible)
            continue;
        // Null for an accessible object that is not a widget; the failure message then identifies
        // it by its role number.
        QWidget *widget = qobject_cast<QWidget *>(iface->object());
        const QString what = widget ? widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName()
                                    : QStringLiteral("role %1").arg(int(iface->role()));
        if (containers.contains(iface->role()) && widget && widget->objectName() != u"header"
            && widget->objectName() != u"homonym_frame" && widget->objectName() != u"dictua_homonym_frame")
            continue;
        QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what + " has no name"));
        if (iface->role() == QAccessible::Button)
            ++buttons;
    }
    // The four buttons of the top bar and the picker's two.
    QCOMPARE(buttons, 6);
    // value(0) gives null for an empty list, which the next check reports, where first() would
    // assert.
    QPushButton *first = app.window->register_picker()->findChildren<QPushButton *>().value(0);
    QVERIFY(first);
    QCOMPARE(accessible_text(first, QAccessible::Name), first->text());
}

void TestAccessibility::status_line_gives_its_whole_text()
{
    AppHarness app;
    // With 400 letters in the middle, a text shortened for display could not pass as the whole.
    // The name stays the fixed label, and the changing text goes into the description.
    const QString long_status = QStringLiteral("完了（原型: ") + QString(400, u'ж') + QStringLiteral("）");
    app.window->set_status(long_status);
    QWidget *status = app.window->findChild<QWidget *>(QStringLiteral("status"));
    QVERIFY(status);
    QCOMPARE(accessible_text(status, QAccessible::Name), QStringLiteral("状態"));
    QCOMPARE(accessible_text(status, QAccessible::Description), long_status);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
