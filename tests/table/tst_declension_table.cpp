// The table builder: scraping, layouts, header rows, glossing, highlighting, notices.

#include "html/page.h"
#include "pages/declension_page.h"
#include "services/declension_service.h"
#include "table/declension_table.h"

#include <QDir>
#include <QFile>
#include <QTest>

using velmora::Row;
using velmora::html::Page;
using namespace velmora::table;

namespace {

// "за'мку" -> "за́мку": an apostrophe after a letter stands for the stress mark U+0301.
QString acc(const QString &s)
{
    // Every apostrophe is replaced, wherever it stands, so text that needs a real one must not go
    // through here.
    QString out = s;
    out.replace(u'\'', QChar(0x0301));
    return out;
}

// Builds tr markup with line breaks and indentation around each cell's text, so the tests that use
// it also depend on trimming. Cells are inserted unescaped, which lets a test pass an entity such
// as &nbsp; as cell content.
QString rows_html(const QList<QStringList> &rows)
{
    QString html;
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>\r\n");
        for (const QString &cell : row)
            html += QStringLiteral("  <td class=\"td_inner_style\">\r\n   %1</td>\r\n").arg(cell);
        html += QStringLiteral("</tr>\r\n");
    }
    return html;
}

// A result page whose inflection table holds `table_rows` (markup of tr elements).
QString page_html(const QString &table_rows)
{
    // The first table is a decoy that has a border but no align attribute. The lookup has to pass
    // over it and take the second one, which has both.
    return QStringLiteral("<html><body><form id=\"form1\">"
                          "<table cellspacing=\"0\" rules=\"all\" border=\"1\" id=\"ContentPlaceHolder1_dgv\">"
                          "<tr><th>Реєстр</th></tr><tr><td>за́мок</td></tr></table>"
                          "<table align=\"center\" border=\"1\" width=\"51%\">\r\n%1</table>"
                          "</form></body></html>")
        .arg(table_rows);
}

// One view row in a compact form: cells joined by "|", highlighted cells in [brackets],
// header rows prefixed with "header:".
QString render(const ViewRow &row)
{
    // Goes through all MAX_COLS columns whatever the row holds, so a short row shows its padding
    // as trailing bars: one filled cell reads "а||||". Both cells and styles must therefore have
    // at least MAX_COLS entries.
    QStringList cells;
    for (int i = 0; i < velmora::MAX_COLS; ++i)
        cells << (row.styles[i] == CellStyle::QueryMatch ? QStringLiteral("[%1]").arg(row.cells[i]) : row.cells[i]);
    return (row.is_header ? QStringLiteral("header:") : QString()) + cells.join(u'|');
}

QStringList render(const BuiltTable &built)
{
    // The notice comes first, then the rows, then the count of omitted rows, so one list
    // comparison covers the whole result. A count of zero adds no line.
    QStringList out;
    if (built.notice)
        out << (*built.notice == TableNotice::NoTable ? QStringLiteral("notice:no table")
                                                      : QStringLiteral("notice:no rows"));
    for (const ViewRow &row : built.rows)
        out << render(row);
    if (built.omitted_rows > 0)
        out << QStringLiteral("omitted:%1").arg(built.omitted_rows);
    return out;
}

QStringList accented(const QStringList &rows)
{
    QStringList out;
    for (const QString &r : rows)
        out << acc(r);
    return out;
}

// Narrow headers have the plural in the third cell, right after the singular. Wide ones leave two
// empty cells, so the singular spans three gender columns and the plural lands in the fifth. The
// gender variants also name the first column.
const QString kNarrowPlainHeader = QStringLiteral("header:|однина（単数）|множина（複数）||");
const QString kWidePlainHeader = QStringLiteral("header:|однина（単数）|||множина（複数）");
const QString kNarrowGenderHeader = QStringLiteral("header:відмінок（格）|однина（単数）|множина（複数）||");
const QString kWideGenderHeader = QStringLiteral("header:відмінок（格）|однина（単数）|||множина（複数）");
const QString kGenderRow = QStringLiteral("|чол. р.（男性）|жін. р.（女性）|сер. р.（中性）|");

// Gives nullopt when the file cannot be opened, which real_pages() turns into a skip instead of a
// failure.
std::optional<Page> real_page(const QString &name)
{
    QFile file(QDir(QStringLiteral(VELMORA_REAL_FIXTURES)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Page::parse(QString::fromUtf8(file.readAll()));
}

}  // namespace

// The slots go from the parts to the whole: scraping, column counting and padding on small inputs,
// then the complete builder on made-up pages and on saved real ones. A fault in an early step is
// thus likely to show in its own test as well as in the builder's.
class TestDeclensionTable : public QObject {
    Q_OBJECT

private slots:
    void scrape_rows_data();
    void scrape_rows();
    void col_count_counts_colspans_data();
    void col_count_counts_colspans();
    void pad_cols_pads_or_cuts_data();
    void pad_cols_pads_or_cuts();
    void builds_view_rows_data();
    void builds_view_rows();
    void real_pages_data();
    void real_pages();
};

void TestDeclensionTable::scrape_rows_data()
{
    QTest::addColumn<QString>("table_rows");
    QTest::addColumn<QList<Row>>("rows");

    // Text on either side of a tag counts as separate pieces, so the comma after the bold word
    // gets a space before it as well: "за́мку , за́мкові".
    QTest::newRow("cell text is trimmed and its pieces joined by one space")
        << "<tr><td>\r\n  на/у <b>за́мку</b>,\r\n <i>за́мкові</i>  </td></tr>" << QList<Row>{{"на/у за́мку , за́мкові"}};
    QTest::newRow("th and td cells are both taken, in document order")
        << "<tr><th>відмінок</th><td>однина</td><th>множина</th></tr>" << QList<Row>{{"відмінок", "однина", "множина"}};
    QTest::newRow("a no-break space cell is empty")
        << "<tr><td>&nbsp;\r\n </td><td>однина</td></tr>" << QList<Row>{{"", "однина"}};
    QTest::newRow("rows without cells are dropped")
        << "<tr></tr><tr><td>а</td></tr><tr> </tr><tr><td>б</td></tr>" << QList<Row>{{"а"}, {"б"}};
    // The inner cell's text is left out of the outer one, whose own pieces "б" and "г" are joined
    // around the gap. Cells are ordered by where they open, so the outer one comes first.
    QTest::newRow("rows and cells at any depth are found, a td inside a td is a cell of its own")
        << "<tbody><tr><td>а</td><td>б<td>в</td>г</td></tr></tbody>" << QList<Row>{{"а", "б г", "в"}};
    // The outer row keeps "а в" without the nested "б", and the nested row follows as a row of its
    // own, before the next outer one.
    QTest::newRow("a cell belongs to its nearest row, a row inside a cell included")
        << "<tr><td>а<table><tr><td>б</td></tr></table>в</td></tr><tr><td>г</td></tr>"
        << QList<Row>{{"а в"}, {"б"}, {"г"}};
    // Without end tags the rows may end up nested in one another. If a row took all the cells
    // below it, the first would hold 6000 cells instead of two. The large repeat count also
    // exercises the depth and cost of the walk.
    QTest::newRow("unclosed tr tags: each row holds its own cells once")
        << QStringLiteral("<tr><td>а</td><td>б</td>").repeated(3000) << QList<Row>(3000, Row{"а", "б"});
    QTest::newRow("unclosed td tags: one row of cells, each with its own text")
        << QStringLiteral("<tr>") + QStringLiteral("<td>а ").repeated(3000) << QList<Row>{Row(3000, "а")};
    QTest::newRow("unclosed tr and td tags")
        << QStringLiteral("<tr><td>а<td>б").repeated(2000) << QList<Row>(2000, Row{"а", "б"});
    QTest::newRow("a style block inside a cell is not text")
        << "<tr><td><style>td { color: red }</style>кличний</td></tr>" << QList<Row>{{"кличний"}};
}

void TestDeclensionTable::scrape_rows()
{
    QFETCH(QString, table_rows);
    QFETCH(QList<Row>, rows);
    const Page page = Page::parse(page_html(table_rows));
    const auto table = velmora::pages::find_inflection_table(page);
    // Stops here if the fixture's table is not found, so that a lookup failure is not mistaken for
    // a scraping one.
    QVERIFY(table != velmora::html::no_node);
    QCOMPARE(scrape_table_rows(page, table), rows);
}

void TestDeclensionTable::col_count_counts_colspans_data()
{
    QTest::addColumn<QString>("table_rows");
    QTest::addColumn<int>("col_count");

    // The expected number is the sum of the colspans minus one, which leaves out the label column:
    // 1 + 1 + 1 - 1 = 2 here, and 1 + 3 + 1 - 1 = 4 in the next row.
    QTest::newRow("three plain cells give 2") << "<tr><td>відмінок</td><td>однина</td><td>множина</td></tr>" << 2;
    QTest::newRow("a colspan of 3 counts three columns")
        << "<tr><td rowspan=\"2\">відмінок</td><td colspan=\"3\">однина</td>"
           "<td rowspan=\"2\">множина</td></tr>"
        << 4;
    QTest::newRow("colspan with surrounding spaces still counts")
        << "<tr><td>а</td><td colspan=\" 2 \">б</td></tr>" << 2;
    // A value with trailing letters such as "2x" is rejected as a whole rather than read as 2, so
    // the sum is 1 + 1 + 1 - 1 = 2.
    QTest::newRow("non-numeric colspan counts 1")
        << "<tr><td>а</td><td colspan=\"three\">б</td><td colspan=\"2x\">в</td></tr>" << 2;
    QTest::newRow("colspan 0 or empty counts 1") << "<tr><td colspan=\"0\">а</td><td colspan=\"\">б</td></tr>" << 1;
    QTest::newRow("a single cell gives 0") << "<tr><td>Таблиця</td></tr>" << 0;
    QTest::newRow("only the first row with cells counts")
        << "<tr></tr><tr><td>а</td><td>б</td></tr><tr><td colspan=\"9\">в</td></tr>" << 1;
    // The oversized span counts as 1000, which gives 1000 + 1 - 1 = 1000.
    QTest::newRow("a huge colspan does not overflow")
        << "<tr><td colspan=\"99999999999999999999\">а</td><td>б</td></tr>" << 1000;
}

void TestDeclensionTable::col_count_counts_colspans()
{
    QFETCH(QString, table_rows);
    QFETCH(int, col_count);
    const Page page = Page::parse(page_html(table_rows));
    QCOMPARE(col_count_of(page, velmora::pages::find_inflection_table(page)), col_count);
}

void TestDeclensionTable::pad_cols_pads_or_cuts_data()
{
    QTest::addColumn<Row>("cols");
    QTest::addColumn<int>("n");
    QTest::addColumn<Row>("padded");
    QTest::newRow("short row is padded with empty cells") << Row{"а", "б"} << 5 << Row{"а", "б", "", "", ""};
    QTest::newRow("long row keeps its first cells")
        << Row{"1", "2", "3", "4", "5", "6", "7"} << 5 << Row{"1", "2", "3", "4", "5"};
    QTest::newRow("row of the exact width is kept") << Row{"а", "б", "в"} << 3 << Row{"а", "б", "в"};
    QTest::newRow("empty row becomes n empty cells") << Row{} << 2 << Row{"", ""};
}

void TestDeclensionTable::pad_cols_pads_or_cuts()
{
    QFETCH(Row, cols);
    QFETCH(int, n);
    QFETCH(Row, padded);
    QCOMPARE(pad_cols(cols, n), padded);
}

void TestDeclensionTable::builds_view_rows_data()
{
    // The column holds a whole page rather than table rows, because the no-table case needs a page
    // of its own.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // The first source row is not shown, yet its three cells give the column count of 2 that
    // selects the narrow header. The query has no stress marks but matches the stressed "кни'ги",
    // and glosses are added without changing the capital letter of the label.
    QTest::newRow("case table: service header dropped, narrow header, scraped cells highlighted")
        << page_html(rows_html({{"Відмінок", "Однина", "Множина"},
                                {"Називний", acc("кни'га"), acc("кни'ги")},
                                {"Родовий", acc("кни'ги"), "книг"}}))
        << "книги"
        << accented({kNarrowPlainHeader, "Називний（主格）|кни'га|[кни'ги]||", "Родовий（生格）|[кни'ги]|книг||"});

    // Five cells give a count of 4 and so the wide header. The note before the gender row
    // disappears, and the gender row itself is replaced by the fixed one. After it, label and
    // infinitive rows are kept, unlike in the plain layout.
    QTest::newRow("gender row in the third row: wide header, gender row, later rows unfiltered")
        << page_html(rows_html({{"відмінок", "однина", "", "", "множина"},
                                {"примітка"},
                                {"", "чол. р.", "жін. р.", "сер. р.", ""},
                                {"називний", "добрий", "добра", "добре", "добрі"},
                                {"", "однина", "множина"},
                                {"Інфінітив", "добрити"}}))
        << "однина"
        << QStringList{kWideGenderHeader, kGenderRow, "називний（主格）|добрий|добра|добре|добрі",
                       "|[однина（単数）]|множина（複数）||", "Інфінітив（不定形）|добрити|||"};

    QTest::newRow("a table written without end tags reads row by row")
        << page_html(QStringLiteral("<tr><td>Відмінок<td>Однина<td>Множина")
                     + QStringLiteral("<tr><td>Називний<td>книга<td>кни\u0301ги").repeated(900))
        << "книги" << QStringList{kNarrowPlainHeader} + QStringList(900, acc("Називний（主格）|книга|[кни'ги]||"));

    // The limit counts data rows and not the generated header: the first 1000 rows are shown, and
    // all 1000 rows of the other case fall into the omitted count.
    QTest::newRow("a table of 2000 data rows shows the first 1000 and counts the rest")
        << page_html(QStringLiteral("<tr><td>Відмінок<td>Однина<td>Множина")
                     + QStringLiteral("<tr><td>Називний<td>книга<td>кни\u0301ги").repeated(1000)
                     + QStringLiteral("<tr><td>Родовий<td>книги<td>книг").repeated(1000))
        << "книги"
        << QStringList{kNarrowPlainHeader} + QStringList(1000, acc("Називний（主格）|книга|[кни'ги]||"))
            + QStringList{QStringLiteral("omitted:1000")};

    // The limit counts UTF-16 units, stress marks included. One "кни'га " is 7 units, so 42 of
    // them make 294, and the last word without its space brings the total to 300. The ellipsis
    // comes on top. The query word at the very end lies past the cut, and the cell is not
    // highlighted.
    QTest::newRow("one huge cell of stressed words and runs of marks is cut to 300 characters")
        << page_html(rows_html(
               {{"відмінок", "однина", "множина"},
                {"називний", acc("кни'га ").repeated(20000) + QStringLiteral("а\u0301\u0316").repeated(5000) + " книги",
                 "книги"}}))
        << "книги"
        << QStringList{kNarrowPlainHeader,
                       "називний（主格）|" + acc("кни'га ").repeated(42) + acc("кни'га") + "…|[книги]||"};

    // The pair takes units 300 and 301, so a plain cut at 300 would leave half a character. The
    // text ends after 299 units instead.
    QTest::newRow("a cut never splits a surrogate pair")
        << page_html(rows_html({{"відмінок", "однина", "множина"},
                                {"називний", QString(299, u'а') + QStringLiteral("\U0001D4D0б"), "б"}}))
        << "б" << QStringList{kNarrowPlainHeader, "називний（主格）|" + QString(299, u'а') + "…|[б]||"};

    // The other side of the boundary: 300 units fit, so no ellipsis is added.
    QTest::newRow("a cell of exactly 300 characters is shown whole")
        << page_html(rows_html({{"відмінок", "однина", "множина"}, {"називний", QString(300, u'а'), "б"}})) << "б"
        << QStringList{kNarrowPlainHeader, "називний（主格）|" + QString(300, u'а') + "|[б]||"};

    // The infinitive is placed before the header and is not highlighted, although it equals the
    // query; the last row, with the same word, is. Repeated number labels and the second
    // infinitive row are dropped, while one-cell section titles stay.
    QTest::newRow("verb table: infinitive row, narrow header, label rows skipped between sections")
        << page_html(rows_html({{"Інфінітив", "читати"},
                                {"", "Однина", "Множина"},
                                {"ТЕПЕРІШНІЙ ЧАС"},
                                {"1 особа", "читаю", "читаємо"},
                                {"", "однина", "множина"},
                                {"Відмінок", "однина", "множина"},
                                {"Інфінітив", "читати"},
                                {"2 особа", "читаєш", "читаєте"},
                                {"Безособова форма", "читати"}}))
        << "читати"
        << QStringList{"Інфінітив（不定形）|читати|||",     kNarrowPlainHeader,
                       "ТЕПЕРІШНІЙ ЧАС（現在）||||",        "1 особа（1人称）|читаю|читаємо||",
                       "2 особа（2人称）|читаєш|читаєте||", "Безособова форма（受動分詞無人称(中性)形）|[читати]|||"};

    // The no-break space is scraped as an empty cell, so there is no lemma to show and the header
    // comes first.
    QTest::newRow("infinitive row with an empty lemma writes no infinitive row")
        << page_html(rows_html({{"Інфінітив", "&nbsp;"}, {"", "однина", "множина"}, {"1 особа", "а", "б"}})) << "а"
        << QStringList{kNarrowPlainHeader, "1 особа（1人称）|[а]|б||"};

    // The count comes from the first row alone. The five-cell row after it does not widen the
    // header, but its extra cells are still shown.
    QTest::newRow("one-cell first row gives col_count 0 and the narrow header")
        << page_html(rows_html({{"Таблиця"}, {"називний", "стіл", "столи", "x", "y"}})) << "столи"
        << QStringList{kNarrowPlainHeader, "Таблиця||||", "називний（主格）|стіл|[столи]|x|y"};

    // 4 - 1 = 3 is the smallest count in these rows that gives a wide header; a count of 2 gives
    // the narrow one.
    QTest::newRow("four-cell first row gives col_count 3 and the wide plain header")
        << page_html(rows_html({{"", "однина", "", "множина"}, {"називний", "а", "б", "в"}})) << ""
        << QStringList{kWidePlainHeader, "називний（主格）|а|б|в|"};

    // Three cells with spans 1, 3 and 1 give 1 + 3 + 1 - 1 = 4, the same wide layout as five
    // separate cells.
    QTest::newRow("colspan in the first row widens the header")
        << page_html("<tr><td>відмінок</td><td colspan=\"3\">однина</td><td>множина</td></tr>"
                     "<tr><td>чол. р.</td><td>жін. р.</td><td>сер. р.</td></tr>"
                     "<tr><td>називний</td><td>а</td><td>б</td><td>в</td><td>г</td></tr>")
        << "г" << QStringList{kWideGenderHeader, kGenderRow, "називний（主格）|а|б|в|[г]"};

    // The first row that starts with a gender label becomes the fixed gender row, so its own
    // "читав" is not shown. The infinitive before it is dropped, and the next gender label is an
    // ordinary glossed row. Two cells in the first row keep the header narrow.
    QTest::newRow("infinitive and gender rows: gender layout wins, infinitive not shown")
        << page_html(rows_html({{"Інфінітив", "читати"}, {"чол. р.", "читав"}, {"жін. р.", "читала"}})) << "читати"
        << QStringList{kNarrowGenderHeader, kGenderRow, "жін. р.（女性）|читала|||"};

    // Indexes count from 0 and include the first row, so this label is the ninth row. It is
    // treated as data, with a gloss and its own cell.
    QTest::newRow("gender row at index 8 is not seen: plain layout")
        << page_html(rows_html(
               {{"", "однина", "множина"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"чол. р.", "а"}}))
        << "" << QStringList{kNarrowPlainHeader,    "1||||", "2||||", "3||||", "4||||", "5||||", "6||||", "7||||",
                             "чол. р.（男性）|а|||"};

    // The query equals the sixth cell, which is cut off, and the match does not carry over to any
    // cell that remains.
    QTest::newRow("a 7-cell row is cut to 5; its sixth cell cannot be highlighted")
        << page_html(rows_html({{"Відмінок", "Однина", "Множина"}, {"а", "б", "в", "г", "ґ", "книги", "е"}})) << "книги"
        << QStringList{kNarrowPlainHeader, "а|б|в|г|ґ"};

    // The query appears only in the text added by the gloss, so the first cell must stay without
    // brackets.
    QTest::newRow("highlighting tests the scraped cell, not the glossed one")
        << page_html(rows_html({{"Відмінок", "Однина", "Множина"}, {"1 особа", "я", "ми"}})) << "особа（1人称）"
        << QStringList{kNarrowPlainHeader, "1 особа（1人称）|я|ми||"};

    // One table has just the border and the other just the alignment. Either one alone is not
    // enough to be taken for the inflection table.
    QTest::newRow("a page without the inflection table gives the no-table notice")
        << "<html><body><table border=\"1\"><tr><td>а</td></tr></table>"
           "<table align=\"center\"><tr><td>б</td></tr></table></body></html>"
        << "а" << QStringList{"notice:no table"};

    // The table itself is found here. The only cell sits inside an HTML comment and is therefore
    // not an element, which leaves nothing to show and gives a different notice from a missing
    // table.
    QTest::newRow("a table without any cell gives the no-rows notice")
        << page_html("<tr></tr><tr> <!-- <td>а</td> --> </tr>") << "а" << QStringList{"notice:no rows"};
}

void TestDeclensionTable::builds_view_rows()
{
    QFETCH(QString, html);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    const Page page = Page::parse(html);
    const BuiltTable built = build_declension_table(page, input);
    QCOMPARE(render(built), expected);
    // A notice replaces the table, so the generated header must not be there either.
    if (built.notice)
        QVERIFY(built.rows.isEmpty());
}

void TestDeclensionTable::real_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // The query matches one form among several in a cell: after the "на/у" prefix, before a comma,
    // and with a trailing asterisk. The whole cell is then highlighted, not just the matching
    // word.
    QTest::newRow("noun за́мок: one row per case, every cell holding «замку» highlighted")
        << "dictua-noun-zamok-homonym2.html"
        << "замку"
        << accented({kNarrowPlainHeader, "називний（主格）|за'мок|за'мки||", "родовий（生格）|[за'мку]|за'мків||",
                     "давальний（与格）|[за'мку, за'мкові]|за'мкам||", "знахідний（対格）|за'мок|за'мки||",
                     "орудний（造格）|за'мком|за'мками||", "місцевий（前置格）|[на/у за'мку, за'мкові]|на/у за'мках||",
                     "кличний（呼格）|[за'мку*]|за'мки*||"});

    QTest::newRow("adjective до́брий: wide gender header, then the gender row")
        << "dictua-adjective-dobryi.html"
        << "доброго"
        << accented({kWideGenderHeader, kGenderRow, "називний（主格）|до'брий|до'бра|до'бре|до'брі",
                     "родовий（生格）|[до'брого]|до'брої|[до'брого]|до'брих",
                     "давальний（与格）|до'брому|до'брій|до'брому|до'брим",
                     "знахідний（対格）|[до'брий, до'брого]|до'бру|до'бре|до'брі, до'брих",
                     "орудний（造格）|до'брим|до'брою|до'брим|до'брими",
                     "місцевий（前置格）|на/у до'брому, до'брім|на/у до'брій|"
                     "на/у до'брому, до'брім|на/у до'брих"});

    // The past tense has gender labels too, but they come after more than eight other rows, too
    // late to select the gender layout, so they are glossed as ordinary rows. Rows whose cells are
    // all empty are kept and read "||||".
    QTest::newRow("verb говори́ти: infinitive row first, label rows gone, sections glossed")
        << "dictua-verb-hovoryty.html"
        << "говорить"
        << accented({"Інфінітив（不定形）|говори'ти|||",
                     kNarrowPlainHeader,
                     "Наказовий спосіб（命令形）||||",
                     "1 особа（1人称）||говорі'мо, говорі'м||",
                     "2 особа（2人称）|говори'|говорі'ть||",
                     "МАЙБУТНІЙ ЧАС（未来）||||",
                     "1 особа（1人称）|говори'тиму|говори'тимемо, говори'тимем||",
                     "2 особа（2人称）|говори'тимеш|говори'тимете||",
                     "3 особа（3人称）|говори'тиме|говори'тимуть||",
                     "ТЕПЕРІШНІЙ ЧАС（現在）||||",
                     "1 особа（1人称）|говорю'|гово'римо, гово'рим||",
                     "2 особа（2人称）|гово'риш|гово'рите||",
                     "3 особа（3人称）|[гово'рить]|гово'рять||",
                     "Активний дієприкметник（能動分詞）||||",
                     "||||",
                     "Дієприслівник（副動詞）||||",
                     "гово'рячи||||",
                     "МИНУЛИЙ ЧАС（過去）||||",
                     "чол. р.（男性）|говори'в|говори'ли||",
                     "жін. р.（女性）|говори'ла|||",
                     "сер. р.（中性）|говори'ло|||",
                     "Активний дієприкметник（能動分詞）||||",
                     "||||",
                     "Пасивний дієприкметник（受動分詞）||||",
                     "гово'рений||||",
                     "Безособова форма（受動分詞無人称(中性)形）||||",
                     "гово'рено||||",
                     "Дієприслівник（副動詞）||||",
                     "говори'вши||||"});

    QTest::newRow("adverb ду́же: no inflection table") << "dictua-indeclinable-duzhe.html"
                                                      << "дуже" << QStringList{"notice:no table"};
}

void TestDeclensionTable::real_pages()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    const std::optional<Page> page = real_page(file);
    // The skip applies to the current data row, so the other pages are still tested when one file
    // is absent.
    if (!page)
        QSKIP(qPrintable(
            QStringLiteral("real page %1 not found under %2").arg(file, QStringLiteral(VELMORA_REAL_FIXTURES))));
    QCOMPARE(render(build_declension_table(*page, input)), expected);
}

// Runs without creating an application object, which is enough while the tests just parse strings
// and files and compare values.
QTEST_APPLESS_MAIN(TestDeclensionTable)
#include "tst_declension_table.moc"
