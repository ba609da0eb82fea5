// The headword line above the table (what the table is a table of) and the whole table taken
// away: Ctrl+C and the context menu's item put the line and the table on the clipboard as
// tab-separated text and as an HTML table.

#include "app_harness.h"
#include "html/page.h"
#include "patience.h"
#include "ui/table_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using velmora::testing::AppHarness;

namespace {

// The rows of every table in an HTML document, each cell's text, read with the program's own
// page reader.
QList<QStringList> html_rows(const QString &html, QString *paragraph)
{
    using namespace velmora::html;
    const Page page = Page::parse(html);
    ElementQuery p;
    p.tags = QStringList{QStringLiteral("p")};
    const NodeId first_p = page.find_first(page.document(), p);
    *paragraph = first_p == no_node ? QString() : page.element_text(first_p, u" ");
    ElementQuery tr;
    tr.tags = QStringList{QStringLiteral("tr")};
    ElementQuery cell;
    cell.tags = QStringList{QStringLiteral("td"), QStringLiteral("th")};
    QList<QStringList> rows;
    for (const NodeId row : page.find_all(page.document(), tr)) {
        QStringList cells;
        for (const NodeId c : page.find_all(row, cell))
            cells << page.element_text(c, u" ");
        rows << cells;
    }
    return rows;
}

}  // namespace

class TestHeadwordAndCopy : public QObject {
    Q_OBJECT
private slots:
    void shows_the_headword_line_data();
    void shows_the_headword_line();
    void a_register_choice_shows_its_own_line();
    void the_line_goes_with_the_table();
    void register_buttons_tell_the_entries_apart();
    void a_word_typed_in_lower_case_shows_the_common_noun();
    void copies_the_whole_table_data();
    void copies_the_whole_table();
    void copy_without_a_table_leaves_the_clipboard();
    void copies_the_selected_cells_data();
    void copies_the_selected_cells();
    void the_menu_lists_each_copy_and_its_shortcut_once();
};

void TestHeadwordAndCopy::shows_the_headword_line_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QStringList>("dialogs");

    QTest::newRow("a noun with its gender and sense")
        << QStringLiteral("замок") << QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)")
        << true << QStringList();
    QTest::newRow("a feminine noun") << QStringLiteral("книги")
                                     << QStringLiteral("кни\u0301га — іменник жіночого роду（名詞・女性）") << true
                                     << QStringList();
    QTest::newRow("an imperfective verb")
        << QStringLiteral("читаю") << QStringLiteral("чита\u0301ти — дієслово недоконаного виду（動詞・不完了体）")
        << true << QStringList();
    QTest::newRow("a plural-only noun") << QStringLiteral("ножиці")
                                        << QStringLiteral("но\u0301жиці — іменник множинний（名詞・複数のみ）") << true
                                        << QStringList();
    QTest::newRow("a perfective verb, looked up by a form")
        << QStringLiteral("прочитаю") << QStringLiteral("прочита\u0301ти — дієслово доконаного виду（動詞・完了体）")
        << true << QStringList();
    QTest::newRow("an adjective") << QStringLiteral("доброго") << QStringLiteral("до\u0301брий — прикметник（形容詞）")
                                  << true << QStringList();
    QTest::newRow("a word without forms: its line with the note, and the notice")
        << QStringLiteral("дуже")
        << QStringLiteral("ду\u0301же — прислівник（副詞）, незмінювана словникова одиниця（不変化語）") << false
        << QStringList{QStringLiteral("検索結果|原型「дуже」の変化表が見つかりませんでした。")};
}

void TestHeadwordAndCopy::shows_the_headword_line()
{
    QFETCH(QString, input);
    QFETCH(QString, line);
    QFETCH(bool, table);
    QFETCH(QStringList, dialogs);

    AppHarness app;
    app.window->show();
    app.look_up(input);
    QLabel *label = app.window->headword_line();
    QCOMPARE(label->objectName(), QStringLiteral("headword_line"));
    QCOMPARE(label->text(), line);
    QVERIFY(label->isVisible());
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Its letters are as large as the table's.
    QCOMPARE(QFontInfo(label->font()).pixelSize(), QFontInfo(app.window->table_view()->font()).pixelSize());
    QCOMPARE(app.view_lines().size() > 1, table);
    QCOMPARE(app.take_dialogs(), dialogs);
}

void TestHeadwordAndCopy::a_register_choice_shows_its_own_line()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("замок"));
    const QList<QPushButton *> buttons = app.register_buttons();
    QCOMPARE(buttons.size(), 2);
    app.click(buttons[1]);
    QCOMPARE(app.window->headword_line()->text(),
             QStringLiteral("замо\u0301к — іменник чоловічого роду（名詞・男性）(пристрій)"));
    // Back to the first entry: its line again, from the page kept for it.
    QCOMPARE(app.register_buttons().size(), 2);
    app.click(app.register_buttons()[0]);
    QCOMPARE(app.window->headword_line()->text(),
             QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)"));
    // Looked up again (from the kept result): the same line.
    app.look_up(QStringLiteral("книги"));
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(app.window->headword_line()->text(),
             QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)"));
}

// A lookup that ends without a table of its word, or with a choice of lemmas, shows no
// line of the word before.
void TestHeadwordAndCopy::the_line_goes_with_the_table()
{
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.window->headword_line()->isVisible());
    app.look_up(QStringLiteral("брав"));  // two lemmas: a picker, no table
    QVERIFY(app.window->lemma_picker()->isVisible());
    QVERIFY(!app.window->headword_line()->isVisible());
    QCOMPARE(app.window->headword_line()->text(), QString());

    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.window->headword_line()->isVisible());
    app.declension.set_status_for("POST", 500);
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.take_dialogs().size(), 1);
    QVERIFY(!app.window->headword_line()->isVisible());
}

// Each button keeps its text; once an entry's article was shown, its button's tooltip and
// accessible description give its headword line, and the shown entry's button says so.
void TestHeadwordAndCopy::register_buttons_tell_the_entries_apart()
{
    const QString building = QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)");
    const QString lock = QStringLiteral("замо\u0301к — іменник чоловічого роду（名詞・男性）(пристрій)");
    const auto tips = [](const QList<QPushButton *> &buttons) {
        QStringList out;
        for (QPushButton *b : buttons) {
            if (b->accessibleDescription() != b->toolTip())
                return QStringList{QStringLiteral("description differs: ") + b->accessibleDescription()};
            out << b->text() + u'|' + b->toolTip();
        }
        return out;
    };
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(tips(app.register_buttons()),
             (QStringList{QStringLiteral("за\u0301мок 1|表示中: ") + building, QStringLiteral("замо\u0301к 2|")}));
    app.click(app.register_buttons()[1]);
    QCOMPARE(
        tips(app.register_buttons()),
        (QStringList{QStringLiteral("за\u0301мок 1|") + building, QStringLiteral("замо\u0301к 2|表示中: ") + lock}));
    // Looked up again later in the run (the entry its search shows, as on a fresh run), the
    // entries seen are still told apart.
    app.look_up(QStringLiteral("книги"));
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(
        tips(app.register_buttons()),
        (QStringList{QStringLiteral("за\u0301мок 1|表示中: ") + building, QStringLiteral("замо\u0301к 2|") + lock}));
}

void TestHeadwordAndCopy::a_word_typed_in_lower_case_shows_the_common_noun()
{
    const QString place = QStringLiteral(
        "Наді\u0301я — іменник жіночого роду（名詞・女性）(населений пункт в Україні)");
    const QString hope = QStringLiteral("наді\u0301я — іменник жіночого роду（名詞・女性）");
    AppHarness app;
    app.window->show();
    // Typed with a capital: the village, listed first by the service.
    app.look_up(QStringLiteral("Надія"));
    QCOMPARE(app.window->headword_line()->text(), place);
    QVERIFY(app.register_buttons()[0]->font().bold());

    // Typed in lower case: the common noun's line and table; the status reads as after any
    // search, and the picker keeps both entries, the second current.
    app.look_up(QStringLiteral("надія"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.window->headword_line()->text(), hope);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: надія）"));
    const QList<QPushButton *> buttons = app.register_buttons();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(!buttons[0]->font().bold());
    QVERIFY(buttons[1]->font().bold());
    QCOMPARE(buttons[0]->toolTip(), place);
    QCOMPARE(buttons[1]->toolTip(), QStringLiteral("表示中: ") + hope);
}

void TestHeadwordAndCopy::copies_the_whole_table_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+C in the view") << QStringLiteral("keys");
    QTest::newRow("the context menu's item") << QStringLiteral("menu");
}

void TestHeadwordAndCopy::copies_the_whole_table()
{
    QFETCH(QString, how);
    AppHarness app;
    app.window->show();
    app.look_up(QStringLiteral("замок"));
    velmora::ui::TableView *view = app.window->table_view();
    const QString line = app.window->headword_line()->text();
    QVERIFY(!line.isEmpty());
    const QString forms = app.window->forms_line()->text();
    QCOMPARE(forms, QStringLiteral("「замок」の形: 単数・主格 ／ 単数・対格"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    if (how == u"keys") {
        QVERIFY(!view->textCursor().hasSelection());
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    } else {
        // A selection of part of a line does not narrow the menu's whole-table copy.
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QAction *action = view->copy_table_action();
        QCOMPARE(action->text(), QStringLiteral("表全体をコピー"));
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    QCOMPARE(app.status(), QStringLiteral("表全体をコピーしました"));

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasText());
    QVERIFY(data->hasHtml());

    // Plain text: the line, the forms line, then one line per row of the view, cells between
    // tabs, without the columns no row uses.
    QStringList text_lines = data->text().split(u'\n');
    QCOMPARE(text_lines.takeLast(), QString());  // every line ends in a line end
    QCOMPARE(text_lines.takeFirst(), line);
    QCOMPARE(text_lines.takeFirst(), forms);
    QStringList view_lines = app.view_lines();
    view_lines.removeLast();  // the view's empty last line
    QCOMPARE(text_lines.size(), view_lines.size());
    QVERIFY(text_lines.size() > 5);
    qsizetype widest = 0;
    for (qsizetype i = 0; i < view_lines.size(); ++i) {
        QStringList shown = view_lines[i].split(u'\t');
        const QStringList copied = text_lines[i].split(u'\t');
        QVERIFY2(shown.size() >= copied.size(), qPrintable(text_lines[i]));
        while (shown.size() > copied.size()) {
            QCOMPARE(shown.last(), QString());
            shown.removeLast();
        }
        QCOMPARE(copied, shown);
        widest = std::max(widest, copied.size());
    }
    QCOMPARE(widest, qsizetype(3));  // the case, singular, plural
    QCOMPARE(text_lines[0], QStringLiteral("\tоднина（単数）\tмножина（複数）"));

    // HTML: the line and the forms line in a paragraph each, then a table of the same cells,
    // header row first.
    QString paragraph;
    const QList<QStringList> rows = html_rows(data->html(), &paragraph);
    QCOMPARE(paragraph, line);
    QVERIFY(data->html().contains(QStringLiteral("</p><p>") + forms + QStringLiteral("</p><table")));
    QCOMPARE(rows.size(), text_lines.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i], text_lines[i].split(u'\t'));
    QVERIFY(data->html().contains(QStringLiteral("<tr><th></th><th>однина（単数）</th>")));

    // The status goes back to empty after a while, as after a cell's copy.
    QTRY_COMPARE_WITH_TIMEOUT(app.status(), QString(), velmora::testing::PATIENCE_MS);
}

void TestHeadwordAndCopy::copy_without_a_table_leaves_the_clipboard()
{
    AppHarness app;
    app.window->show();
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    velmora::ui::TableView *view = app.window->table_view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("вставка"));
    app.look_up(QStringLiteral("дуже"));  // found, but without a table
    QVERIFY(app.window->headword_line()->isVisible());
    view->copy_table_action()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("вставка"));
    QCOMPARE(app.status(), QString());
}

namespace {

// Opens the view's context menu at the top left of its text, as a right click does.
QMenu *open_context_menu(velmora::ui::TableView *view)
{
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The menu's items as "text|shortcut|enabled", separators left out; the text without its
// accelerator marks.
QStringList menu_items(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        items << QString(action->text()).remove(u'&') + u'|' + action->shortcut().toString() + u'|'
                + (action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    return items;
}

}  // namespace

void TestHeadwordAndCopy::copies_the_selected_cells_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+C in the view") << QStringLiteral("keys");
    QTest::newRow("the context menu's コピー") << QStringLiteral("menu");
}

// Two whole lines selected (each ends in empty cells): Ctrl+C and コピー copy those cells, as
// text without a stray tab and as an HTML table, not the whole table.
void TestHeadwordAndCopy::copies_the_selected_cells()
{
    QFETCH(QString, how);
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    velmora::ui::TableView *view = app.window->table_view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(view->textCursor().hasSelection());
    const QStringList lines = app.view_lines();
    QVERIFY2(lines[1].endsWith(u'\t') && lines[2].endsWith(u'\t'), "the lines chosen have no empty cells at their end");

    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    if (how == u"keys") {
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    } else {
        QMenu *menu = open_context_menu(view);
        QVERIFY(menu);
        QAction *copy = view->copy_selection_action();
        QVERIFY(menu->actions().contains(copy));
        QCOMPARE(copy->text(), QStringLiteral("コピー"));
        copy->trigger();
        menu->close();
    }
    auto without_end_tabs = [](QString line) {
        while (line.endsWith(u'\t'))
            line.chop(1);
        return line;
    };
    const QString expected = without_end_tabs(lines[1]) + u'\n' + without_end_tabs(lines[2]);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), expected);
    QString paragraph;
    const QList<QStringList> rows = html_rows(data->html(), &paragraph);
    QCOMPARE(paragraph, QString());  // the headword line is the whole table's
    QCOMPARE(rows,
             (QList<QStringList>{without_end_tabs(lines[1]).split(u'\t'), without_end_tabs(lines[2]).split(u'\t')}));
    QVERIFY(app.status().startsWith(QStringLiteral("コピーしました: ")));
    QTRY_COMPARE_WITH_TIMEOUT(app.status(), QString(), velmora::testing::PATIENCE_MS);
}

// The view's menu: 表全体をコピー first, then コピー in place of the view's own copy, and Ctrl+C
// beside whichever of them it would do now, never beside both.
void TestHeadwordAndCopy::the_menu_lists_each_copy_and_its_shortcut_once()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    velmora::ui::TableView *view = app.window->table_view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    const QString ctrl_c = QKeySequence(QKeySequence::Copy).toString();

    QMenu *menu = open_context_menu(view);
    QVERIFY(menu);
    QStringList items = menu_items(menu);
    QCOMPARE(items.mid(0, 2),
             (QStringList{QStringLiteral("表全体をコピー|") + ctrl_c + QStringLiteral("|on"),
                          QStringLiteral("コピー||off")}));
    QCOMPARE(items.filter(ctrl_c).size(), 1);
    menu->close();

    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    menu = open_context_menu(view);
    QVERIFY(menu);
    items = menu_items(menu);
    QCOMPARE(items.mid(0, 2),
             (QStringList{QStringLiteral("表全体をコピー||on"),
                          QStringLiteral("コピー|") + ctrl_c + QStringLiteral("|on")}));
    QCOMPARE(items.filter(ctrl_c).size(), 1);
    // Select All keeps its own shortcut.
    QCOMPARE(items.filter(QKeySequence(QKeySequence::SelectAll).toString()).size(), 1);
    menu->close();
}

QTEST_MAIN(TestHeadwordAndCopy)
#include "tst_headword_and_copy.moc"
