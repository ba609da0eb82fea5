// Naming the forms the input is in a built table: the real pages of the declension service,
// our fakes' pages, and small tables that each show one rule of the naming.

#include "html/page.h"
#include "table/declension_table.h"
#include "table/form_names.h"
#include "text/unicode_text.h"

#include <QDir>
#include <QFile>
#include <QTest>

using velmora::html::Page;
using namespace velmora::table;

namespace {

// Gives nullopt only when the file cannot be opened, so a caller can tell an absent page from an
// empty one, which comes back as an empty string. The bytes are read as UTF-8 whatever charset the
// page itself declares.
std::optional<QString> read_page(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// "за'мку" -> "за́мку": an apostrophe after a letter stands for the stress mark U+0301.
QString acc(const QString &s)
{
    // The replacement is one for one: "за'мку" keeps its six code units, with U+0301 as the third,
    // right after the vowel it stresses. Every apostrophe goes, so a word spelt with a real
    // apostrophe cannot be passed through here.
    QString out = s;
    out.replace(u'\'', QChar(0x0301));
    return out;
}

// A result page whose inflection table has these rows, each cell a td.
QString table_page(const QList<QStringList> &rows)
{
    // Cells go in as raw HTML without escaping, so a test word must not contain markup characters.
    // Short rows are not padded: a row of one cell gives one td, which is how the tests write
    // their headings.
    QString html = QStringLiteral("<html><body><table align=\"center\" border=\"1\">");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("<td>%1</td>").arg(acc(cell));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

// The names as the window builds them: the table for the trimmed input, then its names.
QStringList names_on(const QString &html, const QString &typed)
{
    // The same trimmed string must go to the build and to the naming. A table built for one word
    // gives no names for another, so trimming for only one of the two could lose every name.
    const QString input = velmora::text::trim_spaces(typed);
    const BuiltTable built = build_declension_table(Page::parse(html), input);
    return form_names(built, input);
}

// The verb heading rows of the service: a term in the first cell, the rest empty.
const QStringList kHeader{"", "однина", "множина"};
// Has as many cells as kGenderRow, and the two are used together. The singular label stands over
// column 1 only; the two empty cells after it are columns that it has to cover too, and column 4
// is the plural.
const QStringList kAdjectiveHeader{"відмінок", "однина", "", "", "множина"};
// The last cell is empty because the plural has no gender, so a match in column 4 is expected
// without one.
const QStringList kGenderRow{"", "чол. р.", "жін. р.", "сер. р.", ""};

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls each test once for every
// row added by the slot of the same name with _data. The pairing is by name alone, so both must be
// renamed together.
class TestFormNames : public QObject {
    Q_OBJECT

private slots:
    void real_pages_data();
    void real_pages();
    void fake_pages_data();
    void fake_pages();
    void rules_data();
    void rules();
    void no_table_names_nothing();
};

// The whole list of names is compared, so each row checks the order and the absence of repeats as
// well as the names. An empty list says that the input must get no name at all.
void TestFormNames::real_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    const QString zamok = QStringLiteral("dictua-noun-zamok-homonym2.html");
    QTest::newRow("за́мок: «замку» in four cells, the locative inside «на/у», the vocative with its asterisk")
        << zamok << "замку" << QStringList{"単数・生格", "単数・与格", "単数・前置格", "単数・呼格"};
    QTest::newRow("за́мок: «замки» is plural only")
        << zamok << "замки" << QStringList{"複数・主格", "複数・対格", "複数・呼格"};
    // The stress mark in the input must not matter, nor the capital in the next row: both still
    // have to find their cells.
    QTest::newRow("за́мок: a stressed input") << zamok << acc("за'мкові") << QStringList{"単数・与格", "単数・前置格"};
    QTest::newRow("за́мок: a capitalised input") << zamok << "Замків" << QStringList{"複数・生格"};
    QTest::newRow("за́мок: an input that is no form of the table") << zamok << "книги" << QStringList{};
    QTest::newRow("за́мок: a case label is no form") << zamok << "родовий" << QStringList{};
    QTest::newRow("За́мок, the place: singular only") << "dictua-register-homonyms-zamok.html"
                                                     << "замок" << QStringList{"単数・主格", "単数・対格"};

    const QString dobryi = QStringLiteral("dictua-adjective-dobryi.html");
    // Shows the order of the list: masculine and neuter from the genitive row come first, then the
    // masculine accusative from a later row. A row is read to its end before the next one starts.
    QTest::newRow("до́брий: «доброго» names the gender of its column")
        << dobryi << "доброго" << QStringList{"男性・単数・生格", "中性・単数・生格", "男性・単数・対格"};
    QTest::newRow("до́брий: «добрих» in the plural column has no gender")
        << dobryi << "добрих" << QStringList{"複数・生格", "複数・対格", "複数・前置格"};
    QTest::newRow("до́брий: «добрій» feminine, each name once")
        << dobryi << "ДОБРІЙ" << QStringList{"女性・単数・与格", "女性・単数・前置格"};

    const QString verb = QStringLiteral("dictua-verb-hovoryty.html");
    // Verb names are put together from other parts than noun names: tense, person and number here,
    // with no case.
    QTest::newRow("говори́ти: present first person") << verb << "говорю" << QStringList{"現在・1人称・単数"};
    QTest::newRow("говори́ти: present plural keeps the person")
        << verb << "говоримо" << QStringList{"現在・1人称・複数"};
    // The imperative takes the place of the tense in the name, so its heading has to end the tense
    // before it. The next row checks the way back: a later future heading must set a tense again
    // and drop the imperative.
    QTest::newRow("говори́ти: the imperative has no tense") << verb << "говори" << QStringList{"命令形・2人称・単数"};
    QTest::newRow("говори́ти: the future after the imperative")
        << verb << "говоритиму" << QStringList{"未来・1人称・単数"};
    QTest::newRow("говори́ти: past masculine") << verb << "говорив" << QStringList{"過去・男性・単数"};
    QTest::newRow("говори́ти: past feminine") << verb << "говорила" << QStringList{"過去・女性・単数"};
    // The singular past rows above carry a gender and this one does not, although the plural may
    // stand in a row that is labelled with one.
    QTest::newRow("говори́ти: past plural belongs to all genders") << verb << "говорили" << QStringList{"過去・複数"};
    QTest::newRow("говори́ти: present gerund") << verb << "говорячи" << QStringList{"現在・副動詞"};
    QTest::newRow("говори́ти: past gerund") << verb << "говоривши" << QStringList{"過去・副動詞"};
    QTest::newRow("говори́ти: past passive participle") << verb << "говорений" << QStringList{"過去・受動分詞"};
    QTest::newRow("говори́ти: the impersonal form") << verb << "говорено" << QStringList{"過去・受動分詞無人称(中性)形"};
    QTest::newRow("говори́ти: the infinitive") << verb << "говорити" << QStringList{"不定形"};
    QTest::newRow("говори́ти: a stressed, capitalised infinitive") << verb << acc("Говори'ти") << QStringList{"不定形"};
    QTest::newRow("говори́ти: a word of the tense headings is no form") << verb << "час" << QStringList{};
    QTest::newRow("говори́ти: a word of the person labels is no form") << verb << "особа" << QStringList{};

    QTest::newRow("ду́же: a page without a table names nothing") << "dictua-indeclinable-duzhe.html"
                                                                << "дуже" << QStringList{};
}

void TestFormNames::real_pages()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    // QSKIP leaves the slot for this data row only, so html is dereferenced below only when the
    // page was read. Without the real pages the test reports skips, not failures.
    const std::optional<QString> html = read_page(QStringLiteral(VELMORA_REAL_FIXTURES), file);
    if (!html)
        QSKIP(qPrintable(
            QStringLiteral("real page %1 not found under %2").arg(file, QStringLiteral(VELMORA_REAL_FIXTURES))));
    QCOMPARE(names_on(*html, input), expected);
}

void TestFormNames::fake_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // The order follows the case rows from top to bottom, which puts the singular genitive between
    // the plural nominative and the plural accusative.
    QTest::newRow("кни́га: «книги» is three plurals and a singular genitive, in view order")
        << "knyha.html"
        << "книги" << QStringList{"複数・主格", "単数・生格", "複数・対格", "複数・呼格"};
    QTest::newRow("кни́га: the input as typed, with spaces round it")
        << "knyha.html"
        << "  книзі " << QStringList{"単数・与格", "単数・前置格"};
    QTest::newRow("но́жиці: plural only") << "nozhytsi.html"
                                         << "ножиці" << QStringList{"複数・主格", "複数・対格", "複数・呼格"};
    QTest::newRow("прочита́ти: a perfective's future") << "prochytaty.html"
                                                      << "прочитаю" << QStringList{"未来・1人称・単数"};
    QTest::newRow("прочита́ти: the imperative plural") << "prochytaty.html"
                                                      << "прочитаймо" << QStringList{"命令形・1人称・複数"};
    QTest::newRow("прочита́ти: a participle in the past section") << "prochytaty.html"
                                                                 << "прочитаний" << QStringList{"過去・受動分詞"};
    QTest::newRow("прочита́ти: a stressed infinitive")
        << "prochytaty.html" << acc("прочита'ти") << QStringList{"不定形"};
    // Here the imperative has ended the tense before the gerund row is reached, so the name is the
    // form alone. Compare «говорячи» among the real pages, which is expected with its present
    // tense.
    QTest::newRow("чита́ти: a gerund after the imperative has no tense") << "chytaty.html"
                                                                        << "читаючи" << QStringList{"副動詞"};
    QTest::newRow("чита́ти: the past after the present and future") << "chytaty.html"
                                                                   << "читало" << QStringList{"過去・中性・単数"};
    QTest::newRow("ду́же: no table") << "duzhe.html"
                                    << "дуже" << QStringList{};
}

void TestFormNames::fake_pages()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    // The macro has to expand to a string literal, because the folder is joined to it by writing
    // the two literals side by side.
    const std::optional<QString> html = read_page(QStringLiteral(VELMORA_TEST_FIXTURES "/declension"), file);
    // Unlike a real page, a fake page that cannot be read is a failure. The macro also returns
    // from the slot, so the dereference below is reached only with a value.
    QVERIFY2(html, qPrintable(file));
    QCOMPARE(names_on(*html, input), expected);
}

// The rows pass through table_page, so an apostrophe in a cell becomes a stress mark while the
// input stays as written. Cells such as «ха» and «хб» are filler that matches no label, so only
// the position and the headings decide the name.
void TestFormNames::rules_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    const QStringList infinitive{"Інфінітив", "чита'ти"};
    // «читати» stands in three cells: the infinitive row and, as the second word, both future
    // cells. The infinitive row must win, or the word would also be named as two future forms.
    QTest::newRow("the infinitive against the analytic future: the infinitive only")
        << QList<QStringList>{infinitive, kHeader, {"МАЙБУТНІЙ ЧАС"}, {"1 особа", "бу'ду чита'ти", "бу'демо чита'ти"}}
        << "читати" << QStringList{"不定形"};
    QTest::newRow("the analytic future without an infinitive row is named as a future")
        << QList<QStringList>{kHeader, {"МАЙБУТНІЙ ЧАС"}, {"1 особа", "бу'ду чита'ти", "бу'демо чита'ти"}} << "читати"
        << QStringList{"未来・1人称・単数", "未来・1人称・複数"};
    // One word of a phrase is enough for a match, but it must be the whole word: «буду» is in the
    // singular cell, while the plural cell has «будемо», so there is one name.
    QTest::newRow("the auxiliary of the analytic future")
        << QList<QStringList>{infinitive, kHeader, {"МАЙБУТНІЙ ЧАС"}, {"1 особа", "бу'ду чита'ти", "бу'демо чита'ти"}}
        << "буду" << QStringList{"未来・1人称・単数"};
    // The participle heading holds for the first «ха». The past heading must then drop it, or the
    // second name would carry 能動分詞 beside its tense.
    QTest::newRow("a tense row clears the form")
        << QList<QStringList>{kHeader, {"ТЕПЕРІШНІЙ ЧАС"}, {"Активний дієприкметник"},
                              {"ха'"}, {"МИНУЛИЙ ЧАС"},    {"3 особа", "ха'"}}
        << "ха" << QStringList{"現在・能動分詞", "過去・3人称・単数"};
    // The second cell is filled, so the row sets no tense and the name starts with the person.
    QTest::newRow("a heading with another cell filled is no heading")
        << QList<QStringList>{kHeader, {"ТЕПЕРІШНІЙ ЧАС", "щось"}, {"1 особа", "ха"}} << "ха"
        << QStringList{"1人称・単数"};
    // The past set by the row before stays in force, since the longer phrase neither sets the
    // present nor clears the tense.
    QTest::newRow("a phrase that ends in a tense is no heading")
        << QList<QStringList>{kHeader, {"МИНУЛИЙ ЧАС"}, {"давно ТЕПЕРІШНІЙ ЧАС"}, {"1 особа", "ха"}} << "ха"
        << QStringList{"過去・1人称・単数"};
    QTest::newRow("a heading in small letters") << QList<QStringList>{kHeader, {"теперішній час"}, {"1 особа", "ха"}}
                                                << "ха" << QStringList{"現在・1人称・単数"};
    QTest::newRow("the imperative under its short heading «Наказовий»")
        << QList<QStringList>{kHeader, {"МАЙБУТНІЙ ЧАС"}, {"Наказовий"}, {"2 особа", "ха"}} << "ха"
        << QStringList{"命令形・2人称・単数"};
    // Past rows by gender within the first 8 rows would make it a gender table.
    const QList<QStringList> present{{"ТЕПЕРІШНІЙ ЧАС"}, {"1 особа", "хп"}, {"2 особа", "хп"}, {"3 особа", "хп"},
                                     {"1 особа", "хп"},  {"2 особа", "хп"}, {"3 особа", "хп"}};
    // kHeader and the seven rows of present fill indexes 0 to 7, which puts the past heading at 8
    // and the first gender row at 9. The masculine row has «ха» in both numbers and gives a name
    // with the gender and one without.
    QTest::newRow("past rows keep their gender in the singular, lose it in the plural")
        << QList<QStringList>{kHeader} + present
            + QList<QStringList>{{"МИНУЛИЙ ЧАС"}, {"чол. р.", "ха", "ха"}, {"жін. р.", "ха"}}
        << "ха" << QStringList{"過去・男性・単数", "過去・複数", "過去・女性・単数"};
    // In the data row «ха» is in columns 1 and 3, under masculine and neuter. Both must be
    // singular, though the label itself stands only over column 1.
    QTest::newRow("a wide header: the singular label covers the gender columns")
        << QList<QStringList>{kAdjectiveHeader, kGenderRow, {"родовий", "ха", "хб", "ха", "хб"}} << "ха"
        << QStringList{"男性・単数・生格", "中性・単数・生格"};
    QTest::newRow("a wide header: the plural column")
        << QList<QStringList>{kAdjectiveHeader, kGenderRow, {"родовий", "ха", "хб", "ха", "хб"}} << "хб"
        << QStringList{"女性・単数・生格", "複数・生格"};
    // «ха» occurs five times and gives three names: two from the first row, one from the cell that
    // holds it twice, and none from the last row, whose name is already in the list.
    QTest::newRow("view order: top to bottom, then left to right, each name once")
        << QList<QStringList>{kHeader, {"знахідний", "ха", "ха"}, {"родовий", "ха, ха", "хв"}, {"знахідний", "ха", ""}}
        << "ха" << QStringList{"単数・対格", "複数・対格", "単数・生格"};
    // The first column stands under no number label, so the name has no number either.
    QTest::newRow("a participle row in the first column takes only tense and form")
        << QList<QStringList>{kHeader, {"МИНУЛИЙ ЧАС"}, {"Пасивний дієприкметник"}, {"чи'таний"}} << "читаний"
        << QStringList{"過去・受動分詞"};
    QTest::newRow("a first cell without tense or form names nothing")
        << QList<QStringList>{kHeader, {"ха", "хб"}} << "ха" << QStringList{};
    // Nothing in this table is labelled, yet column 1 is named as singular, so the position alone
    // is enough for the number.
    QTest::newRow("a cell in an unlabelled row is named by its column alone")
        << QList<QStringList>{{"", "", ""}, {"", "ха"}} << "ха" << QStringList{"単数"};
}

void TestFormNames::rules()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(names_on(table_page(rows), input), expected);
}

void TestFormNames::no_table_names_nothing()
{
    // A picker's page, or the names asked of a table built for another word.
    QVERIFY(form_names(BuiltTable{}, u"книги").isEmpty());
    // Setting a notice in place of rows must also lead to an empty list, just as a default table
    // does.
    BuiltTable notice;
    notice.notice = TableNotice::NoRows;
    QVERIFY(form_names(notice, u"книги").isEmpty());
    // The cell does hold the word asked for, but the build was given «книг». form_names therefore
    // must not search the cells afresh for whatever word it receives.
    const BuiltTable built = build_declension_table(Page::parse(table_page({kHeader, {"родовий", "кни'ги"}})), u"книг");
    QVERIFY(form_names(built, u"книги").isEmpty());
}

// No application object is created, so nothing tested here may need one. The moc include below is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TestFormNames)
#include "tst_form_names.moc"
