// The main window as the user first sees it: its widgets, texts, letter sizes and order.

#include "app_harness.h"
#include "patience.h"
#include "ui/column_ruler.h"
#include "ui/table_view.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFrame>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

// Drives the real window with key, mouse and focus events and checks its widgets, dialogs and
// status line, and the requests that the local fake services logged. Each test builds its own
// AppHarness, so no window or request log carries over; the system clipboard is the one thing the
// tests share. QtTest runs a function ending in _data first and then calls the function of the
// same name once per row, so the columns and the QFETCH lines must agree in name and type. Where a
// lookup is expected, the checks come after the harness has let it finish; where input must be
// refused, they follow the key press at once.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void widgets_carry_their_names_and_texts_data();
    void widgets_carry_their_names_and_texts();
    void table_area_is_stacked_scrollbar_ruler_view();
    void pickers_start_hidden_and_the_audio_button_disabled();
    void return_anywhere_in_the_window_starts_a_lookup();
    void empty_input_warns_and_makes_no_request();
    void input_without_a_word_warns_and_sends_nothing_data();
    void input_without_a_word_warns_and_sends_nothing();
    void apostrophe_stand_ins_look_up_the_whole_word_data();
    void apostrophe_stand_ins_look_up_the_whole_word();
    void connections_open_ahead_of_the_first_lookup();
    void table_cannot_be_edited_data();
    void table_cannot_be_edited();
    void table_keeps_selection_copy_and_keyboard_scrolling();
    void typing_elsewhere_types_into_the_entry_data();
    void typing_elsewhere_types_into_the_entry();
    void focus_returns_to_the_entry_with_its_text_selected_data();
    void focus_returns_to_the_entry_with_its_text_selected();
};

namespace {

// Types `text` as a keyboard does: each key goes to the widget that has the focus then.
void type(AppHarness &app, const QString &text)
{
    // The focus is read again for every event, press and release alike. Typing "Добрий" in the
    // table sends the press of Д to the table; once that has moved the focus, the release and the
    // other letters go to the entry. Fetching the widget once before the loop would keep typing
    // into the table.
    for (const QChar c : text) {
        // A key's code is its upper-case character, as a keyboard with that layout sends it.
        const auto key = Qt::Key(c.toUpper().unicode());
        // д and Д have the same key code, so the modifier and the text passed along carry the
        // case.
        const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, app.window->focusWidget(), key, QString(c), shift);
        QTest::sendKeyEvent(QTest::Release, app.window->focusWidget(), key, QString(c), shift);
    }
}

// Gives null for a name that no child widget has, so the caller must check the result before using
// it.
QWidget *named(AppHarness &app, const QString &name)
{
    return name == u"text" ? app.window->table_view() : app.window->findChild<QWidget *>(name);
}

}  // namespace

void TestMainWindow::widgets_carry_their_names_and_texts_data()
{
    // Values are streamed into a row in the order the columns are added here. A plain string
    // literal is stored as a QString, which is the type QFETCH must ask for.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("in_top_bar_font");  // else the smaller, regular one of the other buttons
    QTest::newRow("fetch button in the top bar's large bold letters") << "btn_fetch"
                                                                      << "取得" << true;
    QTest::newRow("clipboard button starts off, in smaller letters") << "btn_clipboard"
                                                                     << "クリップボード：OFF" << false;
    QTest::newRow("audio button starts without a recording, in smaller letters") << "btn_audio"
                                                                                 << "🔊 発音" << false;
}

// What a user sees of the buttons' letters: 取得 reads as one with the label and the entry
// before it, large and bold; the other buttons are visibly smaller and regular, though still
// larger than the status line's; and every button's text fits inside it.
void TestMainWindow::widgets_carry_their_names_and_texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, in_top_bar_font);
    AppHarness app;
    // findChild goes by object name and gives null when nothing matches; QVERIFY then leaves the
    // test before the pointer is used.
    auto *button = app.window->findChild<QPushButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), text);

    // The label is found by its text, not by an object name, so changing the text 単語: in the
    // window means changing it here too.
    QLabel *label = nullptr;
    for (QLabel *candidate : app.window->findChildren<QLabel *>())
        if (candidate->text() == u"単語:")
            label = candidate;
    QVERIFY(label);
    auto *status = app.window->findChild<QLabel *>(QStringLiteral("status"));
    QVERIFY(status);
    // As drawn: the fonts the window system resolved, not the ones asked for.
    const QFontInfo shown(button->font());
    const QFontInfo top_bar(label->font());
    QCOMPARE(QFontInfo(app.window->entry()->font()).pixelSize(), top_bar.pixelSize());
    QVERIFY(top_bar.bold());
    // The other buttons have to fit strictly between these two sizes. QFontInfo gives whole
    // pixels, so with a status line of 12 px the top bar needs at least 14 px to leave room for a
    // button at 13.
    QVERIFY2(top_bar.pixelSize() > QFontInfo(status->font()).pixelSize(),
             qPrintable(QStringLiteral("the top bar's letters are %1 px, the status line's %2 px")
                            .arg(top_bar.pixelSize())
                            .arg(QFontInfo(status->font()).pixelSize())));
    if (in_top_bar_font) {
        QCOMPARE(shown.pixelSize(), top_bar.pixelSize());
        QCOMPARE(shown.bold(), true);
        QCOMPARE(shown.family(), top_bar.family());
    } else {
        // Together with the next check this keeps the order status line < button < top bar, with
        // equality failing on either side.
        QVERIFY2(shown.pixelSize() < top_bar.pixelSize(), qPrintable(QString::number(shown.pixelSize())));
        QVERIFY2(shown.pixelSize() > QFontInfo(status->font()).pixelSize(),
                 qPrintable(QString::number(shown.pixelSize())));
        QCOMPARE(shown.bold(), false);
    }
    // Text exactly as wide as the contents rectangle still passes; one pixel more fails, and the
    // message gives both widths.
    QVERIFY2(button->fontMetrics().horizontalAdvance(text) <= button->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px of text in a %2 px button")
                            .arg(button->fontMetrics().horizontalAdvance(text))
                            .arg(button->contentsRect().width())));
}

void TestMainWindow::table_area_is_stacked_scrollbar_ruler_view()
{
    AppHarness app;
    QCOMPARE(app.window->windowTitle(),
             QStringLiteral("ウクライナ語変化表（変化形入力対応・同音異義語対応・発音機能付き）"));
    auto *horizontal = app.window->findChild<QScrollBar *>(QStringLiteral("xsb"));
    auto *ruler = app.window->findChild<QWidget *>(QStringLiteral("header"));
    auto *view = app.window->findChild<ui::TableView *>(QStringLiteral("text"));
    auto *vertical = app.window->findChild<QScrollBar *>(QStringLiteral("ysb"));
    auto *entry = app.window->findChild<QLineEdit *>(QStringLiteral("entry"));
    auto *status = app.window->findChild<QLabel *>(QStringLiteral("status"));
    QVERIFY(horizontal && ruler && view && vertical && entry && status);
    // Positions are mapped to the window because y() is relative to a widget's own parent, and
    // these widgets need not share one. mapTo requires the window to be an ancestor of the widget.
    auto y = [&](QWidget *w) { return w->mapTo(app.window.get(), QPoint(0, 0)).y(); };
    // The top edges must increase strictly from entry to status line, so two of these widgets
    // placed side by side in one row would fail.
    QVERIFY(y(entry) < y(horizontal));
    QVERIFY(y(horizontal) < y(ruler));
    QVERIFY(y(ruler) < y(view));
    QVERIFY(y(view) < y(status));
    QCOMPARE(ruler->height(), 24);
    QVERIFY(vertical->mapTo(app.window.get(), QPoint(0, 0)).x() > view->mapTo(app.window.get(), QPoint(0, 0)).x());
    // The table's letters: regular, smaller than the top bar's and larger than the status
    // line's (the headword line's are the table's, tst_headword_and_copy).
    const QFontInfo table_font(view->font());
    QVERIFY(!table_font.bold());
    QVERIFY2(table_font.pixelSize() < QFontInfo(entry->font()).pixelSize(),
             qPrintable(QString::number(table_font.pixelSize())));
    QVERIFY2(table_font.pixelSize() > QFontInfo(status->font()).pixelSize(),
             qPrintable(QString::number(table_font.pixelSize())));
    // A stressed Cyrillic word is drawn by the table's own font, mark and letters alike: a
    // stress mark taken from a fallback font sits beside its vowel, not on it.
    QTextLayout stressed(QStringLiteral("кни\u0301га"), view->font());
    // A QTextLayout has glyph runs only for lines created between beginLayout and endLayout, so
    // these three calls must come first and in this order.
    stressed.beginLayout();
    stressed.createLine();
    stressed.endLayout();
    const QList<QGlyphRun> runs = stressed.glyphRuns();
    // A glyph run holds glyphs of a single font. If U+0301 came from a fallback font, the word
    // would split into several runs.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].rawFont().familyName(), table_font.family());
    // Glyph index 0 is a font's "missing character" box, so one zero means that the font lacks a
    // letter or the mark.
    for (const quint32 glyph : runs[0].glyphIndexes())
        QVERIFY2(glyph != 0, "a character of кни́га has no glyph in the table's font");
    QCOMPARE(view->lineWrapMode(), QTextEdit::NoWrap);
    // This is the height before any lookup. Once a table is shown the request follows its length,
    // as tst_lookup_flow checks: rows + 2, kept within 9 to 18.
    QCOMPARE(view->requested_lines(), 15);
    QCOMPARE(status->text(), QString());
}

void TestMainWindow::pickers_start_hidden_and_the_audio_button_disabled()
{
    AppHarness app;
    // isHidden asks about the frame itself, whereas !isVisible would also hold for a frame that is
    // merely inside a window not shown.
    QVERIFY(app.window->findChild<QFrame *>(QStringLiteral("homonym_frame"))->isHidden());
    QVERIFY(app.window->findChild<QFrame *>(QStringLiteral("dictua_homonym_frame"))->isHidden());
    QVERIFY(!app.window->audio_button()->isEnabled());
}

void TestMainWindow::return_anywhere_in_the_window_starts_a_lookup()
{
    AppHarness app;
    app.window->entry()->setText(QStringLiteral("книга"));
    // A focused button is the hard case, since it could take the key for itself. The button's
    // text, checked at the end, would change from OFF if it did.
    app.window->clipboard_button()->setFocus();
    // The lookup goes on after the key event returns, so until_idle has to see it through before
    // the searched words and the status are read.
    app.until_idle([&] { QTest::keyClick(app.window->clipboard_button(), Qt::Key_Return); });
    QCOMPARE(app.lemma.searched_words(), QStringList{QStringLiteral("книга")});
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Return is a lookup, not a press of the focused button.
    QCOMPARE(app.window->clipboard_button()->text(), QStringLiteral("クリップボード：OFF"));
}

void TestMainWindow::empty_input_warns_and_makes_no_request()
{
    AppHarness app;
    // A text that is recognisably old is put in the status line, because an empty one could not
    // tell "left alone" from "cleared".
    app.window->set_status(QStringLiteral("前の状態"));
    // Spaces around an ideographic space (U+3000), as Japanese input methods type it: the string
    // is not empty, yet it has to count as no word.
    app.look_up(QStringLiteral("  \u3000 "));
    QCOMPARE(app.take_dialogs(), QStringList{QStringLiteral("入力エラー|単語を入力してください。")});
    // Only the lemma service's log can be expected to be empty; the declension service is asked
    // for its form page as soon as the window is shown.
    QVERIFY(app.lemma.requests().isEmpty());
    QCOMPARE(app.status(), QStringLiteral("前の状態"));
}

void TestMainWindow::input_without_a_word_warns_and_sends_nothing_data()
{
    const QString no_cyrillic = QStringLiteral(
        "入力エラー|ウクライナ語の単語をキリル文字で入力してください。"
        "キリル文字は、デスクトップのキーボード配列にウクライナ語を追加して切り替えると入力できます。"
        "または、辞書やウェブページの単語をコピーして入力欄に貼り付けてください"
        "（「クリップボード：ON」にすると、コピーした語がそのまま入力欄に入ります）。");
    const QString too_long = QStringLiteral(
        "入力エラー|入力された語が長すぎます。ウクライナ語の単語は64文字までとして扱うため、"
        "検索しませんでした。調べたい単語だけを入力してください。");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("a word in Latin letters") << QStringLiteral("kniga") << no_cyrillic;
    QTest::newRow("digits") << QStringLiteral("123") << no_cyrillic;
    // Too long and without Cyrillic at once: the dialog about the letters has to win over the one
    // about the length.
    QTest::newRow("a long Latin paste") << QString(10'000, u'x') << no_cyrillic;
    QTest::newRow("a paste of 10,000 Cyrillic letters") << QString(10'000, u'к') << too_long;
    // One letter past the 64 that the message names, so this row pins the limit where the
    // 10,000-letter paste only shows that there is one.
    QTest::newRow("65 letters") << QString(65, u'к') << too_long;
}

// Nothing that could not be a Ukrainian word reaches either dictionary; the dialog says why,
// and the table shown before stays.
void TestMainWindow::input_without_a_word_warns_and_sends_nothing()
{
    QFETCH(QString, input);
    QFETCH(QString, dialog);
    AppHarness app;
    // A successful lookup comes first, so that there is a table, a status and an enabled audio
    // button for the refused input to leave alone.
    app.look_up(QStringLiteral("книги"));
    const QStringList table = app.view_lines();
    const QString status = app.status();
    QVERIFY(app.take_dialogs().isEmpty());

    app.window->entry()->setFocus();
    app.window->entry()->setText(input);
    // A bare key click, with no waiting after it: the input must be refused and the dialog raised
    // while the key event is still being handled.
    QTest::keyClick(app.window->entry(), Qt::Key_Return);
    QCOMPARE(app.take_dialogs(), QStringList{dialog});
    QCOMPARE(app.view_lines(), table);
    QCOMPARE(app.status(), status);
    QVERIFY(app.window->audio_button()->isEnabled());

    // The next lookup's requests are the only ones after the first lookup's: one lemma
    // search and one table search each.
    app.look_up(QStringLiteral("добрий"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: добрий）"));
    // The list is compared whole, so a search sent for the refused input would appear between
    // these two words, even if it went out late.
    QCOMPARE(app.lemma.searched_words(), (QStringList{QStringLiteral("книги"), QStringLiteral("добрий")}));
    // Only POSTs are searches; the GETs in the same log fetch form pages. Each comparison adds 0
    // or 1, so two lookups give 2.
    qsizetype searches = 0;
    for (const LoggedRequest &request : app.declension.requests())
        searches += request.method == "POST";
    QCOMPARE(searches, 2);
}

void TestMainWindow::apostrophe_stand_ins_look_up_the_whole_word_data()
{
    // These marks, U+0060, U+02BB and U+2019, must all reach the lemma service as the plain
    // apostrophe U+0027. A mark taken as the end of a word would send only a part such as "м" or
    // "ясо".
    QTest::addColumn<QString>("input");
    QTest::newRow("a backtick") << QStringLiteral("м`ясо");
    QTest::newRow("a turned comma") << QStringLiteral("м\u02BBясо");
    QTest::newRow("a right single quotation mark") << QStringLiteral("м\u2019ясо");
}

void TestMainWindow::apostrophe_stand_ins_look_up_the_whole_word()
{
    QFETCH(QString, input);
    AppHarness app;
    app.look_up(input);
    QCOMPARE(app.lemma.searched_words(), QStringList{QStringLiteral("м'ясо")});
}

void TestMainWindow::connections_open_ahead_of_the_first_lookup()
{
    AppHarness app;
    // The window opens the TLS connections to both services when it is shown; it sends
    // nothing but the declension service's form page, prepared for the first search.
    QTRY_COMPARE_WITH_TIMEOUT(app.lemma.server().tls_handshakes_completed(), 1, velmora::testing::PATIENCE_MS);
    QTRY_COMPARE_WITH_TIMEOUT(app.declension.server().tls_handshakes_completed(), 1, velmora::testing::PATIENCE_MS);
    QVERIFY(app.lemma.requests().isEmpty());
    QCOMPARE(app.declension.requests().size(), 1);
    QCOMPARE(app.declension.requests()[0].method, QByteArray("GET"));
    QCOMPARE(app.declension.requests()[0].path, QByteArray("/dictua/"));
    // The first lookup then travels over them.
    app.look_up(QStringLiteral("книги"));
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    // Still one accepted connection on each server after the lookup: had it opened a new one
    // instead of using the one made ahead, the count would be 2.
    QCOMPARE(app.lemma.server().connections_accepted(), 1);
    QCOMPARE(app.declension.server().connections_accepted(), 1);
}

// The table is for reading and copying: no key typed in it changes it.
void TestMainWindow::table_cannot_be_edited_data()
{
    QTest::addColumn<QKeySequence>("first");  // pressed in the table
    QTest::addColumn<QString>("typed");       // then typed
    QTest::addColumn<QString>("entry");       // the entry's text afterwards
    // The only row whose typing changes the entry: the letters leave the table and replace
    // "книги". In the other rows the entry must keep its word, so cut, paste, Delete and Backspace
    // may not be passed on to it either.
    QTest::newRow("select all, then the next word")
        << QKeySequence(QKeySequence::SelectAll) << QStringLiteral("книга") << QStringLiteral("книга");
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste) << QString() << QStringLiteral("книги");
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << QString() << QStringLiteral("книги");
    // "<delete>" and "<backspace>" are markers that the test turns into a key press, since type()
    // can send only characters.
    QTest::newRow("select all, then delete")
        << QKeySequence(QKeySequence::SelectAll) << QStringLiteral("<delete>") << QStringLiteral("книги");
    QTest::newRow("select all, then backspace")
        << QKeySequence(QKeySequence::SelectAll) << QStringLiteral("<backspace>") << QStringLiteral("книги");
}

void TestMainWindow::table_cannot_be_edited()
{
    QFETCH(QKeySequence, first);
    QFETCH(QString, typed);
    QFETCH(QString, entry);
    AppHarness app;
    // A word found in neither the table nor the entry, so a paste that got through would show in
    // whichever of them took it.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    app.look_up(QStringLiteral("книги"));
    const QStringList table = app.view_lines();
    ui::TableView *view = app.window->table_view();
    view->setFocus();
    QTest::keySequence(view, first);
    // Read after the key sequence, so that the next key goes where a user's would even if the
    // sequence has moved the focus.
    QWidget *focused = app.window->focusWidget();
    if (typed == u"<delete>")
        QTest::keyClick(focused, Qt::Key_Delete);
    else if (typed == u"<backspace>")
        QTest::keyClick(focused, Qt::Key_Backspace);
    else
        type(app, typed);
    QCOMPARE(app.view_lines(), table);
    QCOMPARE(app.window->entry()->text(), entry);
    QVERIFY(view->isReadOnly());
}

void TestMainWindow::table_keeps_selection_copy_and_keyboard_scrolling()
{
    AppHarness app;
    // The word looked up first differs from the one put in the entry below, so the status tells
    // which of them Return looked up.
    app.look_up(QStringLiteral("читати"));
    ui::TableView *view = app.window->table_view();
    // Return in the table looks up what the entry holds.
    app.window->entry()->setText(QStringLiteral("добрий"));
    view->setFocus();
    app.until_idle([&] { QTest::keyClick(view, Qt::Key_Return); });
    QCOMPARE(app.status(), QStringLiteral("完了（原型: добрий）"));
    QCOMPARE(app.view_lines().value(0).isEmpty(), false);
    // A blank line is allowed only at the very end. indexOf finds the first one, so for 12 lines
    // it must give 11; a blank line among the rows would give a smaller index.
    QVERIFY(!app.view_lines().contains(QString())
            || app.view_lines().indexOf(QString()) == app.view_lines().size() - 1);

    // Keyboard selection.
    view->setFocus();
    // Ctrl+Home puts the cursor at the start of the document, and Shift+End selects to the end of
    // that line. As lines do not wrap, that is the whole first line, tabs included.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(view->textCursor().selectedText(), app.view_lines().value(0));

    // Double-click copy.
    const int last_row = int(app.view_lines().size()) - 2;
    const QString first_cell = app.view_lines().value(last_row).section(u'\t', 0, 0);
    QVERIFY(!first_cell.isEmpty());
    const QTextCursor row(view->document()->findBlockByNumber(last_row));
    // The first cell has to be in sight at the left edge, or the click below would land on another
    // column or outside the text.
    view->horizontalScrollBar()->setValue(0);
    // cursorRect gives viewport coordinates, so the double-click is sent to the viewport and not
    // to the view. The 3 px to the right put it inside the first letter instead of on the edge.
    const QRect start = view->cursorRect(row);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(start.x() + 3, start.center().y()));
    QCOMPARE(QGuiApplication::clipboard()->text(), first_cell);

    // Keyboard scrolling, in a window the user made smaller than the table.
    app.window->resize(app.window->width(), app.window->height() / 2);
    // A resize reaches the layout and the scroll range through later events, so the range is
    // waited for, not read at once.
    QTRY_VERIFY_WITH_TIMEOUT(view->verticalScrollBar()->maximum() > 0, velmora::testing::PATIENCE_MS);
    view->setFocus();
    // Back to the top first: the cursor is still in the last row after the double-click, and Page
    // Down could not be seen to scroll from there.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(view->verticalScrollBar()->value() > 0);
}

void TestMainWindow::typing_elsewhere_types_into_the_entry_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the table") << "text";
    QTest::newRow("on the fetch button") << "btn_fetch";
    QTest::newRow("on the clipboard button") << "btn_clipboard";
    QTest::newRow("on the scrollbar") << "xsb";
}

void TestMainWindow::typing_elsewhere_types_into_the_entry()
{
    QFETCH(QString, focus);
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QWidget *widget = named(app, focus);
    QVERIFY(widget);
    // Gives every row's widget the same readiness to take the focus, whatever policy the window
    // set. The check below confirms that it has the focus before any key is sent.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setFocus();
    QCOMPARE(app.window->focusWidget(), widget);
    // The first letter moves the focus, and the new word replaces the old one.
    type(app, QStringLiteral("Добрий"));
    QCOMPARE(app.window->focusWidget(), app.window->entry());
    QCOMPARE(app.window->entry()->text(), QStringLiteral("Добрий"));
    // Nothing else happened on the way.
    QCOMPARE(app.window->clipboard_button()->text(), QStringLiteral("クリップボード：OFF"));
    // The status still belongs to the first lookup: typing a word does not start one.
    QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
}

void TestMainWindow::focus_returns_to_the_entry_with_its_text_selected_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("a click on the fetch button") << "fetch";
    QTest::newRow("a lemma picker button") << "lemma";
    QTest::newRow("a register picker button") << "register";
    QTest::newRow("a dialog is closed") << "dialog";
}

void TestMainWindow::focus_returns_to_the_entry_with_its_text_selected()
{
    QFETCH(QString, after);
    AppHarness app;
    QLineEdit *entry = app.window->entry();
    if (after == u"fetch") {
        entry->setText(QStringLiteral("книги"));
        app.click(app.window->fetch_button());
        QCOMPARE(app.status(), QStringLiteral("完了（原型: книга）"));
    } else if (after == u"lemma") {
        app.look_up(QStringLiteral("брав"));
        // value(0) gives null for an empty list, so a picker without buttons fails the check below
        // instead of crashing the test.
        QPushButton *button = app.window->lemma_picker()->findChildren<QPushButton *>().value(0);
        QVERIFY(button);
        app.click(button);
    } else if (after == u"register") {
        app.look_up(QStringLiteral("замок"));
        // The second button, to match the 2 in the status below; choosing the first could not show
        // that the choice counts.
        QPushButton *button = app.window->register_picker()->findChildren<QPushButton *>().value(1);
        QVERIFY(button);
        app.click(button);
        QCOMPARE(app.status(), QStringLiteral("完了（同音異義語 2）"));
    } else {
        // A word without a table, which raises a dialog that stays open until close_all.
        app.look_up(QStringLiteral("дуже"));
        QCOMPARE(app.dialogs.open_count, 1);
        app.window->table_view()->setFocus();  // where a window system may leave it
        app.dialogs.close_all();
    }
    QCOMPARE(app.window->focusWidget(), entry);
    // With an empty entry the next comparison would hold without anything being selected.
    QVERIFY(!entry->text().isEmpty());
    QCOMPARE(entry->selectedText(), entry->text());
    // The next word typed replaces it.
    type(app, QStringLiteral("добрий"));
    // Had the text not been selected, the new letters would have been added to the old word.
    QCOMPARE(entry->text(), QStringLiteral("добрий"));
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// class's meta-object code, needed here because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
