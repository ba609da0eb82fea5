// The register entry a learner meant: a proper noun listed first is passed over only when
// the word was typed without a capital and the register spells a common noun the same.

#include "lookup/meant_entry.h"

#include <QtTest>

using velmora::lookup::meant_entry;
using velmora::pages::HeadwordLine;
using velmora::pages::RegisterEntry;

// Feeds meant_entry a typed word, a register list and the index of the entry now shown, and
// compares the optional index it returns. A value names the entry to go to instead; an empty
// optional means that the shown one stays, also when its index lies outside the list. One test
// takes its cases from a table, the other passes a headword line that overrules the register text.
// The registration here lets the optional travel through a test column.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

QList<RegisterEntry> entries(const QStringList &texts)
{
    QList<RegisterEntry> list;
    for (qsizetype i = 0; i < texts.size(); ++i)
        list.append(RegisterEntry{texts[i], QStringLiteral("Select$%1").arg(i)});
    return list;
}

}  // namespace

class TestMeantEntry : public QObject {
    Q_OBJECT
private slots:
    void meant_entry_data();
    void meant_entry();
    void the_headword_line_decides_over_the_register_text();
};

void TestMeantEntry::meant_entry_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("register_texts");
    QTest::addColumn<qsizetype>("shown");
    QTest::addColumn<std::optional<qsizetype>>("meant");

    // Without case and stress marks all three are замок: index 0 is the proper noun, 1 and 2 are
    // common nouns told apart by stress.
    const QStringList zamok{QStringLiteral("За\u0301мок"), QStringLiteral("за\u0301мок"),
                            QStringLiteral("замо\u0301к")};
    QTest::newRow("a lower-case input passes the proper noun over for the first common noun")
        << QStringLiteral("замок") << zamok << qsizetype(0) << std::optional<qsizetype>(1);
    // The input за́мку spells none of the entries, so it counts by its case alone; the matching
    // spelling is sought among the register entries themselves.
    QTest::newRow("a form typed with stress marks is still lower case")
        << QStringLiteral("за\u0301мку") << zamok << qsizetype(0) << std::optional<qsizetype>(1);
    QTest::newRow("an input with a capital keeps the first entry")
        << QStringLiteral("Замок") << zamok << qsizetype(0) << std::optional<qsizetype>();
    QTest::newRow("a capital anywhere in the input counts")
        << QStringLiteral("заМок") << zamok << qsizetype(0) << std::optional<qsizetype>();
    QTest::newRow("a shown entry in lower case stays")
        << QStringLiteral("замок") << zamok << qsizetype(1) << std::optional<qsizetype>();
    QTest::newRow("only proper nouns: nothing else to go to")
        << QStringLiteral("ішим") << QStringList{QStringLiteral("Іши\u0301м 1"), QStringLiteral("Іши\u0301м 2")}
        << qsizetype(0) << std::optional<qsizetype>();
    QTest::newRow("a lower-case entry spelt otherwise is not the same word")
        << QStringLiteral("віра") << QStringList{QStringLiteral("Ві\u0301ра"), QStringLiteral("ві\u0301рний")}
        << qsizetype(0) << std::optional<qsizetype>();
    // Index 1 is a proper noun too and is stepped over; 2 wins over 3 because it comes first.
    QTest::newRow("the first of several lower-case entries")
        << QStringLiteral("віра")
        << QStringList{QStringLiteral("Ві\u0301ра"), QStringLiteral("Ві\u0301ра"), QStringLiteral("ві\u0301ра"),
                       QStringLiteral("віра\u0301")}
        << qsizetype(0) << std::optional<qsizetype>(2);
    // The list ends at index 2, so 3 is one past the end and has to be refused before the list is
    // read.
    QTest::newRow("a shown index outside the register")
        << QStringLiteral("замок") << zamok << qsizetype(3) << std::optional<qsizetype>();
    QTest::newRow("an empty register") << QStringLiteral("замок") << QStringList{} << qsizetype(0)
                                       << std::optional<qsizetype>();
}

void TestMeantEntry::meant_entry()
{
    QFETCH(QString, input);
    QFETCH(QStringList, register_texts);
    QFETCH(qsizetype, shown);
    QFETCH(std::optional<qsizetype>, meant);
    // With no headword line, the shown entry's register text tells whether it is a proper noun.
    QCOMPARE(velmora::lookup::meant_entry(input, entries(register_texts), shown, std::nullopt), meant);
}

void TestMeantEntry::the_headword_line_decides_over_the_register_text()
{
    // The register may write an entry in capitals that its article writes in lower case.
    const QList<RegisterEntry> list = entries({QStringLiteral("ЗА\u0301МОК"), QStringLiteral("за\u0301мок")});
    // Entry 1 qualifies in both calls, so the headword line alone makes the difference: in lower
    // case it keeps entry 0, with a capital it leads to entry 1.
    HeadwordLine common;
    common.headword = QStringLiteral("за\u0301мок");
    QCOMPARE(velmora::lookup::meant_entry(QStringLiteral("замок"), list, 0, common), std::optional<qsizetype>());
    HeadwordLine proper;
    proper.headword = QStringLiteral("За\u0301мок");
    QCOMPARE(velmora::lookup::meant_entry(QStringLiteral("замок"), list, 0, proper), std::optional<qsizetype>(1));
}

QTEST_GUILESS_MAIN(TestMeantEntry)
#include "tst_meant_entry.moc"
