// «Anki に追加» and «ファイルに保存…» in the real window, against the fake dictionaries and the
// fake AnkiConnect on 127.0.0.1: when the button can be pressed, the deck asked on a run's first
// card (Return takes ウクライナ語), the card that reaches Anki, and each outcome as the user
// meets it (status line, dialogs with their second choice), the file export included.

#include "app_harness.h"
#include "patience.h"
#include "ui/anki_export.h"
#include "ui/messages.h"
#include "ui/table_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;
namespace messages = velmora::ui::messages;

namespace {

// Searches the window's children at any depth. Hidden dialogs are skipped, because a closed one
// may still exist as a child until it is deleted. Null means none is open, which lets callers poll
// with the QTRY macros.
template <typename T>
T *open_dialog(QWidget *window, const QString &name)
{
    for (T *dialog : window->findChildren<T *>(name))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// contents and need no separate error check.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An article with hostile cells, as a page of the declension service would carry them: the
// cells' text is markup that must never run on a card.
QByteArray hostile_article()
{
    // The entities matter: parsing the page turns "&lt;" into a real "<" in the text, so a card
    // built from that text without escaping it again would hold live tags. The markup sits in
    // three places, the headword, a plural cell and a singular cell, so that both the headword
    // field and the table are put to the test.
    return QStringLiteral("<html><body><form method=\"post\" action=\"./\" id=\"form1\">"
                          "<p><span class=\"word_style\">во\u0301рог&lt;img src=x onerror=alert(1)&gt;</span>"
                          "<span class=\"gram_style\">– іменник чоловічого роду</span></p>"
                          "<table align=\"center\" border=\"1\" width=\"51%\">"
                          "<tr><td>відмінок</td><td>однина</td><td>множина</td></tr>"
                          "<tr><td>називний</td><td>ворог</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"
                          "<tr><td>родовий</td><td>&lt;img src=x onerror=alert(1)&gt;</td><td>ворогів</td></tr>"
                          "</table></form></body></html>")
        .toUtf8();
}

}  // namespace

// Every test makes its own harness, so notes, decks and the remembered deck start anew, and a test
// about a second card has to add the first one itself. press_anki is no slot, which keeps QtTest
// from running it as a test.
class TestAnkiExport : public QObject {
    Q_OBJECT
private slots:
    void the_button_follows_what_is_shown();
    void a_first_card_asks_for_the_deck_and_reaches_anki();
    void a_later_card_goes_to_the_same_deck_without_asking();
    void a_duplicate_offers_to_show_it_in_anki();
    void anki_not_running_offers_a_file_instead();
    void problems_of_the_add_on_are_told_data();
    void problems_of_the_add_on_are_told();
    void a_hostile_page_makes_a_card_that_runs_nothing();
    void the_context_menu_saves_to_a_file_and_refuses_a_foreign_one();

private:
    // Presses «Anki に追加» (and answers the deck dialog with Return, if it opens) and waits
    // until the attempt has ended.
    void press_anki(AppHarness &app, bool expect_deck_dialog);
};

// `expect_deck_dialog` is true only for a harness's first card when the attempt gets as far as
// choosing a deck. It is false once a deck is known or when a fault ends the attempt earlier. With
// false, a dialog that opens anyway is not answered, and the wait for the end runs out. A failed
// check returns from this helper only, not from the calling test.
void TestAnkiExport::press_anki(AppHarness &app, bool expect_deck_dialog)
{
    // Connected before the click, since the attempt may end before the wait below begins. A signal
    // already caught skips that wait, which would otherwise look for a second one.
    QSignalSpy ended(&app.window->anki_export(), &ui::AnkiExport::attempt_ended);
    QVERIFY(app.window->anki_button()->isEnabled());
    QTest::mouseClick(app.window->anki_button(), Qt::LeftButton);
    // Read with no wait after the click, so the click itself must set this status, not a later
    // reply from Anki.
    QCOMPARE(app.status(), messages::anki_adding);
    if (expect_deck_dialog) {
        QDialog *dialog = nullptr;
        // The dialog opens some time after the click, so it is polled for. The assignment inside
        // the condition keeps the pointer from the poll that succeeded.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = open_dialog<QDialog>(app.window.get(), QStringLiteral("anki_deck_dialog"))),
                                 PATIENCE_MS);
        auto *choice = dialog->findChild<QComboBox *>(QStringLiteral("anki_deck_choice"));
        QVERIFY(choice);
        // The default deck must be both first in the list and preselected; only then does a bare
        // Return take it.
        QCOMPARE(choice->itemText(0), QStringLiteral("ウクライナ語"));
        QCOMPARE(choice->currentText(), QStringLiteral("ウクライナ語"));
        // Return, where the focus is, as a user would press it.
        QWidget *focus = QApplication::focusWidget();
        // focusWidget() is null when nothing in the application has the focus. The key must land
        // inside the dialog, or Return would go to some other widget and the deck question would
        // stay open.
        QVERIFY(focus && (focus == dialog || dialog->isAncestorOf(focus)));
        QTest::keyClick(focus, Qt::Key_Return);
    }
    if (ended.isEmpty())
        QVERIFY(ended.wait(PATIENCE_MS));
    QVERIFY2(!open_dialog<QDialog>(app.window.get(), QStringLiteral("anki_deck_dialog")), "the deck dialog is closed");
    // The window manager gives the window back its activation, so that Return looks up the
    // next word; the offscreen platform does not.
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
}

void TestAnkiExport::the_button_follows_what_is_shown()
{
    AppHarness app;
    QPushButton *button = app.window->anki_button();
    QCOMPARE(button->text(), QStringLiteral("Anki に追加"));
    QCOMPARE(button->objectName(), QStringLiteral("btn_anki"));
    QVERIFY2(button->isVisible(), "in the top bar");
    QVERIFY(!button->isEnabled());
    QAction *save = app.window->anki_export().save_action();

    // Words with and without a table alternate, so the expected state flips at every step and a
    // button that merely kept its last state would fail at the next word.
    const QList<std::pair<QString, bool>> steps{
        {QStringLiteral("книги"), true},                                       // a table
        {QStringLiteral("брав"), false},                                       // the lemma picker, no table
        {QStringLiteral("доброго"), true},   {QStringLiteral("дуже"), false},  // an article without a table: a notice
        {QStringLiteral("замок"), true},                                       // the register picker over a table
        {QStringLiteral("невідоме"), false},                                   // unknown to both: a notice
    };
    for (const auto &[word, enabled] : steps) {
        app.look_up(word);
        // The word is the failure message, since the line number alone would not tell which step
        // went wrong.
        QVERIFY2(button->isEnabled() == enabled, qPrintable(word));
        QVERIFY2(save->isEnabled() == enabled, qPrintable(word));
        app.dialogs.close_all();
    }
    // Back to a table from the history.
    app.until_idle([&] { app.window->controller().back(); });
    // The last word had switched the button off, so being enabled here shows that it follows the
    // page now shown and not the latest lookup.
    QVERIFY(button->isEnabled());
    // Seven pages were shown without a press, and none of them may have contacted Anki.
    QVERIFY(app.anki.requests().isEmpty());
}

void TestAnkiExport::a_first_card_asks_for_the_deck_and_reaches_anki()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    press_anki(app, true);
    QCOMPARE(app.status(), QStringLiteral("Anki に追加しました（デッキ: ウクライナ語）"));
    QVERIFY(app.dialogs.shown.isEmpty());
    // The export remembers the chosen deck, and this is what lets the next card skip the question.
    QCOMPARE(app.window->anki_export().deck(), std::optional<QString>(QStringLiteral("ウクライナ語")));
    QTRY_COMPARE(app.window->focusWidget(), app.window->entry());  // back in the entry

    QVERIFY(app.anki.decks.contains(QStringLiteral("ウクライナ語")));
    // The comparison covers the order too. Anki recognises duplicates by a note type's first
    // field, which here is the headword.
    QCOMPARE(app.anki.models.value(QStringLiteral("Velmora 変化表")),
             (QStringList{"見出し語", "入力形", "語形", "見出し行", "変化表", "発音"}));
    QCOMPARE(app.anki.notes.size(), 1);
    const FakeAnkiConnect::Note &note = app.anki.notes.first();
    QCOMPARE(note.deck, QStringLiteral("ウクライナ語"));
    // The headword carries its stress mark (U+0301 after the vowel), while the input form next to
    // it stays as it was typed, without one.
    QCOMPARE(note.fields.value(QStringLiteral("見出し語")), QStringLiteral("кни\u0301га"));
    QCOMPARE(note.fields.value(QStringLiteral("入力形")), QStringLiteral("книги"));
    QVERIFY2(!note.fields.value(QStringLiteral("語形")).isEmpty(), "the forms of книги");
    QCOMPARE(note.fields.value(QStringLiteral("見出し行")), app.window->headword_line()->text());
    const QString table = note.fields.value(QStringLiteral("変化表"));
    QVERIFY(table.startsWith(QStringLiteral("<table")));
    // One marked cell is expected for each highlighted run in the view. Comparing the two counts
    // ties the card to the screen without fixing a number here.
    QCOMPARE(table.count(QStringLiteral("class=\"velmora-match\"")), app.highlighted_texts().size());
    // The file is named after the headword without its stress mark. "[sound:…]" is Anki's notation
    // for playing a media file, so the file itself must have been stored as well, which the next
    // check covers.
    QCOMPARE(note.fields.value(QStringLiteral("発音")), QStringLiteral("[sound:velmora_книга.mp3]"));
    QVERIFY(app.anki.media.contains(QStringLiteral("velmora_книга.mp3")));
    QCOMPARE(note.tags, (QStringList{"velmora", "ukrainian"}));
}

void TestAnkiExport::a_later_card_goes_to_the_same_deck_without_asking()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    press_anki(app, true);
    app.look_up(QStringLiteral("доброго"));
    // Cleared after the lookup and before the second press, so the check for "deckNames" below
    // speaks of the second card alone; the first had to ask for the decks. The stored notes stay,
    // so their count covers both cards.
    app.anki.clear_log();
    press_anki(app, false);
    QCOMPARE(app.status(), QStringLiteral("Anki に追加しました（デッキ: ウクライナ語）"));
    QVERIFY(!app.anki.actions().contains(QStringLiteral("deckNames")));
    QCOMPARE(app.anki.notes.size(), 2);
    QCOMPARE(app.anki.notes.last().deck, QStringLiteral("ウクライナ語"));
    QCOMPARE(app.anki.notes.last().fields.value(QStringLiteral("入力形")), QStringLiteral("доброго"));
}

void TestAnkiExport::a_duplicate_offers_to_show_it_in_anki()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    press_anki(app, true);
    // The same word again: the deck is known, so no dialog is expected, and the note count must
    // stay at 1.
    press_anki(app, false);
    QCOMPARE(app.anki.notes.size(), 1);
    QMessageBox *box = nullptr;
    // A message with a second choice is a real box in the window even though this harness records
    // its dialogs, so it is looked up among the window's children.
    QTRY_VERIFY_WITH_TIMEOUT((box = open_dialog<QMessageBox>(app.window.get(), QStringLiteral("anki_message_box"))),
                             PATIENCE_MS);
    QCOMPARE(box->text(), QStringLiteral("このカードはもう Anki にあります。"));
    QVERIFY(box->detailedText().contains(QStringLiteral("cannot create note because it is a duplicate")));
    auto *show = box->findChild<QPushButton *>(QStringLiteral("anki_second_choice"));
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Anki で表示"));
    QSignalSpy browsed(&app.anki, &FakeAnkiConnect::request_received);
    show->click();
    // The click only sends the request; the fake records it once events have run, hence the
    // polling.
    QTRY_COMPARE_WITH_TIMEOUT(app.anki.browsed.size(), 1, PATIENCE_MS);
    // Each term is quoted as a whole because the note type's name contains a space, at which Anki
    // would otherwise split the search. The headword keeps its stress mark, as the stored field
    // has it.
    QCOMPARE(app.anki.browsed.first(), QStringLiteral("\"note:Velmora 変化表\" \"見出し語:кни\u0301га\""));
    QTRY_COMPARE(app.window->focusWidget(), app.window->entry());
}

void TestAnkiExport::anki_not_running_offers_a_file_instead()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    // Closed only after the harness has taken its address, so the config points to a port where
    // nothing listens, just as when Anki is not running.
    app.anki.close();
    // No deck dialog is expected, since the attempt fails at the connection, before any deck can
    // be offered.
    press_anki(app, false);
    QCOMPARE(app.status(), messages::anki_not_added);
    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = open_dialog<QMessageBox>(app.window.get(), QStringLiteral("anki_message_box"))),
                             PATIENCE_MS);
    QVERIFY(box->text().startsWith(QStringLiteral("Anki に接続できませんでした。Anki を起動し、AnkiConnect "
                                                  "アドオン（コード 2055492159）が入っているか確かめてください。")));
    QVERIFY2(box->detailedText().contains(QStringLiteral("127.0.0.1")), qPrintable(box->detailedText()));
    auto *save = box->findChild<QPushButton *>(QStringLiteral("anki_second_choice"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("ファイルに保存…"));
    save->click();
    QFileDialog *files = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((files = open_dialog<QFileDialog>(app.window.get(), QStringLiteral("anki_file_dialog"))),
                             PATIENCE_MS);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    // The attempt to reach Anki has already ended inside press_anki, so the save is followed
    // through its own signal. The status and the file are read only after it has come.
    QSignalSpy saved(&app.window->anki_export(), &ui::AnkiExport::card_saved);
    files->selectFile(path);
    // QFileDialog makes accept() protected, while QDialog has it public. The call through the base
    // is virtual and still runs the file dialog's own version.
    static_cast<QDialog *>(files)->accept();  // as the Save button does
    if (saved.isEmpty())
        QVERIFY(saved.wait(PATIENCE_MS));
    QCOMPARE(app.status(), messages::anki_saved(path));
    const QByteArray text = read_all(path);
    // Anki's text import reads these lines as settings: fields are parted by tabs and hold HTML.
    // The column names follow.
    QVERIFY(text.startsWith("#separator:tab\n#html:true\n#columns:"));
    // The newline right after the closing quote shows that the sound is the last column.
    QVERIFY(text.contains(QStringLiteral("\"[sound:velmora_книга.mp3]\"\n").toUtf8()));
    QVERIFY(text.contains(QStringLiteral("\"кни\u0301га\"\t\"книги\"").toUtf8()));
    // The text file holds only the name of the sound, so the audio must be saved beside it.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("velmora_книга.mp3"))));
}

void TestAnkiExport::problems_of_the_add_on_are_told_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::newRow("an API key: the program uses none, and how to clear it")
        << "api key" << messages::anki_api_key << "valid api key must be provided";
    // The message lists the fields the program needs, while the details must name the ones found,
    // here "Front, Back".
    QTest::newRow("our note type with other fields: nothing added")
        << "other fields"
        << messages::anki_note_type_fields(QStringLiteral("Velmora 変化表"),
                                           {"見出し語", "入力形", "語形", "見出し行", "変化表", "発音"})
        << "Front, Back";
    // The tags inside the error must come through unchanged in both texts, neither dropped nor
    // escaped.
    QTest::newRow("any other error string, shown as it is")
        << "other error"
        << QStringLiteral("Anki への追加に失敗しました: AnkiConnect (deckNames): collection <b>is</b> closed")
        << "collection <b>is</b> closed";
}

void TestAnkiExport::problems_of_the_add_on_are_told()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, details);
    AppHarness app;
    // The fault is in place before the button is pressed. Any name other than the two tested here
    // falls to the last branch, so a new row needs a branch of its own.
    if (fault == u"api key")
        app.anki.api_key = QStringLiteral("secret");
    else if (fault == u"other fields")
        app.anki.models.insert(QStringLiteral("Velmora 変化表"), {QStringLiteral("Front"), QStringLiteral("Back")});
    else
        app.anki.errors.insert(QStringLiteral("deckNames"), QStringLiteral("collection <b>is</b> closed"));
    app.look_up(QStringLiteral("книги"));
    // Each of these faults ends the attempt before the deck dialog would open.
    press_anki(app, false);
    QCOMPARE(app.status(), messages::anki_not_added);
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().title, QStringLiteral("Anki に追加"));
    QCOMPARE(app.dialogs.shown.first().message, message);
    QVERIFY2(app.dialogs.shown.first().details.contains(details), qPrintable(app.dialogs.shown.first().details));
    // A refused card must leave nothing behind in Anki: neither a note nor an audio file sent
    // ahead of it.
    QVERIFY(app.anki.notes.isEmpty());
    QVERIFY(app.anki.media.isEmpty());
}

void TestAnkiExport::a_hostile_page_makes_a_card_that_runs_nothing()
{
    AppHarness app;
    app.lemma.add_word(QStringLiteral("ворог"), {QStringLiteral("ВОРОГ")});
    app.declension.add_search_result(QStringLiteral("ворог"), hostile_article());
    app.look_up(QStringLiteral("ворог"));
    press_anki(app, true);
    QCOMPARE(app.anki.notes.size(), 1);
    // No field may hold an opened tag of either kind. The checks after the loop ask for the
    // escaped text, so a card that simply dropped these cells would not pass.
    for (const QString &field : app.anki.notes.first().fields) {
        QVERIFY2(!field.contains(QStringLiteral("<img")) && !field.contains(QStringLiteral("<script")),
                 qPrintable(field));
    }
    const QMap<QString, QString> &fields = app.anki.notes.first().fields;
    QVERIFY(fields.value(QStringLiteral("見出し語")).contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
    QVERIFY(fields.value(QStringLiteral("変化表")).contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    // The surrounding "<td>" shows the border: the table's own markup stays real, while everything
    // inside the cell is escaped.
    QVERIFY(
        fields.value(QStringLiteral("変化表")).contains(QStringLiteral("<td>&lt;img src=x onerror=alert(1)&gt;</td>")));
}

void TestAnkiExport::the_context_menu_saves_to_a_file_and_refuses_a_foreign_one()
{
    AppHarness app;
    app.look_up(QStringLiteral("доброго"));
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("cards.txt"));
    const QString foreign = dir.filePath(QStringLiteral("list.txt"));
    QFile list(foreign);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("#separator:comma\nfront,back\n");
    list.close();
    // The first save creates the file, the second appends to it and the third meets a file with
    // another header. Saving the same word twice is intended, as the file export does not look for
    // duplicates.
    for (const QString &path : {ours, ours, foreign}) {
        QSignalSpy ended(&app.window->anki_export(), &ui::AnkiExport::attempt_ended);
        // trigger() does nothing on a disabled action, so the lookup above has to show a table
        // first.
        app.window->anki_export().save_action()->trigger();
        QFileDialog *files = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (files = open_dialog<QFileDialog>(app.window.get(), QStringLiteral("anki_file_dialog"))), PATIENCE_MS);
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();  // as the Save button does
        if (ended.isEmpty())
            QVERIFY(ended.wait(PATIENCE_MS));
    }
    // The closing newline leaves an empty last piece, so the count is 4 + 2 + 1 = 7. A second save
    // that wrote the header again would give 11.
    const QList<QByteArray> lines = read_all(ours).split('\n');
    QCOMPARE(lines.size(), 4 + 2 + 1);  // the header, two cards, the end
    QCOMPARE(lines[4], lines[5]);
    QVERIFY(lines[4].startsWith(QStringLiteral("\"до\u0301брий\"\t\"доброго\"").toUtf8()));
    // The refused file must be unchanged to the byte, not just free of a new card.
    QCOMPARE(read_all(foreign), QByteArray("#separator:comma\nfront,back\n"));
    // The two good saves raise no dialog, so the only one recorded belongs to the foreign file.
    QCOMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown.first().message, messages::anki_file_foreign);
    QVERIFY(app.dialogs.shown.first().details.contains(foreign));
    // The context menu carries both items.
    QCOMPARE(app.window->anki_export().add_action()->text(), QStringLiteral("Anki に追加"));
    QCOMPARE(app.window->anki_export().save_action()->text(), QStringLiteral("ファイルに保存…"));
    // The fake was listening all along, so an empty log shows that saving to a file does not
    // contact Anki.
    QVERIFY(app.anki.requests().isEmpty());
}

QTEST_MAIN(TestAnkiExport)
#include "tst_anki_export.moc"
