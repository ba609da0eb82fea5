// The line under the headword line that names the forms the input is in the shown table:
// after a lookup, after a register choice, from history and from memory, gone with the
// table; copied second with the whole table; beside the headword line on a short screen.
// Run on a small laptop's screen (1280 x 800) and on one as short as 1280 x 800 at 2x
// (VELMORA_TEST_SCREEN=640x400).

#include "app_harness.h"
#include "html/page.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "ui/table_view.h"

using namespace velmora;
using velmora::testing::AppHarness;

namespace {

// What the window shows as the forms line: its text when it is visible, "(absent)" when not.
QString shown_line(const AppHarness &app)
{
    const QLabel *line = app.window->forms_line();
    return line->isVisible() ? line->text() : QStringLiteral("(absent)");
}

// The texts of the <p> elements of an HTML document, read with the program's page reader.
QStringList paragraphs(const QString &html)
{
    using namespace velmora::html;
    const Page page = Page::parse(html);
    ElementQuery p;
    p.tags = QStringList{QStringLiteral("p")};
    QStringList out;
    for (const NodeId node : page.find_all(page.document(), p))
        out << page.element_text(node, u"");
    return out;
}

// A tooltip as the user reads it.
QString tooltip_text(const QWidget *widget) { return QTextDocumentFragment::fromHtml(widget->toolTip()).toPlainText(); }

const QString knyhy = QStringLiteral("「книги」の形: 複数・主格 ／ 単数・生格 ／ 複数・対格 ／ 複数・呼格");

}  // namespace

class TestFormsLine : public QObject {
    Q_OBJECT
private slots:
    void after_a_lookup_data();
    void after_a_lookup();
    void is_a_selectable_plain_text_line_a_reader_can_name();
    void after_a_register_choice_names_the_shown_tables_input();
    void from_history_and_from_memory();
    void absent_after_a_notice_a_failure_or_a_picker();
    void copied_second_in_both_formats();
    void on_a_short_screen_beside_the_headword_line();
};

void TestFormsLine::after_a_lookup_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("line");

    QTest::newRow("a noun: every reading, in view order") << "книги" << knyhy;
    QTest::newRow("the input as typed, trimmed") << " \u00A0книги  " << knyhy;
    QTest::newRow("a capitalised input keeps its capital in the line")
        << "Надія" << QStringLiteral("「Надія」の形: 単数・主格");
    QTest::newRow("a stressed input keeps its stress in the line")
        << "кни\u0301ги" << QStringLiteral("「кни\u0301ги」の形: 複数・主格 ／ 単数・生格 ／ 複数・対格 ／ 複数・呼格");
    QTest::newRow("a verb form") << "читаю" << QStringLiteral("「читаю」の形: 現在・1人称・単数");
    QTest::newRow("a plural-only noun") << "ножиці"
                                        << QStringLiteral("「ножиці」の形: 複数・主格 ／ 複数・対格 ／ 複数・呼格");
    QTest::newRow("a perfective verb's future") << "прочитаю" << QStringLiteral("「прочитаю」の形: 未来・1人称・単数");
    QTest::newRow("the infinitive alone") << "читати" << QStringLiteral("「читати」の形: 不定形");
    // The lemma service finds «книги» in it, but no cell of the table is «книги?».
    QTest::newRow("a table in which no cell holds the input") << "книги?" << QStringLiteral("(absent)");
}

void TestFormsLine::after_a_lookup()
{
    QFETCH(QString, input);
    QFETCH(QString, line);
    AppHarness app;
    app.window->show();
    app.look_up(input);
    QCOMPARE(app.take_dialogs(), QStringList());
    QVERIFY(app.view_lines().size() > 5);
    QCOMPARE(shown_line(app), line);
    QCOMPARE(app.window->forms_line()->accessibleDescription(), line == u"(absent)" ? QString() : line);
}

void TestFormsLine::is_a_selectable_plain_text_line_a_reader_can_name()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("книги"));
    QLabel *label = app.window->forms_line();
    QCOMPARE(label->objectName(), QStringLiteral("forms_line"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("入力した語の形"));
    QCOMPARE(iface->text(QAccessible::Description), knyhy);
    // Under the headword line, in its own line.
    QLabel *headword = app.window->headword_line();
    QVERIFY(headword->isVisible());
    if (!label->toolTip().isEmpty())
        QSKIP("a short screen puts the line beside the headword line");
    QVERIFY(label->mapTo(app.window.get(), QPoint(0, 0)).y()
            >= headword->mapTo(app.window.get(), QPoint(0, headword->height())).y());
}

// The names are the shown table's, for the input it was looked up with, even when the entry
// holds another word by the time a register entry is chosen.
void TestFormsLine::after_a_register_choice_names_the_shown_tables_input()
{
    const QString common = QStringLiteral(
        "「надії」の形: 複数・主格 ／ 単数・生格 ／ 単数・与格 ／ 複数・対格 ／ 単数・前置格 ／ 複数・呼格");
    const QString place = QStringLiteral("「надії」の形: 単数・生格 ／ 単数・与格 ／ 単数・前置格");
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("надії"));  // typed in lower case: the common noun
    QCOMPARE(shown_line(app), common);
    QCOMPARE(app.register_buttons().size(), 2);

    app.window->entry()->setText(QStringLiteral("книги"));
    app.click(app.register_buttons()[0]);  // the village, singular only
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(shown_line(app), place);
    app.click(app.register_buttons()[1]);
    QCOMPARE(shown_line(app), common);
}

void TestFormsLine::from_history_and_from_memory()
{
    const QString dobroho = QStringLiteral("「доброго」の形: 男性・単数・生格 ／ 中性・単数・生格 ／ 男性・単数・対格");
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("книги"));
    app.look_up(QStringLiteral("доброго"));
    QCOMPARE(shown_line(app), dobroho);

    QLineEdit *entry = app.window->entry();
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Left, Qt::AltModifier); });
    QCOMPARE(entry->text(), QStringLiteral("книги"));
    QCOMPARE(shown_line(app), knyhy);
    app.until_idle([&] { QTest::keyClick(entry, Qt::Key_Right, Qt::AltModifier); });
    QCOMPARE(shown_line(app), dobroho);

    // Another form of a lemma seen: the kept result, highlighted and named for the new input.
    const qsizetype posts = app.declension.requests().size();
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.declension.requests().size(), posts);
    QCOMPARE(shown_line(app), QStringLiteral("「добрий」の形: 男性・単数・主格 ／ 男性・単数・対格"));
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(shown_line(app), knyhy);
}

void TestFormsLine::absent_after_a_notice_a_failure_or_a_picker()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(shown_line(app), knyhy);
    app.look_up(QStringLiteral("дуже"));  // an article without a table: its headword line, a notice
    QCOMPARE(app.take_dialogs().size(), 1);
    QVERIFY(app.window->headword_line()->isVisible());
    QCOMPARE(shown_line(app), QStringLiteral("(absent)"));

    app.look_up(QStringLiteral("книги"));
    QCOMPARE(shown_line(app), knyhy);
    app.look_up(QStringLiteral("брав"));  // two lemmas: the picker, no table
    QVERIFY(app.window->lemma_picker()->isVisible());
    QCOMPARE(shown_line(app), QStringLiteral("(absent)"));

    app.look_up(QStringLiteral("книги"));
    QCOMPARE(shown_line(app), knyhy);
    app.declension.set_status_for("POST", 500);
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(app.take_dialogs().size(), 1);
    QCOMPARE(shown_line(app), QStringLiteral("(absent)"));
    // Nothing of it goes with a copy either.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    app.window->table_view()->copy_table_action()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("вставка"));
}

void TestFormsLine::copied_second_in_both_formats()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("доброго"));
    const QString headword = app.window->headword_line()->text();
    const QString forms = app.window->forms_line()->text();
    QCOMPARE(forms, QStringLiteral("「доброго」の形: 男性・単数・生格 ／ 中性・単数・生格 ／ 男性・単数・対格"));
    ui::TableView *view = app.window->table_view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasText() && data->hasHtml());
    const QStringList lines = data->text().split(u'\n');
    QVERIFY(lines.size() > 4);
    QCOMPARE(lines[0], headword);
    QCOMPARE(lines[1], forms);
    QVERIFY2(lines[2].contains(QStringLiteral("однина（単数）")), qPrintable(lines[2]));
    QCOMPARE(paragraphs(data->html()), (QStringList{headword, forms}));

    // The next table's copy carries its own line; one without readings carries none.
    app.look_up(QStringLiteral("книги?"));
    QCOMPARE(shown_line(app), QStringLiteral("(absent)"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *next = QGuiApplication::clipboard()->mimeData();
    QVERIFY(next && next->hasHtml());
    QCOMPARE(next->text().split(u'\n').value(0), app.window->headword_line()->text());
    QVERIFY2(next->text().split(u'\n').value(1).contains(QStringLiteral("однина（単数）")), qPrintable(next->text()));
    QCOMPARE(paragraphs(next->html()), QStringList{app.window->headword_line()->text()});
}

// Where the window, with the line under the headword line, would be higher than the screen,
// the line stands beside the headword line on one line, so that it takes no row of the table,
// and its tooltip has it whole.
void TestFormsLine::on_a_short_screen_beside_the_headword_line()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("книги"));
    QLabel *line = app.window->forms_line();
    QLabel *headword = app.window->headword_line();
    QCOMPARE(shown_line(app), knyhy);
    const int top_of_line = line->mapTo(app.window.get(), QPoint(0, 0)).y();
    const int top_of_headword = headword->mapTo(app.window.get(), QPoint(0, 0)).y();
    const bool short_screen = app.window->frameGeometry().height()
        >= app.window->screen()->availableGeometry().height();
    if (!short_screen) {
        QVERIFY(top_of_line > top_of_headword);
        QCOMPARE(line->toolTip(), QString());
        QSKIP("the screen has room for the line under the headword line");
    }
    QCOMPARE(top_of_line, top_of_headword);
    QVERIFY(line->mapTo(app.window.get(), QPoint(0, 0)).x()
            >= headword->mapTo(app.window.get(), QPoint(headword->width(), 0)).x());
    QCOMPARE(tooltip_text(line), knyhy);
    QCOMPARE(line->text(), knyhy);  // selecting it takes it whole
    // Every row of the table is in view (32 px rows would lose the last one under the line).
    ui::TableView *view = app.window->table_view();
    const QTextBlock last_row = view->document()->lastBlock().previous();
    QVERIFY(view->cursorRect(QTextCursor(last_row)).bottom() <= view->viewport()->height());

    // The next table's line takes the same place, with its own tooltip.
    app.look_up(QStringLiteral("доброго"));
    QCOMPARE(line->mapTo(app.window.get(), QPoint(0, 0)).y(), headword->mapTo(app.window.get(), QPoint(0, 0)).y());
    QCOMPARE(tooltip_text(line), line->text());
    QVERIFY(line->text().startsWith(QStringLiteral("「доброго」")));
}

int main(int argc, char **argv)
{
    const QStringList size = QString::fromUtf8(qgetenv("VELMORA_TEST_SCREEN")).split(u'x');
    if (size.size() == 2)
        velmora::testing::use_offscreen_screen(size[0].toInt(), size[1].toInt());
    else
        velmora::testing::use_offscreen_screen(1280, 800);
    QApplication app(argc, argv);
    TestFormsLine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_forms_line.moc"
