// The main window as the user first sees it: its widgets, texts, fonts and order.

#include "app_harness.h"
#include "table/column_ruler.h"
#include "table/table_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

// Checks the window at rest, then the ways a first lookup can start. Each test makes its own
// AppHarness and finds widgets by object name or through the window's accessors, so renaming an
// object breaks these tests even when the window looks the same.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void widgets_carry_their_names_and_texts_data();
    void widgets_carry_their_names_and_texts();
    void table_area_is_stacked_scrollbar_ruler_view();
    void pickers_start_hidden_and_the_audio_button_disabled();
    void return_anywhere_in_the_window_starts_a_lookup();
    void empty_input_warns_and_makes_no_request();
    void connections_open_ahead_of_the_first_lookup();
};

// The name column is the widget's object name, by which the test finds it.
void TestMainWindow::widgets_carry_their_names_and_texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("fetch button in the large bold font") << "btn_fetch" << "取得" << 18 << true;
    QTest::newRow("clipboard button starts off") << "btn_clipboard" << "クリップボード：OFF" << 14 << false;
    QTest::newRow("audio button starts without a recording") << "btn_audio" << "🔊 発音" << 14 << false;
}

void TestMainWindow::widgets_carry_their_names_and_texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(bool, bold);
    AppHarness app;
    auto *button = app.window->findChild<QPushButton *>(name);
    // findChild gives null when no QPushButton has that name, so this must precede the first use
    // of the pointer.
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // Qt reports a point size of -1 for a font sized in pixels, so this also requires the font to
    // be set in points.
    QCOMPARE(button->font().pointSize(), points);
    QCOMPARE(button->font().bold(), bold);
    QCOMPARE(button->font().family(), QStringLiteral("Arial"));
}

void TestMainWindow::table_area_is_stacked_scrollbar_ruler_view()
{
    AppHarness app;
    QCOMPARE(app.window->windowTitle(),
             QStringLiteral("ウクライナ語変化表（変化形入力対応・同音異義語対応・発音機能付き）"));
    auto *xsb = app.window->findChild<QScrollBar *>(QStringLiteral("xsb"));
    auto *header = app.window->findChild<QWidget *>(QStringLiteral("header"));
    auto *text = app.window->findChild<table::TableView *>(QStringLiteral("text"));
    auto *ysb = app.window->findChild<QScrollBar *>(QStringLiteral("ysb"));
    auto *entry = app.window->findChild<QLineEdit *>(QStringLiteral("entry"));
    auto *status = app.window->findChild<QLabel *>(QStringLiteral("status"));
    // All six pointers are checked together, before the position helper dereferences them.
    QVERIFY(xsb && header && text && ysb && entry && status);
    // Positions are mapped into the window's coordinates, since y() alone is relative to each
    // widget's own parent and would not compare across containers.
    auto y = [&](QWidget *w) { return w->mapTo(app.window.get(), QPoint(0, 0)).y(); };
    QVERIFY(y(entry) < y(xsb));
    QVERIFY(y(xsb) < y(header));
    QVERIFY(y(header) < y(text));
    QVERIFY(y(text) < y(status));
    QCOMPARE(header->height(), 24);
    QVERIFY(ysb->mapTo(app.window.get(), QPoint(0, 0)).x() > text->mapTo(app.window.get(), QPoint(0, 0)).x());
    QCOMPARE(text->font().family(), QStringLiteral("Arial"));
    QCOMPARE(text->font().pointSize(), 16);
    QCOMPARE(text->lineWrapMode(), QTextEdit::NoWrap);
    // The height before any table is shown; a displayed table then sets its own, between 9 and 18
    // lines.
    QCOMPARE(text->requested_lines(), 15);
    QCOMPARE(status->text(), QString());
}

void TestMainWindow::pickers_start_hidden_and_the_audio_button_disabled()
{
    AppHarness app;
    // isHidden() reports the frame's own state, whatever the visibility of its parents.
    QVERIFY(app.window->findChild<QFrame *>(QStringLiteral("homonym_frame"))->isHidden());
    QVERIFY(app.window->findChild<QFrame *>(QStringLiteral("dictua_homonym_frame"))->isHidden());
    QVERIFY(!app.window->btn_audio()->isEnabled());
}

void TestMainWindow::return_anywhere_in_the_window_starts_a_lookup()
{
    AppHarness app;
    app.window->entry()->setText(QStringLiteral("книга"));
    // Focus is moved off the entry and the key goes to this button, so the lookup must be started
    // by the window and not by the entry's own handling of Return.
    app.window->btn_clipboard()->setFocus();
    app.until_idle([&] { QTest::keyClick(app.window->btn_clipboard(), Qt::Key_Return); });
    QCOMPARE(app.lemma.searched_words(), QStringList{QStringLiteral("книга")});
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Return is a lookup, not a press of the focused button.
    QCOMPARE(app.window->btn_clipboard()->text(), QStringLiteral("クリップボード：OFF"));
}

void TestMainWindow::empty_input_warns_and_makes_no_request()
{
    AppHarness app;
    // A recognisable status is set first, so that one left alone can be told from one that was
    // cleared.
    app.window->set_status(QStringLiteral("前の状態"));
    // The input mixes ordinary spaces with U+3000, the ideographic space that Japanese input
    // methods type; it has to count as blank too.
    app.look_up(QStringLiteral("  \u3000 "));
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("入力エラー|単語を入力してください。")});
    QVERIFY(app.lemma.requests().isEmpty());
    QCOMPARE(app.status(), QStringLiteral("前の状態"));
}

void TestMainWindow::connections_open_ahead_of_the_first_lookup()
{
    AppHarness app;
    // The window opens the TLS connections to both services when it is shown, and sends nothing.
    QTRY_COMPARE(app.lemma.server().tls_handshakes_completed(), 1);
    // The handshakes finish some time after the window is shown, so they are polled for. The
    // request logs are read after both are done, when an early request would have had its chance
    // to appear.
    QTRY_COMPARE(app.declension.server().tls_handshakes_completed(), 1);
    QVERIFY(app.lemma.requests().isEmpty());
    QVERIFY(app.declension.requests().isEmpty());
    // The first lookup then travels over them.
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Still one connection per service after a whole lookup: the early ones were used and no
    // others were opened.
    QCOMPARE(app.lemma.server().connections_accepted(), 1);
    QCOMPARE(app.declension.server().connections_accepted(), 1);
}

// QTEST_MAIN supplies main() with the application object that the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
