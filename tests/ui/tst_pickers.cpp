// The register picker: same-spelled entries of the declension service, each fetched by a
// postback in the lookup's own session.

#include "app_harness.h"
#include "fixture_pages.h"
#include "patience.h"

#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The current entry is marked by a dynamic property, not by its text. A button without the
// property reads as false and gets no suffix, so one list comparison checks order, text and choice
// together.
QStringList labels(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (auto *b : buttons)
        texts << b->text() + (b->property("velmora_current").toBool() ? QStringLiteral(" [current]") : QString());
    return texts;
}

// The first field of that name wins. The marker for a missing field keeps it distinct from one
// sent with an empty value.
QString post_field(const QList<std::pair<QString, QString>> &fields, const QString &name)
{
    for (const auto &[n, v] : fields)
        if (n == name)
            return v;
    return QStringLiteral("(absent)");
}

}  // namespace

// Each test builds its own AppHarness, so replies and statuses set up in one do not carry over to
// the next. The usual path is a lookup, a click on a register button, then checks of the dialogs,
// the status, the table lines and the requests the fake service logged.
class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void register_with_two_entries_shows_the_first_and_the_picker();
    void choosing_an_entry_posts_back_in_the_same_session();
    void choosing_the_current_entry_again_posts_the_same_choice();
    void choice_answered_without_table_still_rebuilds_the_picker();
    void page_without_form_reports_and_keeps_the_picker();
    void failed_choice_reports_and_keeps_picker_and_table();
    void new_lookup_hides_the_picker();
    void a_register_of_many_entries_shows_a_bounded_wrapping_picker();
    void many_lemmas_show_a_bounded_wrapping_picker();
    void register_tooltips_show_the_stress_marks();
};

void TestPickers::register_with_two_entries_shows_the_first_and_the_picker()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: замок）"));
    QVERIFY(app.window->register_picker()->isVisible());
    QVERIFY(app.window->lemma_picker()->isHidden());
    const QList<QPushButton *> buttons = app.register_buttons();
    // The stress mark sits on a different vowel in the two labels, and the number gives the
    // position, counted from one. The first entry is current without a click, because the lookup
    // already shows its table.
    QCOMPARE(labels(buttons), (QStringList{QStringLiteral("за́мок 1 [current]"), QStringLiteral("замо́к 2")}));
    QVERIFY(buttons[0]->font().bold());
    QVERIFY(!buttons[1]->font().bold());
    QVERIFY(buttons[0]->styleSheet().contains(QStringLiteral("gold")));
    QVERIFY(!buttons[1]->styleSheet().contains(QStringLiteral("gold")));
    QCOMPARE(app.window->register_picker()->findChild<QLabel *>()->text(), QStringLiteral("同音異義語選択："));
    QCOMPARE(app.window->controller().current_register_entries().size(), 2);
}

void TestPickers::choosing_an_entry_posts_back_in_the_same_session()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    // The first entry's table is kept for the end of the test, where choosing that entry again
    // must bring back the same lines.
    const QStringList building = app.view_lines();
    // The loop overwrites the list at each POST, so it ends with the cookies of the latest one,
    // the search. Exactly one cookie is expected, which keeps the later comparison from passing on
    // two empty lists.
    QList<QByteArray> search_cookies;
    for (const LoggedRequest &request : app.declension.requests())
        if (request.method == "POST")
            search_cookies = request.cookies();
    QCOMPARE(search_cookies.size(), 1);

    app.click(app.register_buttons().at(1));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（同音異義語 2）"));

    const LoggedRequest post = app.declension.requests().last();  // a choice prepares no form page
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, QByteArray("/dictua/"));
    // An equal cookie ties the choice to the session of the search; a fresh session would carry
    // another cookie or none.
    QCOMPARE(post.cookies(), search_cookies);
    const auto fields = app.declension.last_post_fields();
    QCOMPARE(post_field(fields, QStringLiteral("__EVENTTARGET")), QStringLiteral("ctl00$ContentPlaceHolder1$dgv"));
    // The postback counts rows from zero while the label and the status count from one: the button
    // at index 1 reads 2, sends Select$1 and ends with 2 in the status.
    QCOMPARE(post_field(fields, QStringLiteral("__EVENTARGUMENT")), QStringLiteral("Select$1"));
    // The search box must be left out altogether; an empty value would fail here too.
    QCOMPARE(post_field(fields, QStringLiteral("ctl00$ContentPlaceHolder1$tsearch")), QStringLiteral("(absent)"));
    // The raw body is checked because decoded fields hide the escaping. The dollar sign becomes
    // %24, so Select$1 is sent as Select%241, where the last 1 is the row number.
    QVERIFY(post.body.contains("__EVENTTARGET=ctl00%24ContentPlaceHolder1%24dgv&__EVENTARGUMENT=Select%241"));
    QVERIFY(app.declension.mismatches().isEmpty());

    QVERIFY(app.view_lines() != building);
    // The labels are polled for, so the picker may be rebuilt shortly after the click returns.
    QTRY_COMPARE_WITH_TIMEOUT(labels(app.register_buttons()),
                              (QStringList{QStringLiteral("за́мок 1"), QStringLiteral("замо́к 2 [current]")}),
                              velmora::testing::PATIENCE_MS);

    // The next choice takes its form (and view state) from the page just shown.
    app.click(app.register_buttons().at(0));
    QCOMPARE(app.status(), QStringLiteral("完了（同音異義語 1）"));
    QVERIFY(app.declension.mismatches().isEmpty());
    QCOMPARE(app.view_lines(), building);
}

void TestPickers::choosing_the_current_entry_again_posts_the_same_choice()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    const QStringList before = app.view_lines();
    // Choosing the entry already shown is not skipped: it must post Select$0, and the reply must
    // leave the same table and the same current mark.
    app.click(app.register_buttons().at(0));
    QCOMPARE(post_field(app.declension.last_post_fields(), QStringLiteral("__EVENTARGUMENT")),
             QStringLiteral("Select$0"));
    QTRY_COMPARE_WITH_TIMEOUT(labels(app.register_buttons()),
                              (QStringList{QStringLiteral("за́мок 1 [current]"), QStringLiteral("замо́к 2")}),
                              velmora::testing::PATIENCE_MS);
    QCOMPARE(app.view_lines(), before);
}

void TestPickers::choice_answered_without_table_still_rebuilds_the_picker()
{
    AppHarness app;
    // The reply to the second entry is replaced by a page that yields no table. The choice still
    // counts as completed: the view is emptied to one blank line, a dialog says so, and the mark
    // moves to the entry chosen.
    app.declension.add_choice_result(QStringLiteral("Select$1"), read_fixture(QStringLiteral("declension/duzhe.html")),
                                     QStringLiteral("замок"));
    app.look_up(QStringLiteral("замок"));
    app.click(app.register_buttons().at(1));
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("検索結果|変化表が見つかりませんでした。")});
    QCOMPARE(app.view_lines(), QStringList{QString()});
    QCOMPARE(app.status(), QStringLiteral("完了（同音異義語 2）"));
    QTRY_COMPARE_WITH_TIMEOUT(labels(app.register_buttons()),
                              (QStringList{QStringLiteral("за́мок 1"), QStringLiteral("замо́к 2 [current]")}),
                              velmora::testing::PATIENCE_MS);
}

void TestPickers::page_without_form_reports_and_keeps_the_picker()
{
    AppHarness app;
    QByteArray formless = read_fixture(QStringLiteral("declension/zamok-building.html"));
    // Renaming the form's id leaves the table and the entries readable, so the lookup succeeds and
    // the trouble appears only when a choice needs the form.
    formless.replace("id=\"form1\"", "id=\"form2\"");
    app.declension.add_search_result(QStringLiteral("замок"), formless);
    app.look_up(QStringLiteral("замок"));
    const QStringList table = app.view_lines();
    // Requests of every method are counted, so an equal number afterwards shows that the choice
    // stopped before sending anything, a GET included.
    const int posts_before = int(app.declension.requests().size());

    app.click(app.register_buttons().at(1));
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("エラー|フォームが見つかりません")});
    QCOMPARE(app.status(), QString());
    QCOMPARE(int(app.declension.requests().size()), posts_before);
    QCOMPARE(app.view_lines(), table);
    // With no new page loaded, the first entry stays current, matching the table still on view.
    QCOMPARE(labels(app.register_buttons()),
             (QStringList{QStringLiteral("за́мок 1 [current]"), QStringLiteral("замо́к 2")}));
}

void TestPickers::failed_choice_reports_and_keeps_picker_and_table()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    const QStringList table = app.view_lines();
    // The failure is set after the lookup because the search is itself a POST and would fail as
    // well.
    app.declension.set_status_for("POST", 500);
    app.click(app.register_buttons().at(1));
    const QStringList shown = app.take_dialogs();
    QCOMPARE(shown.size(), 1);
    // Only the fixed beginning and the code 500 are checked, which leaves the wording between them
    // free.
    QVERIFY2(shown[0].startsWith(QStringLiteral("エラー|同音異義語の取得に失敗しました: ")), qPrintable(shown[0]));
    QVERIFY(shown[0].contains(QStringLiteral("500")));
    QCOMPARE(app.status(), QString());
    QCOMPARE(app.view_lines(), table);
    QCOMPARE(labels(app.register_buttons()),
             (QStringList{QStringLiteral("за́мок 1 [current]"), QStringLiteral("замо́к 2")}));
}

void TestPickers::new_lookup_hides_the_picker()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    QVERIFY(app.window->register_picker()->isVisible());
    // A lone space counts as no word. The old picker and its entries must go even though this
    // lookup ends in an input error, or buttons of the previous word would stay clickable.
    app.look_up(QStringLiteral(" "));
    QVERIFY(app.window->register_picker()->isHidden());
    QVERIFY(app.window->controller().current_register_entries().isEmpty());
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("入力エラー|単語を入力してください。")});
}

namespace {

// The picker's buttons wrap into rows inside a scrolling area that lies within the panel, the
// panel within the window, the window within the screen; the last button can be scrolled to.
void check_fits_the_screen(QFrame *panel, const QList<QPushButton *> &buttons)
{
    // The layouts that the new buttons asked for are done now, inner ones after outer ones.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Frame geometry includes the window's borders and title bar, so these checks cover the whole
    // window and not just its contents.
    const QRect screen = panel->screen()->availableGeometry();
    QVERIFY2(panel->window()->frameGeometry().width() <= screen.width(),
             qPrintable(QString::number(panel->window()->frameGeometry().width())));
    QVERIFY2(panel->window()->frameGeometry().height() <= screen.height(),
             qPrintable(QString::number(panel->window()->frameGeometry().height())));
    auto *area = panel->findChild<QScrollArea *>(QStringLiteral("picker_buttons"));
    QVERIFY(area);
    QVERIFY(panel->rect().contains(QRect(area->mapTo(panel, QPoint(0, 0)), area->size())));
    QWidget *content = area->widget();
    // Positions are taken relative to the scrolled content, so they do not depend on the scroll
    // position. QRect::right is the last pixel inside: a button at 0 that is 300 wide ends at 299
    // and just fits a viewport of 300. Staying within that width means no sideways scrolling.
    for (QPushButton *button : buttons) {
        const QRect on_content(button->mapTo(content, QPoint(0, 0)), button->size());
        QVERIFY2(content->rect().contains(on_content), qPrintable(button->text()));
        QVERIFY2(on_content.right() < area->viewport()->width(), qPrintable(button->text()));
    }
    // Wrapped: more than one row of buttons.
    QVERIFY(buttons.first()->mapTo(content, QPoint(0, 0)).y() < buttons.last()->mapTo(content, QPoint(0, 0)).y());
    // The last button is scrolled to first and measured against the viewport afterwards; before
    // that it may lie below the visible part.
    area->ensureWidgetVisible(buttons.last());
    const QRect last_in_view(buttons.last()->mapTo(area->viewport(), QPoint(0, 0)), buttons.last()->size());
    QVERIFY(area->viewport()->rect().contains(last_in_view));
}

}  // namespace

void TestPickers::a_register_of_many_entries_shows_a_bounded_wrapping_picker()
{
    AppHarness app;
    const QByteArray page = register_page_with_rows(100'000);
    // The limit is 8,388,608 bytes, so 100,000 rows leave less than 84 bytes for each on average.
    QVERIFY(page.size() < 8 * 1024 * 1024);
    app.declension.add_search_result(QStringLiteral("замок"), page);
    app.look_up(QStringLiteral("замок"));
    QCOMPARE(app.take_dialogs(), QStringList());
    QCOMPARE(app.status(), QStringLiteral("完了（原型: замок）"));
    // The controller keeps all the entries; the limit of 100 applies to the buttons made for them.
    QCOMPARE(app.window->controller().current_register_entries().size(), 100'000);
    QFrame *panel = app.window->register_picker();
    // The search covers every button under the panel, hidden ones too, so surplus buttons that
    // were created but not shown would be counted.
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 100);
    QCOMPARE(app.register_buttons().first()->text(), QStringLiteral("замок 1"));
    QCOMPARE(app.register_buttons().last()->text(), QStringLiteral("замок 100"));
    auto *note = panel->findChild<QLabel *>(QStringLiteral("picker_more_note"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("候補が多いため、全100000件のうち最初の100件だけを表示しています。"));
    check_fits_the_screen(panel, app.register_buttons());
    // The table of the first entry is shown under the picker.
    QVERIFY(app.view_lines().join(u'\n').contains(QStringLiteral("за́мок")));
}

void TestPickers::many_lemmas_show_a_bounded_wrapping_picker()
{
    AppHarness app;
    app.lemma.add_page(QStringLiteral("слова"), lemma_page_with_headings(150));
    app.look_up(QStringLiteral("слова"));
    QFrame *panel = app.window->lemma_picker();
    QVERIFY(panel->isVisible());
    QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 100);
    auto *note = panel->findChild<QLabel *>(QStringLiteral("picker_more_note"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("候補が多いため、全150件のうち最初の100件だけを表示しています。"));
    check_fits_the_screen(panel, buttons);
    // A button past the first row still chooses its lemma.
    QPushButton *last = buttons.last();
    // The words count from zero, so the hundredth button carries number 99.
    const QString lemma = QStringLiteral("лема") + letters_word(99);
    QCOMPARE(last->text(), lemma);
    // The reply must be registered before the click, which starts the search for this made-up
    // lemma at once. Any page with a table will do, so an existing one is borrowed.
    app.declension.add_search_result(lemma, read_fixture(QStringLiteral("declension/knyha.html")));
    app.click(last);
    QCOMPARE(app.status(), QStringLiteral("完了（原型: %1）").arg(lemma));
}

namespace {

// The tooltip on screen, if one is shown.
QLabel *shown_tooltip()
{
    // The tooltip's class is private to Qt and can only be recognised by name. It derives from
    // QLabel, which makes the cast valid. Null means that none is visible yet, so callers poll.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel *>(widget);
    return nullptr;
}

}  // namespace

// Stress is what tells same-spelled entries apart: the tooltip shows the headword line as plain
// text, the accessible description's string, and draws its stress marks (the desktop's usual
// sans-serif here, DejaVu Sans, draws none over Cyrillic letters).
void TestPickers::register_tooltips_show_the_stress_marks()
{
    AppHarness app;
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    app.look_up(QStringLiteral("замок"));
    QPushButton *button = app.register_buttons().at(0);
    const QString tip = button->toolTip();
    // U+0301 is the combining acute accent that follows the vowel it marks. Writing it as an
    // escape makes the expected sequence plain, whatever way an editor draws it.
    QVERIFY2(tip.contains(QStringLiteral("за\u0301мок — ")), qPrintable(tip));
    QCOMPARE(tip, button->accessibleDescription());

    // The event needs the same point twice, in the button's coordinates and in the screen's.
    const QPoint at = button->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &help);
    QLabel *label = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((label = shown_tooltip()), velmora::testing::PATIENCE_MS);
    QCOMPARE(label->text(), tip);
    QVERIFY(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()));
    // The picture is taken before the next tip appears, because Qt may reuse or delete this label
    // when the text changes.
    const QImage stressed = label->grab().toImage();

    // The same tip without its stress marks, in the same place, looks different.
    QString unstressed = tip;
    unstressed.remove(QChar(0x0301));
    QToolTip::showText(button->mapToGlobal(at), unstressed, button);
    // The text is awaited, not mere visibility, since the stressed tip may still be on screen.
    // With no tooltip the comparison gets an empty string instead of reading through a null
    // pointer.
    QTRY_COMPARE_WITH_TIMEOUT(shown_tooltip() ? shown_tooltip()->text() : QString(), unstressed,
                              velmora::testing::PATIENCE_MS);
    const QImage plain = shown_tooltip()->grab().toImage();
    // Equal sizes come first, so that a difference between the pictures lies in what is drawn and
    // not in the tooltip's dimensions.
    QCOMPARE(plain.size(), stressed.size());
    QVERIFY2(plain != stressed, "the tooltip draws no stress mark");
    QToolTip::hideText();
}

// The macro supplies main with the QApplication that widgets need. The moc file is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
