// The card of a table (every page text escaped, only our own markup), the names it gives
// Anki (recording file, browser search), and the file Anki imports (header, append only, a
// foreign file refused).

#include "anki/anki_card.h"
#include "anki/import_file.h"
#include "html/page.h"
#include "pages/headword_line.h"
#include "table/declension_table.h"
#include "table/form_names.h"
#include "table/headword_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using anki::Card;
using anki::CardSource;

namespace {

// An article as the declension service writes it: the headword line, then the table.
QString article(const QString &headword, const QString &grammar, const QString &sense, const QString &rows)
{
    // The arguments go into the HTML as they are, so a caller writes angle brackets as entities
    // when the page should hold them as text: "&lt;img&gt;" in a cell is read back as "<img>". A
    // raw tag would become an element of the page instead.
    QString html = QStringLiteral("<html><body><form method=\"post\" action=\"./\" id=\"form1\"><p>")
        + QStringLiteral("<span class=\"word_style\">") + headword + QStringLiteral("</span>");
    // An empty grammar or sense leaves out its whole span, so a test can give a headword line
    // without that part. The dash belongs to the markup of the grammar span and is not passed in.
    if (!grammar.isEmpty())
        html += QStringLiteral("<span class=\"gram_style\">– ") + grammar + QStringLiteral("</span>");
    if (!sense.isEmpty())
        html += QStringLiteral("<span class=\"comment_style\">") + sense + QStringLiteral("</span>");
    return html + QStringLiteral("</p><table align=\"center\" border=\"1\" width=\"51%\">") + rows
        + QStringLiteral("</table></form></body></html>");
}

// The form "кни́ги" stands in two cells, nominative plural and genitive singular, so the input
// "книги" matches twice and a test can see that both places are marked.
const QString noun_rows = QStringLiteral("<tr><td>відмінок</td><td>однина</td><td>множина</td></tr>"
                                         "<tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>"
                                         "<tr><td>родовий</td><td>кни\u0301ги</td><td>книг</td></tr>");

// What the window would hold for `input` on `html`.
CardSource source_of(const QString &html, const QString &input)
{
    const html::Page page = html::Page::parse(html);
    CardSource source;
    source.headword = pages::read_headword_line(page);
    // The headword line may be missing from a page, and then the text is left empty rather than
    // reading through an empty optional.
    source.headword_text = source.headword ? table::headword_text(*source.headword) : QString();
    source.input = input;
    // The table has to be built before the form names, which are read from it. Both get the same
    // input, so the marked cells and the names speak of the same word.
    source.table = table::build_declension_table(page, input);
    source.form_names = table::form_names(source.table, input);
    return source;
}

// The names of the elements a field's HTML opens or closes, and whether any tag carries an
// attribute other than the ones the card writes itself.
QStringList tag_names(const QString &html)
{
    // Spaces and a slash are allowed between the bracket and the name, so "</b>" and "< / b" are
    // both caught. Escaped text has "&lt;" in place of the bracket and gives no match, which is
    // how the markup test tells shown text from a real tag.
    static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*([A-Za-z][A-Za-z0-9]*)"));
    QStringList names;
    // An opening and a closing tag each add a name: "<b>x</b>" gives b, b. Names are put in small
    // letters so that "<SCRIPT>" is compared like "<script>".
    for (auto it = tag.globalMatch(html); it.hasNext();)
        names << it.next().captured(1).toLower();
    return names;
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of no bytes, so a missing file is not
    // mistaken for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly empties a file that already exists. Writing no bytes also succeeds, as 0 equals 0,
    // and leaves an empty file behind, which the header test relies on.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// There is no headword line and no page here, just an input. The card then shows the input as its
// headword too, and has an empty table, as the expected bytes in
// a_new_file_gets_the_header_and_the_card spell out.
Card simple_card(const QString &headword)
{
    CardSource source;
    source.input = headword;
    return anki::build_card(source);
}

}  // namespace

// Qt Test runs a slot ending in _data before the test it is named after, then runs that test once
// for each row. The first group of slots checks cards and names in memory; the second writes
// files, each test in a temporary folder of its own, so that the order of the tests does not
// matter.
class TestAnkiCard : public QObject {
    Q_OBJECT
private slots:
    void builds_the_fields_data();
    void builds_the_fields();
    void page_text_never_becomes_markup_data();
    void page_text_never_becomes_markup();
    void recording_file_names_data();
    void recording_file_names();
    void media_names_a_sound_reference_can_hold_data();
    void media_names_a_sound_reference_can_hold();
    void browser_search_for_the_first_field_data();
    void browser_search_for_the_first_field();

    void a_new_file_gets_the_header_and_the_card();
    void a_card_is_appended_and_the_file_is_kept_byte_for_byte();
    void a_foreign_file_is_refused_and_left_as_it_was_data();
    void a_foreign_file_is_refused_and_left_as_it_was();
    void a_field_cannot_split_or_shift_the_columns();
    void the_recording_is_saved_beside_the_file();
    void a_file_that_cannot_be_written_adds_no_recording();
};

void TestAnkiCard::builds_the_fields_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QStringList>("fields");

    // This is compared byte for byte. The corner heading "відмінок" is expected to come out empty,
    // the case and number names gain their Japanese in full-width brackets, and both cells holding
    // "кни́ги" are marked while "кни́га" and "книг" are not.
    const QString table_html = QStringLiteral(
        "<table class=\"velmora-table\" border=\"1\">"
        "<tr><th></th><th>однина（単数）</th><th>множина（複数）</th></tr>"
        "<tr><td>називний（主格）</td><td>кни\u0301га</td>"
        "<td class=\"velmora-match\" style=\"background-color:gold;color:black\"><b>кни\u0301ги</b></td></tr>"
        "<tr><td>родовий（生格）</td>"
        "<td class=\"velmora-match\" style=\"background-color:gold;color:black\"><b>кни\u0301ги</b></td>"
        "<td>книг</td></tr></table>");
    const QString html = article(QStringLiteral("кни\u0301га"), QStringLiteral("іменник жіночого роду"), QString(),
                                 noun_rows);
    // Built here just to fill the forms entry of the row below; the test builds its own source
    // again from the HTML and the input.
    const CardSource source = source_of(html, QStringLiteral("книги"));
    QTest::newRow("a noun with its recording: headword, input, forms, line, table with the input marked, sound")
        << html << QStringLiteral("книги") << QStringLiteral("velmora_книга.mp3")
        << QStringList{QStringLiteral("кни\u0301га"),
                       QStringLiteral("книги"),
                       source.form_names.join(QStringLiteral(" ／ ")),
                       QStringLiteral("кни\u0301га — іменник жіночого роду（名詞・女性）"),
                       table_html,
                       QStringLiteral("[sound:velmora_книга.mp3]")};
    // The input has no stress mark but must still match the stressed cell. The sense note follows
    // the headword after a space in the first field, but directly after the closing bracket in the
    // headword line. The empty table entry tells the test to look for the marked cell instead of
    // comparing the whole table.
    QTest::newRow("a same-spelled entry: its sense note in the first field, which Anki checks for duplicates")
        << article(QStringLiteral("за\u0301мок"), QStringLiteral("іменник чоловічого роду"),
                   QStringLiteral("(будівля)"), QStringLiteral("<tr><td>називний</td><td>за\u0301мок</td></tr>"))
        << QStringLiteral("замок") << QString()
        << QStringList{QStringLiteral("за\u0301мок (будівля)"),
                       QStringLiteral("замок"),
                       QString(),  // the forms line is compared with form_names
                       QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)"),
                       QString(),
                       QString()};
}

void TestAnkiCard::builds_the_fields()
{
    QFETCH(QString, html);
    QFETCH(QString, input);
    QFETCH(QString, sound);
    QFETCH(QStringList, fields);
    const CardSource source = source_of(html, input);
    QVERIFY(!source.table.notice);
    const Card card = anki::build_card(source, sound);
    // This comes before the fields are read by index: a failed QCOMPARE leaves the test, so a card
    // with too few fields is not read past its end.
    QCOMPARE(card.fields.size(), anki::FIELD_NAMES.size());
    QCOMPARE(card.tags, (QStringList{QStringLiteral("velmora"), QStringLiteral("ukrainian")}));
    QCOMPARE(card.fields[anki::Headword], fields[anki::Headword]);
    QCOMPARE(card.fields[anki::Input], fields[anki::Input]);
    // The forms line: the names the table gives the input, as the window's forms line has them.
    QVERIFY2(!source.form_names.isEmpty(), "the input is a form of the table");
    QCOMPARE(card.fields[anki::Forms], source.form_names.join(QStringLiteral(" ／ ")));
    QCOMPARE(card.fields[anki::HeadwordLine], fields[anki::HeadwordLine]);
    // An empty expected table means it was not written out in the row, not that the card should
    // have none. Then it is enough that the cell matching the input is in bold.
    if (!fields[anki::Table].isEmpty())
        QCOMPARE(card.fields[anki::Table], fields[anki::Table]);
    else
        QVERIFY(card.fields[anki::Table].contains(QStringLiteral("<b>за\u0301мок</b>")));
    QCOMPARE(card.fields[anki::Recording], fields[anki::Recording]);
}

void TestAnkiCard::page_text_never_becomes_markup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("texts");  // as they must show, each escaped in some field

    // The entities are decoded when the page is parsed, so the cell's text really is "<img src=x
    // onerror=alert(1)>". The card has to escape it again, because Anki reads the fields as HTML.
    QTest::newRow("an image whose error handler runs a script, in a cell")
        << article(QStringLiteral("кни\u0301га"), QString(), QString(),
                   QStringLiteral("<tr><td>називний</td><td>&lt;img src=x onerror=alert(1)&gt;</td></tr>"))
        << QStringLiteral("книга") << QStringList{QStringLiteral("<img src=x onerror=alert(1)>")};
    QTest::newRow("a script in the cell the input is, which is marked")
        << article(QStringLiteral("кни\u0301га"), QString(), QString(),
                   QStringLiteral("<tr><td>називний</td><td>книга &lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"))
        << QStringLiteral("книга") << QStringList{QStringLiteral("<script>alert(1)</script>")};
    // The grammar also holds bare quotes, an ampersand and a real i element. These are not listed
    // among the texts; they are covered by the checks on tag names and on quotes in the test.
    QTest::newRow("markup and quotes in the headword, the grammar and the sense note")
        << article(QStringLiteral("кни\u0301га&lt;svg onload=alert(1)&gt;"), QStringLiteral("іменник \"&amp;\" '<i>'"),
                   QStringLiteral("(&lt;iframe src=javascript:alert(1)&gt;)"),
                   QStringLiteral("<tr><td>називний</td><td>книга</td></tr>"))
        << QStringLiteral("книга")
        << QStringList{QStringLiteral("<svg onload=alert(1)>"), QStringLiteral("<iframe src=javascript:alert(1)>")};
    // Here the markup comes from the learner's input and not from the page, so it takes another
    // way into the card and needs its own row.
    QTest::newRow("markup typed into the entry") << article(QStringLiteral("кни\u0301га"), QString(), QString(),
                                                            QStringLiteral("<tr><td>називний</td><td>книга</td></tr>"))
                                                 << QStringLiteral("<img src=x onerror=alert(1)>")
                                                 << QStringList{QStringLiteral("<img src=x onerror=alert(1)>")};
}

void TestAnkiCard::page_text_never_becomes_markup()
{
    QFETCH(QString, html);
    QFETCH(QString, input);
    QFETCH(QStringList, texts);
    const Card card = anki::build_card(source_of(html, input), QStringLiteral("velmora_книга.mp3"));
    // The elements the card may write itself. If the table gains a new element, it has to be added
    // here, or the test takes it for page text that got through.
    const QStringList ours{QStringLiteral("table"), QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"),
                           QStringLiteral("b")};
    for (qsizetype i = 0; i < card.fields.size(); ++i) {
        const QString &field = card.fields[i];
        for (const QString &tag : tag_names(field))
            QVERIFY2(ours.contains(tag), qPrintable(QStringLiteral("field %1 opens <%2>: %3").arg(i).arg(tag, field)));
        // The table's own attributes, such as class="velmora-table", need bare quotes. In the
        // other fields a quote must have become &quot;, so finding one there means that some text
        // was not escaped.
        QVERIFY2(!field.contains(u'"') || i == anki::Table, qPrintable(field));
    }
    // The fields are joined because a text may appear in any of them: a cell in the table, a sense
    // note in the headword.
    const QString all = card.fields.join(u'\n');
    for (const QString &text : texts)
        QVERIFY2(all.contains(anki::escape_html(text)),
                 qPrintable(text + QStringLiteral(" not shown as text in ") + all));
    // The check above uses escape_html for its expected text, so the function is pinned here
    // against a literal. The ampersand in the input becomes &amp; once, and the ampersands of the
    // new entities are not escaped a second time.
    QCOMPARE(anki::escape_html(QStringLiteral("<a href='x'>\"&\"</a>")),
             QStringLiteral("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;"));
}

void TestAnkiCard::recording_file_names_data()
{
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("a lemma as it is, MP3")
        << QStringLiteral("книга") << QByteArray("audio/mpeg") << QStringLiteral("velmora_книга.mp3");
    // The stress mark is dropped and not replaced by an underscore. The type carries a parameter
    // after the semicolon, which must not keep it from being recognised as MP3.
    QTest::newRow("stress marks go") << QStringLiteral("за\u0301мок") << QByteArray("audio/mpeg; charset=x")
                                     << QStringLiteral("velmora_замок.mp3");
    QTest::newRow("an apostrophe and a space become underscores")
        << QStringLiteral("м'ясо на") << QByteArray("audio/ogg") << QStringLiteral("velmora_м_ясо_на.ogg");
    // The six characters of "../../" become six underscores, which with the one of the prefix
    // makes seven before the x. The brackets and the colon are replaced likewise. A type that
    // names no audio format gets the ending .mp3.
    QTest::newRow("a path or a sound reference's end cannot get through")
        << QStringLiteral("../../x]y[sound:z") << QByteArray("application/octet-stream")
        << QStringLiteral("velmora_______x_y_sound_z.mp3");
    // Of 100 letters 52 are kept; with the 8 characters of "velmora_" and the 4 of ".wav" the name
    // has 64. The cut takes from the lemma and leaves the ending whole.
    QTest::newRow("a long lemma is cut") << QString(100, u'я') << QByteArray("audio/wav")
                                         << QStringLiteral("velmora_") + QString(52, u'я') + QStringLiteral(".wav");
}

void TestAnkiCard::recording_file_names()
{
    QFETCH(QString, lemma);
    QFETCH(QByteArray, type);
    QFETCH(QString, name);
    QCOMPARE(anki::recording_file_name(lemma, type), name);
    // Whatever the lemma was, the name made from it must also pass the check for names that a
    // sound reference can hold.
    QVERIFY(anki::is_plain_media_name(name));
}

void TestAnkiCard::media_names_a_sound_reference_can_hold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("a file name") << QStringLiteral("velmora_книга-1.mp3") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a path") << QStringLiteral("../x.mp3") << false;
    QTest::newRow("a Windows path") << QStringLiteral("a\\x.mp3") << false;
    // The reference is written [sound:name], so a closing bracket inside the name would end it
    // early.
    QTest::newRow("the end of the reference") << QStringLiteral("x].mp3") << false;
    QTest::newRow("a line end") << QStringLiteral("x\n.mp3") << false;
    // There is no separator in this name, so looking for slashes alone would let it through.
    QTest::newRow("the folder itself") << QStringLiteral("..") << false;
}

void TestAnkiCard::media_names_a_sound_reference_can_hold()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(anki::is_plain_media_name(name), plain);
}

void TestAnkiCard::browser_search_for_the_first_field_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("query");
    QTest::newRow("the note type and the first field, each quoted")
        << QStringLiteral("за\u0301мок (будівля)")
        << QStringLiteral("\"note:Velmora 変化表\" \"見出し語:за\u0301мок (будівля)\"");
    // The field is stored as HTML, so the quote and the ampersand become entities, and no bare
    // quote is left to end the quoted search term. The backslash, the star and the underscore each
    // get a backslash before them, as the browser would otherwise read them as an escape and as
    // wildcards. Without the C++ escapes the result is a&quot;b\\c\*d\_e&amp;.
    QTest::newRow("quotes, backslashes and wildcards are escaped; the field as stored")
        << QStringLiteral("a\"b\\c*d_e&")
        << QStringLiteral("\"note:Velmora 変化表\" \"見出し語:a&quot;b\\\\c\\*d\\_e&amp;\"");
}

void TestAnkiCard::browser_search_for_the_first_field()
{
    QFETCH(QString, headword);
    QFETCH(QString, query);
    QCOMPARE(anki::browse_query(simple_card(headword)), query);
}

void TestAnkiCard::a_new_file_gets_the_header_and_the_card()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    const Card card = simple_card(QStringLiteral("книга"));
    // An empty optional as the result means success; the one passed in means that the card has no
    // recording to save.
    QCOMPARE(anki::append_to_import_file(path, card, std::nullopt), std::nullopt);
    const QByteArray expected = QByteArray("#separator:tab\n#html:true\n")
        + QStringLiteral("#columns:見出し語\t入力形\t語形\t見出し行\t変化表\t発音\n").toUtf8()
        + "#tags:velmora ukrainian\n"
        + QStringLiteral("\"книга\"\t\"книга\"\t\"\"\t\"\"\t\"<table class=\"\"velmora-table\"\" "
                         "border=\"\"1\"\"></table>\"\t\"\"\n")
              .toUtf8();
    QCOMPARE(read_all(path), expected);
    // An empty file that is there already gets the header too.
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    QVERIFY(write_file(empty, {}));
    QCOMPARE(anki::append_to_import_file(empty, card, std::nullopt), std::nullopt);
    QCOMPARE(read_all(empty), expected);
}

void TestAnkiCard::a_card_is_appended_and_the_file_is_kept_byte_for_byte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    QCOMPARE(anki::append_to_import_file(path, simple_card(QStringLiteral("книга")), std::nullopt), std::nullopt);
    // The learner edited the file by hand: a note of their own, and no line end after it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("\"own\"\t\"note\"\t\"\"\t\"\"\t\"\"\t\"\"");
    // Closing writes out what QFile still buffers. Without it the bytes read next could lack the
    // learner's note.
    file.close();
    const QByteArray before = read_all(path);
    QCOMPARE(anki::append_to_import_file(path, simple_card(QStringLiteral("добрий")), std::nullopt), std::nullopt);
    const QByteArray after = read_all(path);
    QVERIFY2(after.startsWith(before), "what the file held is kept");
    // Just a line end and the new card may be added. Without that line end the card would run on
    // from the last field of the learner's note.
    QCOMPARE(after.mid(before.size()), "\n" + anki::import_file_line(simple_card(QStringLiteral("добрий"))));
    QCOMPARE(after.count("#separator:tab"), 1);
}

void TestAnkiCard::a_foreign_file_is_refused_and_left_as_it_was_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("another separator") << QByteArray("#separator:comma\n#html:true\nfront,back\n");
    // The separator, the HTML setting and the tags are right here, so the columns alone must be
    // enough to refuse the file.
    QTest::newRow("other columns") << QByteArray(
        "#separator:tab\n#html:true\n#columns:Front\tBack\n#tags:velmora ukrainian\nq\ta\n");
    QTest::newRow("no HTML") << (QByteArray("#separator:tab\n#html:false\n#columns:")
                                 + QStringLiteral("見出し語\t入力形\t語形\t見出し行\t変化表\t発音\n").toUtf8());
    QTest::newRow("a text without a header") << QByteArray("shopping list\nmilk\n");
    // A beginning of the header is not treated like an empty file, which would be given a header:
    // the bytes that are there count as someone else's.
    QTest::newRow("our header cut short") << QByteArray("#separator:tab\n#html:tr");
}

void TestAnkiCard::a_foreign_file_is_refused_and_left_as_it_was()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.txt"));
    QVERIFY(write_file(path, content));
    // The check on its own must give the same answer as the attempt to append below, and neither
    // may change the file.
    const std::optional<anki::ImportFileError> refused = anki::check_import_file(path);
    QVERIFY(refused);
    QCOMPARE(refused->kind, anki::ImportFileError::Kind::Foreign);
    QVERIFY2(refused->description.contains(path), qPrintable(refused->description));
    // A recording is passed along so that the last check means something: the file has to be
    // refused before the recording is saved.
    const auto appended = anki::append_to_import_file(path, simple_card(QStringLiteral("книга")),
                                                      anki::MediaFile{QStringLiteral("velmora_книга.mp3"), "ID3"});
    QVERIFY(appended);
    QCOMPARE(appended->kind, anki::ImportFileError::Kind::Foreign);
    QCOMPARE(read_all(path), content);
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("velmora_книга.mp3"))), "no recording for a refused card");
}

void TestAnkiCard::a_field_cannot_split_or_shift_the_columns()
{
    // The card is filled by hand, since build_card would turn the quotes into entities and the
    // doubling of quotes would not be tested.
    Card card;
    card.fields = {QStringLiteral("\"quoted\""),
                   QStringLiteral("a\tb"),
                   QStringLiteral("line\nend"),
                   QString(),
                   QString(),
                   QString()};
    // The text "quoted" with its own quotes becomes three quotes, the word and three quotes: one
    // outer and two for the doubled one. The tab and the line end stay as they are, since inside
    // quotes they do not end a column or a line. The three empty fields are written out to keep
    // six columns.
    QCOMPARE(anki::import_file_line(card),
             QByteArray("\"\"\"quoted\"\"\"\t\"a\tb\"\t\"line\nend\"\t\"\"\t\"\"\t\"\"\n"));
}

void TestAnkiCard::the_recording_is_saved_beside_the_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    const QString name = QStringLiteral("velmora_книга.mp3");
    QCOMPARE(anki::append_to_import_file(path, simple_card(QStringLiteral("книга")), anki::MediaFile{name, "first"}),
             std::nullopt);
    QCOMPARE(read_all(dir.filePath(name)), QByteArray("first"));
    // The same recording again: the file is shared. Another one of that name: a name of its own.
    QCOMPARE(anki::append_to_import_file(path, simple_card(QStringLiteral("книги")), anki::MediaFile{name, "first"}),
             std::nullopt);
    // Same name but other bytes: overwriting the file would change the sound of the two cards
    // already written, so a number is put before the ending.
    QCOMPARE(anki::append_to_import_file(path, simple_card(QStringLiteral("книгу")), anki::MediaFile{name, "other"}),
             std::nullopt);
    QCOMPARE(read_all(dir.filePath(name)), QByteArray("first"));
    QCOMPARE(read_all(dir.filePath(QStringLiteral("velmora_книга-2.mp3"))), QByteArray("other"));
    const QList<QByteArray> lines = read_all(path).split('\n');
    // Four header lines, three cards, and the empty piece that split gives after the last line
    // end. So the cards are at 4, 5 and 6.
    QCOMPARE(lines.size(), 4 + 3 + 1);
    // simple_card sets no sound, so this reference is put in when the card is appended. It has to
    // name the file really used, which for the third card is the one ending in -2.
    QVERIFY(lines[4].endsWith(QStringLiteral("\"[sound:velmora_книга.mp3]\"").toUtf8()));
    QVERIFY(lines[5].endsWith(QStringLiteral("\"[sound:velmora_книга.mp3]\"").toUtf8()));
    QVERIFY(lines[6].endsWith(QStringLiteral("\"[sound:velmora_книга-2.mp3]\"").toUtf8()));
}

void TestAnkiCard::a_file_that_cannot_be_written_adds_no_recording()
{
    QTemporaryDir dir;
    // A link to a folder that is not there: the file cannot be made, after its recording was.
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    // The recording goes beside the link, in a folder that exists, so saving it can succeed while
    // writing through the link to the missing folder fails.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing/cards.txt")), path));
    const auto failed = anki::append_to_import_file(path, simple_card(QStringLiteral("книга")),
                                                    anki::MediaFile{QStringLiteral("velmora_книга.mp3"), "ID3"});
    QVERIFY(failed);
    // This kind keeps a failed write apart from a file refused for its content.
    QCOMPARE(failed->kind, anki::ImportFileError::Kind::Unwritable);
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("velmora_книга.mp3"))),
             "the recording saved for it is removed");
}

// The GUILESS form makes a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAnkiCard)
#include "tst_anki_card.moc"
