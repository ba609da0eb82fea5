// What the lookup remembers within a run: the in-run cache, which forgets the least
// recently used result first, and the recall of earlier inputs in the entry.

#include "lookup/input_recall.h"
#include "lookup/lookup_cache.h"

#include <QtTest>

using velmora::lookup::InputRecall;
using velmora::lookup::LookupCache;
using velmora::lookup::SearchResult;

namespace {

// A search result told apart by its lemma and its current entry.
SearchResult result(const QString &lemma, qsizetype entry = 0)
{
    SearchResult made;
    made.lemma = lemma;
    made.current_entry = entry;
    return made;
}

// Asking counts as a use: a hit makes the entry the most recent one, so the order of these checks
// decides what is forgotten next.
bool holds(LookupCache &cache, const QString &lemma) { return cache.search(lemma).has_value(); }

}  // namespace

// Qt Test runs each private slot as a separate test. Every test builds its own cache or recall, so
// none depends on what another left behind. Because the class is declared in a .cpp file, the
// generated .moc has to be included at the end.
class TestLookupMemory : public QObject {
    Q_OBJECT
private slots:
    void the_least_recently_used_entry_goes_first();
    void replacing_keeps_the_size_and_refreshes();
    void capacity_holds_under_many_insertions();
    void a_register_entry_is_kept_apart_from_its_lemma();
    void recall_walks_back_and_returns_to_the_draft();
    void recall_skips_a_repeated_input();
};

void TestLookupMemory::the_least_recently_used_entry_goes_first()
{
    LookupCache cache(2);
    cache.keep_search(result(QStringLiteral("a")));
    cache.keep_search(result(QStringLiteral("b")));
    QVERIFY(holds(cache, QStringLiteral("a")));  // "a" is now the most recent
    // The cache is full with "b" and "a", oldest use first, so adding "c" pushes out "b", although
    // "a" was inserted earlier.
    cache.keep_search(result(QStringLiteral("c")));
    QVERIFY(!holds(cache, QStringLiteral("b")));
    QCOMPARE(cache.search(QStringLiteral("a"))->lemma, QStringLiteral("a"));
    QCOMPARE(cache.search(QStringLiteral("c"))->lemma, QStringLiteral("c"));
}

void TestLookupMemory::replacing_keeps_the_size_and_refreshes()
{
    LookupCache cache(2);
    cache.keep_search(result(QStringLiteral("a")));
    cache.keep_search(result(QStringLiteral("b")));
    // Replacing the most recent entry of a full cache forgets nothing.
    cache.keep_search(result(QStringLiteral("b"), 5));
    // These two checks also set the order for the next step: after them "b" is the least recent
    // and "a" the most recent. Swapping them would change what is tested below.
    QVERIFY(holds(cache, QStringLiteral("b")));
    QVERIFY(holds(cache, QStringLiteral("a")));
    // Replacing the least recent one refreshes it.
    cache.keep_search(result(QStringLiteral("b"), 6));
    // Keeping "b" again left "a" as the oldest, and this replacement moves "a" back to the front.
    // So "c" forgets "b"; had replacing not refreshed, "a" would be lost instead.
    cache.keep_search(result(QStringLiteral("a"), 10));
    cache.keep_search(result(QStringLiteral("c")));
    QVERIFY(!holds(cache, QStringLiteral("b")));
    QCOMPARE(cache.search(QStringLiteral("a"))->current_entry, 10);
    QVERIFY(holds(cache, QStringLiteral("c")));
}

void TestLookupMemory::capacity_holds_under_many_insertions()
{
    LookupCache cache(200);
    for (int i = 0; i < 1000; ++i)
        cache.keep_search(result(QString::number(i), i * 2));
    // With room for 200 of 1000 results, 0 to 799 must be gone and 800 to 999 remain. Searches
    // that miss add nothing, so this loop leaves the survivors alone.
    for (int i = 0; i < 800; ++i)
        QVERIFY2(!holds(cache, QString::number(i)), qPrintable(QString::number(i)));
    QCOMPARE(cache.search(QStringLiteral("800"))->current_entry, 1600);
    QCOMPARE(cache.search(QStringLiteral("999"))->current_entry, 1998);
    for (int i = 800; i < 1000; ++i)
        QVERIFY2(holds(cache, QString::number(i)), qPrintable(QString::number(i)));
}

void TestLookupMemory::a_register_entry_is_kept_apart_from_its_lemma()
{
    LookupCache cache;
    const QList<velmora::pages::RegisterEntry> entries{{QStringLiteral("Надія"), QStringLiteral("Select$0")},
                                                       {QStringLiteral("надія"), QStringLiteral("Select$1")}};
    SearchResult first = result(QStringLiteral("надія"), 0);
    first.register_entries = entries;
    SearchResult second = result(QStringLiteral("надія"), 1);
    second.register_entries = entries;
    // Both results share the lemma and the list of entries and differ only in the current entry.
    // If the two kinds of key overlapped, the second call would overwrite the first.
    cache.keep_search(first);
    cache.keep_entry(second);
    QCOMPARE(cache.search(QStringLiteral("надія"))->current_entry, 0);
    // The key is the lemma together with the register entry that is current in the result, here
    // index 1. Entry 0 misses although keep_search stored a result showing it, and another lemma
    // with the same entry misses too.
    QCOMPARE(cache.entry(QStringLiteral("надія"), entries[1])->current_entry, 1);
    QVERIFY(!cache.entry(QStringLiteral("надія"), entries[0]));
    QVERIFY(!cache.entry(QStringLiteral("замок"), entries[1]));
    // The lemma service's answers are kept by the query word as typed.
    cache.keep_lemmas(QStringLiteral("надія"), velmora::pages::LemmaPage{{QStringLiteral("надія")}, std::nullopt});
    QVERIFY(cache.lemmas(QStringLiteral("надія")));
    QVERIFY(!cache.lemmas(QStringLiteral("Надія")));
}

void TestLookupMemory::recall_walks_back_and_returns_to_the_draft()
{
    InputRecall recall;
    QCOMPARE(recall.older(QStringLiteral("x")), std::nullopt);
    recall.add(QStringLiteral("книга"));
    recall.add(QStringLiteral("замок"));
    // The argument is the text now in the entry. The first step back remembers it as the draft,
    // which newer() hands back at the end.
    QCOMPARE(recall.older(QStringLiteral("доб")), std::optional<QString>(QStringLiteral("замок")));
    QCOMPARE(recall.older(QStringLiteral("замок")), std::optional<QString>(QStringLiteral("книга")));
    // Being at the oldest input does not move the position, so the next newer() gives "замок".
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
    // A second stored "книга" would be returned here, and a stored empty input would have come
    // first above.
    QCOMPARE(recall.older(QStringLiteral("книга")), std::nullopt);
}

QTEST_APPLESS_MAIN(TestLookupMemory)
#include "tst_lookup_memory.moc"
