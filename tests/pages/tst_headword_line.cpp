// Reading the article's headword line (word with stress, grammar, sense note, the note of a word
// without forms) and the line the window shows from it.

#include "html/page.h"
#include "pages/headword_line.h"
#include "real_fixture.h"
#include "table/headword_text.h"

#include <QFile>
#include <QTest>

using velmora::html::Page;
using velmora::pages::HeadwordLine;
using velmora::pages::MAX_HEADWORD_PART_CHARS;
using velmora::pages::read_headword_line;

// QFETCH and addColumn carry a value by its meta-type, which the macro declares. It specialises a
// template from Qt, so it has to stand at global scope, ahead of the unnamed namespace.
Q_DECLARE_METATYPE(HeadwordLine)
Q_DECLARE_METATYPE(std::optional<HeadwordLine>)

using velmora::testing::real_fixture;

namespace {

// The article's opening as the service writes it for a word with a table.
QString article(const QString &word, const QString &grammar, const QString &sense)
{
    // The three-argument arg() fills all markers in one pass, so a percent sign with a digit
    // inside a word is not expanded again. The markup also sets traps for the reader: the style
    // block mentions word_style as plain text, and the table cell carries the class of the
    // indeclinable note without being that note.
    return QStringLiteral("<style>.word_style { color: #CC3300; }</style><br>\n<div align=\"center\">\n"
                          "\t<span class=\"word_style\" >%1</span>\n\t<span class=\"gram_style\">%2</span>\n</div>\n"
                          "<br>\n<div align=\"center\" class=\"comment_style\">\n%3<hr>\n</div>\n"
                          "<table align=\"center\" border=\"1\"><tr><td "
                          "class=\"td_inner_center_style\">за\u0301мок</td></tr></table>")
        .arg(word, grammar, sense);
}

// The first three fields are all QString, so swapping two arguments still compiles and shows up
// only as a failing row. The flag defaults to false, so just the rows for words without forms
// spell it out.
HeadwordLine line(const QString &headword, const QString &grammar, const QString &sense, bool indeclinable = false)
{
    return HeadwordLine{headword, grammar, sense, indeclinable};
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row, so the
// two must be renamed together. The reading tests go from HTML through Page::parse to
// read_headword_line. The pages from disk go one step further, to headword_text, and
// words_the_line tests that last step alone from hand-built values.
class TestHeadwordLine : public QObject {
    Q_OBJECT
private slots:
    void reads_the_headword_line_data();
    void reads_the_headword_line();
    void reads_the_real_pages_data();
    void reads_the_real_pages();
    void reads_the_fake_services_pages_data();
    void reads_the_fake_services_pages();
    void cuts_an_overlong_part_data();
    void cuts_an_overlong_part();
    void words_the_line_data();
    void words_the_line();
    void reads_a_hostile_page_in_one_pass();
};

// An empty optional in the expected column means the page has no article line at all, which
// differs from a line whose grammar or sense is empty. The value streamed into a row must have
// exactly the column's type, so the empty case is written as std::optional<HeadwordLine>() and not
// as std::nullopt.
void TestHeadwordLine::reads_the_headword_line_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<std::optional<HeadwordLine>>("expected");

    // The blank after the word, the dash before the grammar and the line breaks around the sense
    // all have to go. The hr inside the sense block adds no text.
    QTest::newRow("word, grammar and sense as the service writes them")
        << article(QStringLiteral("за\u0301мок "), QStringLiteral("– іменник чоловічого роду"),
                   QStringLiteral("(будівля)"))
        << std::optional(line(QStringLiteral("за\u0301мок"), QStringLiteral("іменник чоловічого роду"),
                              QStringLiteral("(будівля)")));
    // The sense block is still on the page here, but it holds only line breaks and the hr, so the
    // sense must come out as an empty string.
    QTest::newRow("an empty sense note is no sense")
        << article(QStringLiteral("говори\u0301ти "), QStringLiteral("– дієслово недоконаного виду"), QString())
        << std::optional(
               line(QStringLiteral("говори\u0301ти"), QStringLiteral("дієслово недоконаного виду"), QString()));
    // The grammar starts with a space, an em dash, two spaces and a hyphen. The whole mixed run is
    // dropped, so removing a single dash would leave "-сполучник" and fail.
    QTest::newRow("a hyphen, an en dash or an em dash before the grammar is not grammar")
        << QStringLiteral("<span class=\"word_style\">а</span><span class=\"gram_style\"> —  -сполучник</span>")
        << std::optional(line(QStringLiteral("а"), QStringLiteral("сполучник"), QString()));
    // The grammar span lies inside the word's own paragraph, so its text must be kept out of the
    // headword. The note comes after an empty centred paragraph and contains a double space and a
    // line break, so the search has to go past the first such paragraph and compare with
    // whitespace collapsed.
    QTest::newRow("a word without forms: grammar inside the word's paragraph, and the note")
        << QStringLiteral("<p class=\"word_style\" >ду\u0301же<span class=\"gram_style\"> - прислівник</span></p>"
                          "<p class=\"td_inner_center_style\"><i></i></p><hr>"
                          "<p class=\"td_inner_center_style\">незмінювана  словникова\nодиниця</p>")
        << std::optional(line(QStringLiteral("ду\u0301же"), QStringLiteral("прислівник"), QString(), true));
    // The paragraph has the right class and contains the note's words, but "не" stands before
    // them. The whole text must match, so the flag stays false.
    QTest::newRow("the note inside a longer text is not the note")
        << QStringLiteral("<p class=\"word_style\">так</p>"
                          "<p class=\"td_inner_center_style\">не незмінювана словникова одиниця</p>")
        << std::optional(line(QStringLiteral("так"), QString(), QString()));
    // Here the text matches exactly and the class is absent. Together with the row above this pins
    // that both conditions are needed.
    QTest::newRow("the note outside the centred paragraphs is not the note")
        << QStringLiteral("<p class=\"word_style\">так</p><p>незмінювана словникова одиниця</p>")
        << std::optional(line(QStringLiteral("так"), QString(), QString()));
    // The blanks around the word are non-breaking spaces, so trimming has to cover U+00A0 as well
    // as the plain space.
    QTest::newRow("the headword alone") << QStringLiteral("<span class=\"word_style\">\u00a0Ки\u0301їв\u00a0</span>")
                                        << std::optional(line(QStringLiteral("Ки\u0301їв"), QString(), QString()));
    QTest::newRow("the first headword of the page is the article's")
        << QStringLiteral(
               "<span class=\"word_style\">пе\u0301рший</span><span class=\"word_style\">дру\u0301гий</span>")
        << std::optional(line(QStringLiteral("пе\u0301рший"), QString(), QString()));
    // Grammar and sense never make a line by themselves. The class name inside the style element
    // is text of a stylesheet, not an element that carries the class.
    QTest::newRow("a page without a headword has no line, whatever else it holds")
        << QStringLiteral("<span class=\"gram_style\">– іменник</span><div class=\"comment_style\">(будівля)</div>"
                          "<style>.word_style {}</style>")
        << std::optional<HeadwordLine>();
    // The span holds blanks and an HTML comment. A comment's content is not text, so nothing is
    // left after trimming, and the grammar next to it does not rescue the line.
    QTest::newRow("an empty headword is no headword") << QStringLiteral(
        "<span class=\"word_style\"> <!-- за\u0301мок --> </span><span class=\"gram_style\">– іменник</span>")
                                                      << std::optional<HeadwordLine>();
    QTest::newRow("an empty page has no line") << QString() << std::optional<HeadwordLine>();
}

// QCOMPARE leaves the function when it fails, so comparing has_value() first guarantees that read
// holds a value once the fields are reached. Comparing field by field makes a failure name the
// part that differs.
void TestHeadwordLine::reads_the_headword_line()
{
    QFETCH(QString, html);
    QFETCH(std::optional<HeadwordLine>, expected);
    const std::optional<HeadwordLine> read = read_headword_line(Page::parse(html));
    QCOMPARE(read.has_value(), expected.has_value());
    if (!expected)
        return;
    QCOMPARE(read->headword, expected->headword);
    QCOMPARE(read->grammar, expected->grammar);
    QCOMPARE(read->sense, expected->sense);
    QCOMPARE(read->indeclinable, expected->indeclinable);
}

// The shown column is the text for the window, with the Japanese gloss in full-width parentheses
// straight after the grammar. For a page without an article it is an empty placeholder that the
// test does not compare.
void TestHeadwordLine::reads_the_real_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<HeadwordLine>>("expected");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a common noun with its sense")
        << QStringLiteral("dictua-noun-zamok-homonym2.html")
        << std::optional(line(QStringLiteral("за\u0301мок"), QStringLiteral("іменник чоловічого роду"),
                              QStringLiteral("(будівля)")))
        << QStringLiteral("за\u0301мок — іменник чоловічого роду（名詞・男性）(будівля)");
    // The capital letter survives reading. The headword is the sole visible difference from the
    // common noun's grammar line, apart from the sense note.
    QTest::newRow("the place name the search shows first")
        << QStringLiteral("dictua-register-homonyms-zamok.html")
        << std::optional(line(QStringLiteral("За\u0301мок"), QStringLiteral("іменник чоловічого роду"),
                              QStringLiteral("(населений пункт в Україні)")))
        << QStringLiteral("За\u0301мок — іменник чоловічого роду（名詞・男性）(населений пункт в Україні)");
    QTest::newRow("an adjective without a sense note")
        << QStringLiteral("dictua-adjective-dobryi.html")
        << std::optional(line(QStringLiteral("до\u0301брий"), QStringLiteral("прикметник"), QString()))
        << QStringLiteral("до\u0301брий — прикметник（形容詞）");
    QTest::newRow("an imperfective verb")
        << QStringLiteral("dictua-verb-hovoryty.html")
        << std::optional(
               line(QStringLiteral("говори\u0301ти"), QStringLiteral("дієслово недоконаного виду"), QString()))
        << QStringLiteral("говори\u0301ти — дієслово недоконаного виду（動詞・不完了体）");
    // With the flag set, the displayed line gains the note after a comma, although the note is
    // stored as a bool and not as text.
    QTest::newRow("a word without forms")
        << QStringLiteral("dictua-indeclinable-duzhe.html")
        << std::optional(line(QStringLiteral("ду\u0301же"), QStringLiteral("прислівник"), QString(), true))
        << QStringLiteral("ду\u0301же — прислівник（副詞）, незмінювана словникова одиниця（不変化語）");
    QTest::newRow("a page of the other dictionary has no article")
        << QStringLiteral("slovnyk-search-alfa.html") << std::optional<HeadwordLine>() << QString();
}

void TestHeadwordLine::reads_the_real_pages()
{
    QFETCH(QString, file);
    QFETCH(std::optional<HeadwordLine>, expected);
    QFETCH(QString, shown);
    const QString html = real_fixture(file);
    // An empty string stands for a page that is not there. The row is then skipped rather than
    // failed, so a machine without the saved pages can still run the rest.
    if (html.isEmpty())
        QSKIP("real saved pages not found at " VELMORA_REAL_FIXTURES);
    const std::optional<HeadwordLine> read = read_headword_line(Page::parse(html));
    QCOMPARE(read.has_value(), expected.has_value());
    if (!expected)
        return;
    QCOMPARE(*read, *expected);
    QCOMPARE(velmora::table::headword_text(*read), shown);
}

// Our own pages of the fake declension service (tests/fixtures/declension), for words the real
// saved pages do not show.
void TestHeadwordLine::reads_the_fake_services_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<HeadwordLine>("expected");
    QTest::addColumn<QString>("shown");

    // This grammar names number instead of gender, and its gloss is expected to say plural only.
    QTest::newRow("a plural-only noun") << QStringLiteral(
        "nozhytsi.html") << line(QStringLiteral("но\u0301жиці"), QStringLiteral("іменник множинний"), QString())
                                        << QStringLiteral("но\u0301жиці — іменник множинний（名詞・複数のみ）");
    QTest::newRow("a perfective verb") << QStringLiteral("prochytaty.html")
                                       << line(QStringLiteral("прочита\u0301ти"),
                                               QStringLiteral("дієслово доконаного виду"), QString())
                                       << QStringLiteral("прочита\u0301ти — дієслово доконаного виду（動詞・完了体）");
    // This row and the next differ in the capital letter and the sense note, so mixing up the two
    // files would fail on the headword.
    QTest::newRow("the place name the search shows before the common noun")
        << QStringLiteral("nadiia-place.html")
        << line(QStringLiteral("Наді\u0301я"), QStringLiteral("іменник жіночого роду"),
                QStringLiteral("(населений пункт в Україні)"))
        << QStringLiteral("Наді\u0301я — іменник жіночого роду（名詞・女性）(населений пункт в Україні)");
    QTest::newRow("the common noun the register's second entry shows")
        << QStringLiteral("nadiia-hope.html")
        << line(QStringLiteral("наді\u0301я"), QStringLiteral("іменник жіночого роду"), QString())
        << QStringLiteral("наді\u0301я — іменник жіночого роду（名詞・女性）");
}

void TestHeadwordLine::reads_the_fake_services_pages()
{
    QFETCH(QString, file);
    QFETCH(HeadwordLine, expected);
    QFETCH(QString, shown);
    QFile page(QStringLiteral(VELMORA_TEST_FIXTURES "/declension/") + file);
    // Unlike the saved real pages, these belong to the test tree, so a file that cannot be opened
    // is a failure and not a skip. The message gives the full path.
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const std::optional<HeadwordLine> read = read_headword_line(Page::parse(QString::fromUtf8(page.readAll())));
    // This check has to come before the dereferences below, as an empty optional must not be
    // dereferenced.
    QVERIFY(read);
    QCOMPARE(*read, expected);
    QCOMPARE(velmora::table::headword_text(*read), shown);
}

void TestHeadwordLine::cuts_an_overlong_part_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    // The limit counts QChar units, that is UTF-16 code units, not visible characters.
    const QString at_limit(MAX_HEADWORD_PART_CHARS, u'а');
    QTest::newRow("a headword at the limit stays whole") << at_limit << at_limit;
    // The ellipsis comes on top of the limit: a word of limit + 1 units becomes limit letters plus
    // one ellipsis, which is again limit + 1 units.
    QTest::newRow("one letter more is cut and ends in an ellipsis") << at_limit + u'б' << at_limit + QChar(0x2026);
    // A character outside the BMP straddling the limit: its high half must not stay alone.
    const QString straddling = QString(MAX_HEADWORD_PART_CHARS - 1, u'а') + QStringLiteral("\U0001F600") + u'а';
    // The pair occupies the last unit within the limit and the first one past it. A plain cut
    // would keep its high half, so the cut moves back one unit, leaving limit - 1 letters and the
    // ellipsis.
    QTest::newRow("a cut never splits a surrogate pair")
        << straddling << QString(MAX_HEADWORD_PART_CHARS - 1, u'а') + QChar(0x2026);
}

void TestHeadwordLine::cuts_an_overlong_part()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    // Single-argument arg() replaces every %1, so the same word lands in all three parts and each
    // must be cut on its own. The dash and blank before the grammar do not count: at the limit
    // that span holds limit + 2 units, yet its text is expected whole.
    const QString html = QStringLiteral("<span class=\"word_style\">%1</span><span class=\"gram_style\">– %1</span>"
                                        "<div class=\"comment_style\">%1</div>")
                             .arg(word);
    const std::optional<HeadwordLine> read = read_headword_line(Page::parse(html));
    QVERIFY(read);
    QCOMPARE(read->headword, expected);
    QCOMPARE(read->grammar, expected);
    QCOMPARE(read->sense, expected);
}

// These values are built by hand, so wording rules can be tested for combinations that no page on
// disk provides.
void TestHeadwordLine::words_the_line_data()
{
    QTest::addColumn<HeadwordLine>("read");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the headword alone") << line(QStringLiteral("Ки\u0301їв"), QString(), QString())
                                        << QStringLiteral("Ки\u0301їв");
    // The full-width closing parenthesis of the gloss already looks spaced, so the sense follows
    // it with no blank.
    QTest::newRow("a sense right after a gloss, as the gloss's parentheses space it")
        << line(QStringLiteral("чита\u0301ти"), QStringLiteral("дієслово недоконаного виду"), QStringLiteral("(книгу)"))
        << QStringLiteral("чита\u0301ти — дієслово недоконаного виду（動詞・不完了体）(книгу)");
    // Grammar that has no gloss is shown as it is. Without a full-width parenthesis before it, the
    // sense then needs an ordinary space.
    QTest::newRow("a sense after grammar without a known term is set apart by a space")
        << line(QStringLiteral("ой"), QStringLiteral("щось інше"), QStringLiteral("(вигук болю)"))
        << QStringLiteral("ой — щось інше (вигук болю)");
    // The dash belongs to the grammar: when that is empty the dash goes too, and one space joins
    // headword and sense.
    QTest::newRow("a sense after the headword alone")
        << line(QStringLiteral("Іши\u0301м"), QString(), QStringLiteral("(річка)"))
        << QStringLiteral("Іши\u0301м (річка)");
    QTest::newRow("a plural-only noun") << line(QStringLiteral("две\u0301рі"), QStringLiteral("іменник множинний"),
                                                QString())
                                        << QStringLiteral("две\u0301рі — іменник множинний（名詞・複数のみ）");
    // The stored flag turns into ", " plus the note and the note's own gloss.
    QTest::newRow("a word without forms ends in the glossed note")
        << line(QStringLiteral("ду\u0301же"), QStringLiteral("прислівник"), QString(), true)
        << QStringLiteral("ду\u0301же — прислівник（副詞）, незмінювана словникова одиниця（不変化語）");
}

void TestHeadwordLine::words_the_line()
{
    QFETCH(HeadwordLine, read);
    QFETCH(QString, shown);
    QCOMPARE(velmora::table::headword_text(read), shown);
}

// Every part nested a hundred thousand deep inside the word, and as many centred cells: a reader
// that walked a subtree per element would take hours. Each part keeps its own text.
void TestHeadwordLine::reads_a_hostile_page_in_one_pass()
{
    // Walking the subtree of each nested cell would mean about depth * depth / 2 visits, five
    // billion here, while a single pass grows in step with the page.
    constexpr int depth = 100'000;
    QString html = QStringLiteral("<p class=\"word_style\">сло\u0301во");
    // The cells are left open on purpose of nesting: each one's letter "а" must stay out of the
    // headword, and none of them holds the note, so the flag stays false.
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<p class=\"td_inner_center_style\">а");
    // The sense block sits inside the grammar span. The grammar must come out without "(сенс)",
    // and the sense must still be found.
    html += QStringLiteral("<span class=\"gram_style\">– іменник<div class=\"comment_style\">(сенс)</div></span>");
    const std::optional<HeadwordLine> read = read_headword_line(Page::parse(html));
    QVERIFY(read);
    QCOMPARE(*read, line(QStringLiteral("сло\u0301во"), QStringLiteral("іменник"), QStringLiteral("(сенс)")));
}

// This main creates a QCoreApplication without any GUI. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHeadwordLine)
#include "tst_headword_line.moc"
