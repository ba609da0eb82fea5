// The clipboard watch with the real (offscreen) clipboard.

#include "ui/button_look.h"
#include "patience.h"
#include "ui/clipboard_watch.h"
#include "app_harness.h"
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
void copy(const QString &text) { QGuiApplication::clipboard()->setText(text); }
}

class TestClipboardWatch : public QObject {
    Q_OBJECT
private slots:
    void init() { QGuiApplication::clipboard()->clear(); }
    void switching_on_takes_the_clipboard_at_once();
    void new_text_arrives_on_the_next_poll_only_once();
    void text_taken_in_data();
    void text_taken_in();
    void switching_off_ends_polling_and_keeps_the_last_text();
    void a_copied_table_cell_arrives_in_the_entry();
};

void TestClipboardWatch::switching_on_takes_the_clipboard_at_once()
{
    AppHarness app;
    copy(QStringLiteral("книги"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("книги"));
    QCOMPARE(app.window->clipboard_button()->text(), QStringLiteral("クリップボード：ON"));
    QCOMPARE(ui::button_look(app.window->clipboard_button()).background, QColor(QStringLiteral("lightgreen")));
    QVERIFY(app.window->clipboard_watch().poll_pending());
    // It never starts a lookup by itself.
    QVERIFY(app.lemma.requests().isEmpty());
}

void TestClipboardWatch::new_text_arrives_on_the_next_poll_only_once()
{
    AppHarness app;
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    copy(QStringLiteral("книги"));
    QTRY_COMPARE_WITH_TIMEOUT(app.window->entry()->text(), QStringLiteral("книги"), velmora::testing::PATIENCE_MS);
    // The user edits the entry; the same text copied again does not overwrite it, nor does
    // the same text with a trailing space.
    app.window->entry()->setText(QStringLiteral("моє"));
    copy(QStringLiteral("книги "));
    QTest::qWait(1300);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("моє"));
}

void TestClipboardWatch::text_taken_in_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("entry");
    QTest::newRow("trimmed at both ends") << "\u00a0 книги\t\n" << "книги";
    QTest::newRow("inner line breaks kept") << "книги\nкнига\n" << "книги\nкнига";
    QTest::newRow("only whitespace leaves the entry") << " \u3000\n" << "было";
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
    copy(QStringLiteral("читати"));
    QTest::qWait(1200);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("книги"));
    QVERIFY(!app.window->clipboard_watch().poll_pending());

    // On again with the clipboard back at the old text: last_clipboard still holds it.
    copy(QStringLiteral("книги"));
    app.window->entry()->setText(QStringLiteral("моє"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    QCOMPARE(app.window->entry()->text(), QStringLiteral("моє"));
}

void TestClipboardWatch::a_copied_table_cell_arrives_in_the_entry()
{
    AppHarness app;
    app.look_up(QStringLiteral("книга"));
    QTest::mouseClick(app.window->clipboard_button(), Qt::LeftButton);
    ui::TableView *view = app.window->table_view();
    const QTextBlock line = view->document()->findBlockByNumber(1);
    QTextCursor cursor(line);
    cursor.setPosition(line.position() + line.text().indexOf(QStringLiteral("кни́га")) + 1);
    const QPoint at = view->cursorRect(cursor).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("кни́га"));
    QTRY_COMPARE_WITH_TIMEOUT(app.window->entry()->text(), QStringLiteral("кни́га"), velmora::testing::PATIENCE_MS);
}

QTEST_MAIN(TestClipboardWatch)
#include "tst_clipboard_watch.moc"
