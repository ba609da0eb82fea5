// Finding where each string of a list first occurs.

#include "text/first_occurrences.h"

#include <QHash>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

using velmora::text::first_occurrences;
using velmora::text::keyed_hash;

using Indices = std::vector<qsizetype>;
Q_DECLARE_METATYPE(Indices)

class TestFirstOccurrences : public QObject {
    Q_OBJECT
private slots:
    void small_lists_data();
    void small_lists();
    void long_list_agrees_with_a_hash_table();
    void strings_whose_hashes_share_their_low_bits_stay_apart();
};

namespace {

std::vector<qsizetype> first_occurrences_of(const QStringList &items)
{
    return first_occurrences(QList<QStringView>(items.begin(), items.end()));
}

// The same answer from a hash table, one probe per string.
std::vector<qsizetype> expected_first_occurrences(const QStringList &items)
{
    QHash<QString, qsizetype> first;
    std::vector<qsizetype> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto known = first.constFind(items[i]);
        if (known == first.constEnd())
            known = first.insert(items[i], i);
        result.push_back(*known);
    }
    return result;
}

}  // namespace

void TestFirstOccurrences::small_lists_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<Indices>("first");

    QTest::newRow("no strings") << QStringList{} << Indices{};
    QTest::newRow("distinct strings are their own first occurrences") << QStringList{"a", "b", "c"} << Indices{0, 1, 2};
    QTest::newRow("a repeat points at the first of its kind, not at the last")
        << QStringList{"x", "y", "x", "x", "y"} << Indices{0, 1, 0, 0, 1};
    QTest::newRow("the empty string is a string like any other") << QStringList{"", "a", ""} << Indices{0, 1, 0};
    QTest::newRow("case counts") << QStringList{"Замок", "замок", "ЗАМОК", "замок"} << Indices{0, 1, 2, 1};
    QTest::newRow("a stressed word differs from the plain one")
        << QStringList{QStringLiteral("за\u0301мок"), QStringLiteral("замок"), QStringLiteral("за\u0301мок")}
        << Indices{0, 1, 0};
    QTest::newRow("a prefix is not the word") << QStringList{"кни", "книга", "кни"} << Indices{0, 1, 0};
}

void TestFirstOccurrences::small_lists()
{
    QFETCH(QStringList, items);
    QFETCH(Indices, first);
    QCOMPARE(first_occurrences_of(items), first);
}

// Enough strings that every byte of the hashes sorts, with repeats near and far apart.
void TestFirstOccurrences::long_list_agrees_with_a_hash_table()
{
    QStringList items;
    for (int i = 0; i < 200000; ++i)
        items << QStringLiteral("f%1").arg((i * 7919) % 70001);
    const std::vector<qsizetype> first = first_occurrences_of(items);
    QCOMPARE(first, expected_first_occurrences(items));
    QCOMPARE(std::count_if(first.begin(), first.end(), [i = qsizetype(0)](qsizetype f) mutable { return f == i++; }),
             70001);
}

// Two different strings whose hashes agree in the low 32 bits land side by side in the sorted
// order; each must still point at its own first occurrence. Such a pair is found among a few
// hundred thousand strings (a birthday search under this run's hash key).
void TestFirstOccurrences::strings_whose_hashes_share_their_low_bits_stay_apart()
{
    std::vector<std::pair<std::uint32_t, int>> low;
    const int tries = 400000;
    low.reserve(tries);
    for (int i = 0; i < tries; ++i)
        low.emplace_back(static_cast<std::uint32_t>(keyed_hash(QString::number(i))), i);
    std::sort(low.begin(), low.end());
    const auto pair = std::adjacent_find(low.begin(), low.end(),
                                         [](const auto &a, const auto &b) { return a.first == b.first; });
    if (pair == low.end())
        QSKIP("no two of the strings share the low 32 bits of their hashes under this run's key");
    const QString x = QString::number(pair->second);
    const QString y = QString::number(std::next(pair)->second);
    QCOMPARE(static_cast<std::uint32_t>(keyed_hash(x)), static_cast<std::uint32_t>(keyed_hash(y)));

    QCOMPARE(first_occurrences_of({x, y, x, y, y, x}), (Indices{0, 1, 0, 1, 1, 0}));
    QCOMPARE(first_occurrences_of({y, y, x, "z", x}), (Indices{0, 0, 2, 3, 2}));
}

QTEST_APPLESS_MAIN(TestFirstOccurrences)
#include "tst_first_occurrences.moc"
