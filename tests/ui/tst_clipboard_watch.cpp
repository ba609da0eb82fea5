// The clipboard watch with the real (offscreen) clipboard.

#include "app_harness.h"
#include "patience.h"
#include "ui/button_look.h"
#include "ui/clipboard_watch.h"
#include "ui/table_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
// While the watch is on, setting the text can trigger a read before this returns, so some tests
// check the read count straight after it.
void copy(const QString &text) { QGuiApplication::clipboard()->setText(text); }
}  // namespace

// Every test builds its own AppHarness, but the clipboard belongs to the application object and
// outlives them all. Most tests judge by two things: the entry's text, and the watch's read count,
// which shows whether the clipboard was looked at even when the entry stays the same.
class TestClipboardWatch : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test and each data row. Without it, text left by the previous
    // one would be taken in as soon as the next test switches the watch on.
    void init() { QGuiApplication::clipboard()->clear(); }
    void switching_on_takes_the_clipboard_at_once();
    void new_text_arrives_once();
    void text_taken_in_data();
    void text_taken_in();
    void switching_off_ends_polling_and_keeps_the_last_text();
    void the_programs_own_copies_never_reach_the_entry_data();
    void the_programs_own_copies_never_reach_the_entry();
    void the_clipboard_is_read_only_when_it_changes();
    void a_long_text_is_cut_to_its_start();
};

void TestClipboardWatch::switching_on_takes_the_clipboard_at_once()
{
    AppHarness app;
    copy(QStringLiteral("книги"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("книги"));
    QCOMPARE(app.window->clipboard_button()->text(), QStringLiteral("クリップボード：ON"));
    QCOMPARE(ui::button_look(app.window->clipboard_button()).background, QColor(QStringLiteral("lightgreen")));
    // The copy was made while the watch was off and is not counted; the one read comes from
    // switching on.
    QCOMPARE(app.window->clipboard_watch().reads(), 1);
    // It never starts a lookup by itself.
    QVERIFY(app.lemma.requests().isEmpty());
}

void TestClipboardWatch::new_text_arrives_once()
{
    AppHarness app;
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    copy(QStringLiteral("книги"));
    QTRY_COMPARE_WITH_TIMEOUT(app.window->entry()->text(), QStringLiteral("книги"), velmora::testing::PATIENCE_MS);
    // The user edits the entry; the same text copied again does not overwrite it, nor does
    // the same text with a trailing space, though the clipboard was read for each.
    app.window->entry()->setText(QStringLiteral("моє"));
    // An unchanged entry alone could also mean that the copy has not been noticed yet. Waiting for
    // the count to rise by one proves the text was read and then turned down.
    const int reads = app.window->clipboard_watch().reads();
    copy(QStringLiteral("книги "));
    QTRY_COMPARE_WITH_TIMEOUT(app.window->clipboard_watch().reads(), reads + 1, velmora::testing::PATIENCE_MS);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("моє"));
}

void TestClipboardWatch::text_taken_in_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("entry");
    // The no-break space in front counts as whitespace too, as does the ideographic space two rows
    // down.
    QTest::newRow("trimmed at both ends") << "\u00a0 книги\t\n"
                                          << "книги";
    QTest::newRow("inner line breaks kept") << "книги\nкнига\n"
                                            << "книги\nкнига";
    // Trimming leaves nothing here, so the expected text is what the test put into the entry
    // beforehand.
    QTest::newRow("only whitespace leaves the entry") << " \u3000\n"
                                                      << "было";
}

void TestClipboardWatch::text_taken_in()
{
    QFETCH(QString, copied);
    QFETCH(QString, entry);
    AppHarness app;
    app.window->entry()->setText(QStringLiteral("было"));
    copy(copied);
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->entry()->text(), entry);
}

void TestClipboardWatch::switching_off_ends_polling_and_keeps_the_last_text()
{
    AppHarness app;
    copy(QStringLiteral("книги"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->clipboard_button()->text(), QStringLiteral("クリップボード：OFF"));
    QCOMPARE(ui::button_look(app.window->clipboard_button()).background, QColor(QStringLiteral("lightgray")));
    // Taken after the second click, so any later rise would be a read made while the watch is off.
    const int reads = app.window->clipboard_watch().reads();
    copy(QStringLiteral("читати"));
    // The change is reported at once (offscreen, from within setText), and not read.
    QCoreApplication::processEvents();
    QCOMPARE(app.window->entry()->text(), QStringLiteral("книги"));
    QCOMPARE(app.window->clipboard_watch().reads(), reads);

    // On again with the clipboard back at the old text: last_clipboard still holds it.
    copy(QStringLiteral("книги"));
    // The entry must differ from the clipboard here, or taking the old text in again would go
    // unnoticed.
    app.window->entry()->setText(QStringLiteral("моє"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("моє"));
}

void TestClipboardWatch::the_programs_own_copies_never_reach_the_entry_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a cell copied by a double-click") << "cell";
    QTest::newRow("the whole table copied with Ctrl+C") << "table";
    QTest::newRow("a selection copied with the view's menu") << "selection";
}

void TestClipboardWatch::the_programs_own_copies_never_reach_the_entry()
{
    QFETCH(QString, how);
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    // The entry holds the word without its stress mark while the table's cell has one, so a cell
    // copy that got through would change the entry.
    app.window->entry()->setText(QStringLiteral("книга"));
    ui::TableView *view = app.window->table_view();
    const QTextBlock line = view->document()->findBlockByNumber(1);
    QTextCursor cursor(line);
    // One character into the word, so that the double-click lands inside the cell and not on its
    // edge.
    cursor.setPosition(line.position() + line.text().indexOf(QStringLiteral("кни́га")) + 1);
    // The spy has to exist before the copy, because the signal can be emitted from within the
    // copying call.
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    if (how == u"cell") {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("кни́га"));
    } else if (how == u"table") {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("кни́га")));
    } else {
        cursor.select(QTextCursor::LineUnderCursor);
        view->setTextCursor(cursor);
        view->copy();  // what the menu's copy does
        QCOMPARE(QGuiApplication::clipboard()->text(), line.text());
    }
    // Shows that the clipboard really changed, so the untouched entry below is not just the result
    // of a copy that never happened.
    QVERIFY(changed.size() >= 1);
    QCoreApplication::processEvents();
    QCOMPARE(app.window->entry()->text(), QStringLiteral("книга"));

    // Another program's copy still arrives.
    copy(QStringLiteral("читати"));
    QTRY_COMPARE_WITH_TIMEOUT(app.window->entry()->text(), QStringLiteral("читати"), velmora::testing::PATIENCE_MS);
}

void TestClipboardWatch::the_clipboard_is_read_only_when_it_changes()
{
    // A large text stays on the clipboard while the program works: it is read once, when it
    // arrives, and not again until the clipboard changes.
    AppHarness app;
    // The clipboard is empty at this point, and switching on over it adds nothing to the count:
    // the total is 1 only after the copy below.
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    copy(QString(4 * 1024 * 1024, u'ж'));
    QCOMPARE(app.window->clipboard_watch().reads(), 1);
    app.look_up(QStringLiteral("книги"));
    app.look_up(QStringLiteral("доброго"));
    QCOMPARE(app.window->clipboard_watch().reads(), 1);
    copy(QStringLiteral("читати"));
    QCOMPARE(app.window->clipboard_watch().reads(), 2);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("читати"));
}

void TestClipboardWatch::a_long_text_is_cut_to_its_start()
{
    AppHarness app;
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    // A text of letters outside the BMP, whose pairs a cut must not split (the limit falls
    // between the halves of one).
    QString text = QStringLiteral("книг ");
    // The prefix is 5 UTF-16 units and each letter adds 2, so the size stays odd and the loop ends
    // at 5 + 2 × 49,998 = 100,001. The last pair takes indexes 99,999 and 100,000, and a cut to
    // 100,000 units would keep only its first half.
    while (text.size() < 100'000 + 1)
        text += QStringLiteral("\U0001D400");
    copy(text);
    const QString &kept = app.window->clipboard_watch().last_clipboard();
    QVERIFY2(kept.size() <= ui::ClipboardWatch::MAX_TAKEN_CHARS, qPrintable(QString::number(kept.size())));
    // One unit below the limit is allowed, for the half pair that is dropped; a text cut any
    // shorter fails.
    QVERIFY(kept.size() >= ui::ClipboardWatch::MAX_TAKEN_CHARS - 1);
    QVERIFY(kept.startsWith(QStringLiteral("книг ")));
    QVERIFY(!kept.back().isHighSurrogate());
    QCOMPARE(app.window->entry()->text(), kept);
}

QTEST_MAIN(TestClipboardWatch)
#include "tst_clipboard_watch.moc"
