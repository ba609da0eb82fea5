/*
 * Checks how the rows of an inflection table are told apart by the text of their cells, and the
 * searches that rest on this. Each _data slot writes rows as text, which row() splits into cells;
 * the test slot of the same name classifies them and compares flags, an index or a lemma. The
 * searches work on the classified kinds, and only the one for the infinitive also takes the cells,
 * from which it builds the lemma. The constant rows are shared by all the tests, so changing the
 * text of one changes what several of them check.
 */
#include "table/row_classification.h"

#include <QTest>

using namespace velmora;
using namespace velmora::table;
using namespace Qt::StringLiterals;

using OptIndex = std::optional<qsizetype>;
// Makes the optional index known to Qt's meta-type system, which carries the values of the test
// columns.
Q_DECLARE_METATYPE(OptIndex)

class TestRowClassification : public QObject {
    Q_OBJECT
private slots:
    void row_predicates_data();
    void row_predicates();
    void gender_header_search_data();
    void gender_header_search();
    void infinitive_row_search_data();
    void infinitive_row_search();
    void first_verb_data_row_data();
    void first_verb_data_row();
};

// Cells written as "a | b | c"; spaces around the bars are not part of the cells.
static Row row(const QString &cells)
{
    // Splitting an empty string would give one empty cell, not a row without cells.
    if (cells.isEmpty())
        return {};
    // The separator is a bar with one space on each side, and empty parts are kept. " | однина"
    // therefore starts with an empty cell, and two spaces between bars make an empty cell in the
    // middle.
    Row r = cells.split(u" | "_s);
    return r;
}

static const Row CASE_HEADER = row(u"Відмінок | Однина | Множина"_s);
static const Row SG_PL = row(u" | однина | множина"_s);
static const Row GENDERS = row(u" | чол. р. | жін. р. | сер. р. | множина"_s);
static const Row INFINITIVE = row(u"Інфінітив | читати"_s);
static const Row DATA = row(u"називний | книга | книги"_s);
static const Row SECTION = row(u"Теперішній час"_s);

void TestRowClassification::row_predicates_data()
{
    QTest::addColumn<Row>("cells");
    QTest::addColumn<bool>("gender");
    QTest::addColumn<bool>("sg_pl");
    QTest::addColumn<bool>("main_header");
    QTest::addColumn<bool>("infinitive");

    // The four flags come in the order of the columns: gender, singular/plural, main header,
    // infinitive. All are bool, so a wrong order would compile.
    auto add = [](const char *name, const Row &cells, bool gender, bool sg_pl, bool main, bool infinitive) {
        QTest::newRow(name) << cells << gender << sg_pl << main << infinitive;
    };
    // The kinds do not exclude each other: two number labels make it a singular/plural row, and
    // the case word with a number makes it a main header as well.
    add("case header is a main header and a singular/plural row", CASE_HEADER, false, true, true, false);
    add("singular/plural row without case column", SG_PL, false, true, false, false);
    add("gender token rules out a singular/plural row", row(u"чол. р. | однина | множина"_s), true, false, false,
        false);
    // Cells are counted, not labels: one cell with both numbers counts as one, short of the two
    // needed. The next row is the reverse, one label in two cells.
    add("both numbers in one cell count once", row(u"однина та множина"_s), false, false, false, false);
    add("the same number in two cells counts twice", row(u"однина | однина"_s), false, true, false, false);
    add("empty cells between labels are skipped", row(u"однина |  | \u00A0 | множина"_s), false, true, false, false);
    add("capitals are lower-cased", row(u"ОДНИНА | МНОЖИНА"_s), false, true, false, false);
    add("numbers found inside longer cell text", row(u"форми: однина | множина (pl)"_s), false, true, false, false);
    // The main header test does not need two number cells, so a single cell can satisfy it while
    // the singular/plural flag stays false.
    add("case and number in one cell make a main header", row(u"ВІДМІНОК / МНОЖИНА"_s), false, false, true, false);
    add("case column alone is not a main header", row(u"відмінок | "_s), false, false, false, false);
    add("stressed labels are not recognised", row(u"одни\u0301на | множи\u0301на"_s), false, false, false, false);
    add("gender row of an adjective table", GENDERS, true, false, false, false);
    add("gender token anywhere in a cell", row(u"форма ЖІН.Р"_s), true, false, false, false);
    add("gender token with a no-break space", row(u"сер.\u00A0р."_s), true, false, false, false);
    add("gender token with an ideographic space", row(u"сер.\u3000р"_s), true, false, false, false);
    // Without its full stop «чол р» is no gender token, so it no longer rules out the two number
    // cells after it.
    add("gender token needs its full stop", row(u"чол р | однина | множина"_s), false, true, false, false);
    // U+1C82 case-folds to the ordinary «о», so a case-insensitive match could accept it.
    // Lower-casing the text leaves it a different letter.
    add("old Cyrillic narrow o does not stand for о", row(u"ч\u1C82л.р."_s), false, false, false, false);
    add("infinitive row of a verb", INFINITIVE, false, false, false, true);
    add("one-cell infinitive row is not an infinitive row", row(u"Інфінітив"_s), false, false, false, false);
    add("infinitive row with an empty second cell", row(u"Інфінітив | "_s), false, false, false, true);
    // The label only has to begin the first cell, so the colon after it does no harm.
    add("capital infinitive label with a colon", row(u"ІНФІНІТИВ: | читати | "_s), false, false, false, true);
    add("infinitive label after whitespace", row(u"\u00A0 інфінітив | x"_s), false, false, false, true);
    add("infinitive label must start the first cell", row(u"форма інфінітив | x"_s), false, false, false, false);
    add("infinitive label in a later cell does not count", row(u"x | Інфінітив"_s), false, false, false, false);
    add("Latin I lookalike is not І", row(u"Iнфінітив | x"_s), false, false, false, false);
    // The first cell must not be read before the row is known to have one.
    add("row without cells", Row{}, false, false, false, false);
}

void TestRowClassification::row_predicates()
{
    QFETCH(Row, cells);
    QFETCH(bool, gender);
    QFETCH(bool, sg_pl);
    QFETCH(bool, main_header);
    QFETCH(bool, infinitive);
    const RowKind kind = classify_row(cells);
    QCOMPARE(kind.gender, gender);
    QCOMPARE(kind.sg_pl_label, sg_pl);
    QCOMPARE(kind.main_header, main_header);
    QCOMPARE(kind.infinitive, infinitive);
}

// Filler rows that carry no label, used to put the row under test at an exact index.
static QList<Row> data_rows(qsizetype n) { return QList<Row>(n, DATA); }

void TestRowClassification::gender_header_search_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<OptIndex>("index");

    // "Not found" is an empty optional, which differs from index 0, the result when the first row
    // matches.
    QTest::newRow("no rows") << QList<Row>{} << OptIndex{};
    QTest::newRow("no gender row") << data_rows(10) << OptIndex{};
    QTest::newRow("gender row first") << (QList<Row>{GENDERS} + data_rows(9)) << OptIndex{0};
    QTest::newRow("first of two gender rows")
        << (data_rows(2) + QList<Row>{GENDERS, GENDERS} + data_rows(3)) << OptIndex{2};
    // Seven filler rows take indexes 0 to 6, so the gender row is the eighth and last one
    // searched. One filler row more, as below, and it is missed.
    QTest::newRow("gender row at index 7 is the last one looked at")
        << (data_rows(7) + QList<Row>{GENDERS}) << OptIndex{7};
    QTest::newRow("gender row at index 8 is not found")
        << (data_rows(8) + QList<Row>{GENDERS} + data_rows(2)) << OptIndex{};
}

void TestRowClassification::gender_header_search()
{
    QFETCH(QList<Row>, rows);
    QFETCH(OptIndex, index);
    QCOMPARE(find_gender_header_index(classify_rows(rows)), index);
}

void TestRowClassification::infinitive_row_search_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<OptIndex>("index");
    QTest::addColumn<std::optional<QString>>("lemma");

    QTest::newRow("no infinitive row") << (QList<Row>{CASE_HEADER} + data_rows(4)) << OptIndex{}
                                       << std::optional<QString>{};
    QTest::newRow("infinitive row first")
        << (QList<Row>{INFINITIVE, SG_PL} + data_rows(3)) << OptIndex{0} << std::optional<QString>{u"читати"_s};
    // The label cell is left out of the lemma. Of the other three cells the middle one is only a
    // no-break space and is dropped, so that no double space appears between «читати» and
    // «читатися».
    QTest::newRow("lemma cells are normalised, empty ones dropped, joined with a space")
        << QList<Row>{SECTION, row(u"ІНФІНІТИВ: | \u00A0читати  | \u00A0 | читатися\t\t"_s)} << OptIndex{1}
        << std::optional<QString>{u"читати читатися"_s};
    // The row was found, so the lemma is an empty string and not an empty optional, which is kept
    // for the case of no such row.
    QTest::newRow("empty lemma when the other cells are empty")
        << QList<Row>{row(u"Інфінітив |  | \u00A0"_s)} << OptIndex{0} << std::optional<QString>{u""_s};
    QTest::newRow("one-cell infinitive label is passed over")
        << QList<Row>{row(u"Інфінітив"_s), INFINITIVE} << OptIndex{1} << std::optional<QString>{u"читати"_s};
    QTest::newRow("infinitive row at index 7 is found")
        << (data_rows(7) + QList<Row>{INFINITIVE}) << OptIndex{7} << std::optional<QString>{u"читати"_s};
    QTest::newRow("infinitive row at index 8 is not found")
        << (data_rows(8) + QList<Row>{INFINITIVE}) << OptIndex{} << std::optional<QString>{};
}

void TestRowClassification::infinitive_row_search()
{
    QFETCH(QList<Row>, rows);
    QFETCH(OptIndex, index);
    QFETCH(std::optional<QString>, lemma);
    // Both arguments must describe the same rows in the same order, because an index found among
    // the kinds is used to pick the cells.
    const InfinitiveRow found = find_infinitive_row(rows, classify_rows(rows));
    QCOMPARE(found.index, index);
    QCOMPARE(found.lemma, lemma);
}

void TestRowClassification::first_verb_data_row_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<qsizetype>("first");

    QTest::newRow("no rows") << QList<Row>{} << qsizetype(0);
    QTest::newRow("data from the start") << data_rows(3) << qsizetype(0);
    // The search stops at the first data row, index 2; the label row after it plays no part.
    QTest::newRow("infinitive and label rows are skipped")
        << QList<Row>{INFINITIVE, SG_PL, DATA, SG_PL, DATA} << qsizetype(2);
    // A section heading such as «Теперішній час» counts as data, so the result is 3 and not 4.
    QTest::newRow("main header rows are skipped")
        << QList<Row>{INFINITIVE, CASE_HEADER, SG_PL, SECTION, DATA} << qsizetype(3);
    QTest::newRow("a gender row is data") << QList<Row>{INFINITIVE, GENDERS, DATA} << qsizetype(1);
    // Nine label rows and the infinitive take indexes 0 to 9, so the data starts at 10. The limit
    // of eight rows in the other two searches does not hold here.
    QTest::newRow("header rows beyond the first 8 are still skipped")
        << (QList<Row>(9, SG_PL) + QList<Row>{INFINITIVE, DATA}) << qsizetype(10);
    // The result is then one past the last row, so a caller has to compare it with the number of
    // rows before using it as an index.
    QTest::newRow("all header rows give the number of rows")
        << QList<Row>{INFINITIVE, CASE_HEADER, SG_PL} << qsizetype(3);
}

void TestRowClassification::first_verb_data_row()
{
    QFETCH(QList<Row>, rows);
    QFETCH(qsizetype, first);
    QCOMPARE(first_data_row_index_for_verbs(classify_rows(rows)), first);
}

QTEST_APPLESS_MAIN(TestRowClassification)
#include "tst_row_classification.moc"
