// What the lookup remembers within a run: the LRU maps behind the cache and the recall of
// earlier inputs in the entry.

#include "lookup/input_recall.h"
#include "lookup/lru_cache.h"

#include <QtTest>

using velmora::lookup::InputRecall;
using velmora::lookup::LruCache;

class TestLookupMemory : public QObject {
    Q_OBJECT
private slots:
    void the_least_recently_used_entry_goes_first();
    void replacing_keeps_the_size_and_refreshes();
    void capacity_holds_under_many_insertions();
    void recall_walks_back_and_returns_to_the_draft();
    void recall_skips_a_repeated_input();
};

void TestLookupMemory::the_least_recently_used_entry_goes_first()
{
    LruCache<QString, int> cache(2);
    cache.put(QStringLiteral("a"), 1);
    cache.put(QStringLiteral("b"), 2);
    QVERIFY(cache.find(QStringLiteral("a")));  // "a" is now the most recent
    cache.put(QStringLiteral("c"), 3);
    QVERIFY(!cache.find(QStringLiteral("b")));
    QCOMPARE(*cache.find(QStringLiteral("a")), 1);
    QCOMPARE(*cache.find(QStringLiteral("c")), 3);
}

void TestLookupMemory::replacing_keeps_the_size_and_refreshes()
{
    LruCache<QString, int> cache(2);
    cache.put(QStringLiteral("a"), 1);
    cache.put(QStringLiteral("b"), 2);
    cache.put(QStringLiteral("a"), 10);
    QCOMPARE(cache.size(), std::size_t(2));
    cache.put(QStringLiteral("c"), 3);
    QVERIFY(!cache.find(QStringLiteral("b")));
    QCOMPARE(*cache.find(QStringLiteral("a")), 10);
    cache.remove(QStringLiteral("a"));
    QVERIFY(!cache.find(QStringLiteral("a")));
    QCOMPARE(cache.size(), std::size_t(1));
}

void TestLookupMemory::capacity_holds_under_many_insertions()
{
    LruCache<int, int> cache(200);
    for (int i = 0; i < 1000; ++i)
        cache.put(i, i * 2);
    QCOMPARE(cache.size(), std::size_t(200));
    QVERIFY(!cache.find(799));
    QCOMPARE(*cache.find(800), 1600);
    QCOMPARE(*cache.find(999), 1998);
}

void TestLookupMemory::recall_walks_back_and_returns_to_the_draft()
{
    InputRecall recall;
    QCOMPARE(recall.older(QStringLiteral("x")), std::nullopt);
    recall.add(QStringLiteral("книга"));
    recall.add(QStringLiteral("замок"));
    QCOMPARE(recall.older(QStringLiteral("доб")), std::optional<QString>(QStringLiteral("замок")));
    QCOMPARE(recall.older(QStringLiteral("замок")), std::optional<QString>(QStringLiteral("книга")));
    QCOMPARE(recall.older(QStringLiteral("книга")), std::nullopt);
    QCOMPARE(recall.newer(), std::optional<QString>(QStringLiteral("замок")));
    QCOMPARE(recall.newer(), std::optional<QString>(QStringLiteral("доб")));  // what was being typed
    QCOMPARE(recall.newer(), std::nullopt);
}

void TestLookupMemory::recall_skips_a_repeated_input()
{
    InputRecall recall;
    recall.add(QStringLiteral("книга"));
    recall.add(QStringLiteral("книга"));
    recall.add(QString());
    QCOMPARE(recall.older(QString()), std::optional<QString>(QStringLiteral("книга")));
    QCOMPARE(recall.older(QStringLiteral("книга")), std::nullopt);
}

QTEST_APPLESS_MAIN(TestLookupMemory)
#include "tst_lookup_memory.moc"
