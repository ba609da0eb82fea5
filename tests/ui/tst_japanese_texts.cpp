// Japanese throughout: every text the window shows, in its top bar, its menus and its dialogs,
// read from the widgets as they are on screen, holds no English word. Allowed are the user's
// input, the pages' text (the table, the headword line, the pickers' buttons), the shortcut
// keys a menu lists beside an item, and the words Japanese desktops keep as they are («OK»,
// and «ON» / «OFF» of the clipboard button). The application object is the program's own, so
// Qt's texts (the message boxes' buttons, the context menus) are translated exactly as at the
// program's start.

#include "app/velmora_application.h"
#include "app_harness.h"
#include "patience.h"
#include "ui/table_view.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The English words of `text`: runs of Latin letters (with digits and inner hyphens, so that
// «MP3» and «xdg-open» are one word each) that hold two or more letters, less the allowed ones.
// A menu item's mnemonic, written «(&U)» in Japanese, is a letter of its own and no word.
QStringList english_words(const QString &text)
{
    static const QStringList allowed{QStringLiteral("OK"), QStringLiteral("ON"), QStringLiteral("OFF"),
                                     QStringLiteral("Anki"), QStringLiteral("AnkiConnect"),
                                     // a file format, a unit and a program: no words to translate
                                     QStringLiteral("MP3"), QStringLiteral("MiB"), QStringLiteral("xdg-open")};
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*"));
    static const QRegularExpression two_letters(QStringLiteral("[A-Za-z].*[A-Za-z]"));
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)"))).remove(u'&');
    QStringList found;
    for (auto it = word.globalMatch(plain); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.contains(two_letters) && !allowed.contains(w))
            found << w;
    }
    return found;
}

// "where: text" for each text of `texts` with an English word in it.
QStringList english_in(const QString &where, const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts)
        if (!english_words(text).isEmpty())
            found << where + QStringLiteral(": ") + text;
    return found;
}

// A menu's item texts. The shortcut Qt writes after a tab is a key sequence, not a word: it is
// kept out when it reads back as one.
QStringList menu_texts(const QMenu *menu)
{
    QStringList texts{menu->title()};
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = action->text();
        if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) {
            const QString keys = text.mid(tab + 1);
            if (!QKeySequence(keys, QKeySequence::NativeText).isEmpty())
                text.truncate(tab);
        }
        texts << text;
        if (action->menu())
            texts << menu_texts(action->menu());
    }
    return texts;
}

// The context menu that a right-click on `widget` opens, as its item texts; the menu is closed.
QStringList context_menu_of(QWidget *widget)
{
    QStringList texts;
    bool seen = false;
    // A menu may run its own event loop (the scrollbars'): it is read and closed from a timer.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        texts = menu_texts(menu);
        menu->close();
    });
    reader.start(10);
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    if (!QTest::qWaitFor([&] { return seen; }, PATIENCE_MS))
        return {QStringLiteral("(no context menu opened)")};
    return texts;
}

QMessageBox *open_message_box(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// What a message box shows: its title, its text and its buttons. The details area, opened on
// request, holds the English description of a failure and is not read.
QStringList box_texts(const QMessageBox *box)
{
    QStringList texts{box->windowTitle(), box->text(), box->informativeText()};
    for (const QAbstractButton *button : box->findChildren<QAbstractButton *>())
        if (button->isVisible())
            texts << button->text() << button->toolTip();
    return texts;
}

// The visible texts of the window's own widgets: labels, buttons, tooltips, the window title.
// The pages' text is left out: the table view, the headword line and the pickers' buttons.
QStringList window_texts(ui::MainWindow *window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget == window->table_view() || widget == window->headword_line())
            continue;
        const bool picker_button = qobject_cast<QAbstractButton *>(widget)
            && (window->lemma_picker()->isAncestorOf(widget) || window->register_picker()->isAncestorOf(widget));
        if (picker_button)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *entry = qobject_cast<QLineEdit *>(widget))
            texts << entry->placeholderText();
        texts << widget->toolTip() << widget->whatsThis();
    }
    texts.removeAll(QString());
    return texts;
}

}  // namespace

class TestJapaneseTexts : public QObject {
    Q_OBJECT
private slots:
    void the_words_checked_for_english_data();
    void the_words_checked_for_english();
    void window_and_its_context_menus_are_japanese_data();
    void window_and_its_context_menus_are_japanese();
    void dialogs_and_their_buttons_are_japanese_data();
    void dialogs_and_their_buttons_are_japanese();
};

// The check itself: what it counts as an English word.
void TestJapaneseTexts::the_words_checked_for_english_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Japanese") << QStringLiteral("表全体をコピー") << QStringList();
    QTest::newRow("the clipboard button") << QStringLiteral("クリップボード：OFF") << QStringList();
    QTest::newRow("a mnemonic") << QStringLiteral("元に戻す(&U)") << QStringList();
    QTest::newRow("Qt's untranslated menu item") << QStringLiteral("&Undo") << QStringList{QStringLiteral("Undo")};
    QTest::newRow("an untranslated button")
        << QStringLiteral("Show Details...") << QStringList{QStringLiteral("Show"), QStringLiteral("Details")};
    QTest::newRow("English in a Japanese message")
        << QStringLiteral("音声を再生できませんでした: the answer is larger than 16 MiB")
        << QStringList{QStringLiteral("the"), QStringLiteral("answer"), QStringLiteral("is"), QStringLiteral("larger"),
                       QStringLiteral("than")};
    QTest::newRow("a unit, a file format and a program name are no English")
        << QStringLiteral("録音が大きすぎます（16 MiB を超えています）。MP3 を xdg-open で") << QStringList();
}

void TestJapaneseTexts::the_words_checked_for_english()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(english_words(text), words);
}

void TestJapaneseTexts::window_and_its_context_menus_are_japanese_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("a table with the register picker and 発音 available") << QStringLiteral("замок");
    QTest::newRow("the lemma picker over an empty view") << QStringLiteral("брав");
    QTest::newRow("a table without a picker") << QStringLiteral("книги");
}

void TestJapaneseTexts::window_and_its_context_menus_are_japanese()
{
    QFETCH(QString, input);
    AppHarness app(2000, true, HarnessDialogs::Real);
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    app.look_up(input);
    QVERIFY(open_message_box(app.window.get()) == nullptr);
    QVERIFY(app.window->lemma_picker()->isVisible() || app.window->table_view()->document()->lineCount() > 3);

    const QStringList shown = window_texts(app.window.get());
    QVERIFY2(shown.contains(QStringLiteral("取得")) && shown.size() > 5, qPrintable(shown.join(u'|')));
    QStringList english = english_in(QStringLiteral("window"), shown);
    const struct {
        const char *where;
        QWidget *widget;
    } menus[] = {
        {"the entry's menu", app.window->entry()},
        {"the table's menu", app.window->table_view()->viewport()},
        {"the horizontal scrollbar's menu", app.window->horizontal_scrollbar()},
        {"the vertical scrollbar's menu", app.window->findChild<QScrollBar *>(QStringLiteral("ysb"))},
    };
    for (const auto &menu : menus) {
        QVERIFY2(menu.widget, menu.where);
        const QStringList texts = context_menu_of(menu.widget);
        QVERIFY2(texts.size() > 2,
                 qPrintable(QString::fromLatin1(menu.where) + QStringLiteral(": ") + texts.join(u'|')));
        english << english_in(QString::fromLatin1(menu.where), texts);
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

void TestJapaneseTexts::dialogs_and_their_buttons_are_japanese_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("search_status");  // the table search's status; 0: as the fake has it
    // The recording's status when 発音 is pressed after the lookup; 0: 発音 is not pressed.
    QTest::addColumn<int>("recording_status");
    QTest::newRow("an empty input") << QStringLiteral(" ") << 0 << 0;
    QTest::newRow("an input in Latin letters") << QStringLiteral("kniga") << 0 << 0;
    QTest::newRow("a query word of 65 letters") << QString(65, u'ж') << 0 << 0;
    QTest::newRow("a word neither dictionary knows") << QStringLiteral("абвгд") << 0 << 0;
    QTest::newRow("a page without an inflection table") << QStringLiteral("дуже") << 0 << 0;
    QTest::newRow("a failed search, with its details") << QStringLiteral("книги") << 500 << 0;
    QTest::newRow("a recording the server does not have, with its details") << QStringLiteral("книги") << 0 << 404;
    QTest::newRow("a recording served as a web page, with its details") << QStringLiteral("книги") << 0 << 200;
}

void TestJapaneseTexts::dialogs_and_their_buttons_are_japanese()
{
    QFETCH(QString, input);
    QFETCH(int, search_status);
    QFETCH(int, recording_status);
    AppHarness app(2000, true, HarnessDialogs::Real);
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    if (search_status)
        app.declension.set_status_for("POST", search_status);
    if (recording_status == 200)
        app.lemma.add_audio_reply(QStringLiteral("/audio/knyha.mp3"),
                                  HttpReply::html("<html><body>Sign in</body></html>"));
    else if (recording_status)
        app.lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), "gone", recording_status);
    app.window->entry()->setText(input);
    QTest::keyClick(app.window->entry(), Qt::Key_Return);
    if (recording_status) {
        QTRY_VERIFY_WITH_TIMEOUT(app.window->audio_button()->isEnabled(), PATIENCE_MS);
        QTest::mouseClick(app.window->audio_button(), Qt::LeftButton);
    }
    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = open_message_box(app.window.get())), PATIENCE_MS);
    QVERIFY(QTest::qWaitForWindowExposed(box));

    QStringList english = english_in(QStringLiteral("dialog"), box_texts(box));
    // A failure's English description is behind the details button: the button's texts, both
    // ways, are Japanese.
    if (!box->detailedText().isEmpty()) {
        QAbstractButton *details = nullptr;
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                details = button;
        QVERIFY(details);
        const QString show = details->text();
        QTest::mouseClick(details, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(details->text() != show, PATIENCE_MS);
        english << english_in(QStringLiteral("dialog with its details open"), box_texts(box));
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(open_message_box(app.window.get()), nullptr, PATIENCE_MS);
}

int main(int argc, char **argv)
{
    use_offscreen_screen(1280, 800);
    app::VelmoraApplication application(argc, argv);
    TestJapaneseTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_japanese_texts.moc"
