// The local lemma analyser: Hunspell's stems on the system's Ukrainian dictionary and on a small
// dictionary in another character set, the dictionary files that may be missing, and the
// loader that reads the dictionary off the window's thread.
#include "analysis/dictionary_guesser.h"
#include "analysis/guesser_loader.h"
#include "platform/platform.h"

#include "dictionary_files.h"
#include "log_capture.h"
#include "patience.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <variant>
#include <vector>

using velmora::analysis::DictionaryGuesser;
using velmora::analysis::GuesserError;
using velmora::analysis::GuesserLoader;
using velmora::analysis::GuesserPtr;
using velmora::analysis::LemmaGuesser;
using velmora::analysis::MAX_AFFIX_FILE_BYTES;
using velmora::analysis::MAX_WORD_CHARS;
using velmora::analysis::MAX_WORD_LIST_BYTES;
using velmora::testing::LogCapture;
using velmora::testing::PATIENCE_MS;
using velmora::testing::write_dictionary;
using velmora::testing::write_file;
using namespace Qt::StringLiterals;

namespace {

// The system's uk_UA dictionary, read once for the whole run; null when it is not installed.
const LemmaGuesser *system_guesser()
{
    // Read at the first call and kept until the program ends. A null result is kept as well, so a
    // missing dictionary is searched for only once.
    static const std::unique_ptr<LemmaGuesser> guesser = DictionaryGuesser::load_system();
    return guesser.get();
}

// Names the folders that were searched, so the message of a skip or failure tells where the files
// were expected.
QString system_dictionary_missing()
{
    return u"no uk_UA.aff and uk_UA.dic in %1 (Debian's hunspell-uk; scripts/setup installs it)"_s.arg(
        velmora::platform::hunspell_dictionary_dirs().join(u", "_s));
}

// scripts/setup installs the dictionary, so on CI its absence is a failure, not a skip.
#define NEED_SYSTEM_DICTIONARY()                                                                                       \
    do {                                                                                                               \
        if (!system_guesser()) {                                                                                       \
            if (qEnvironmentVariable("CI") == u"true"_s)                                                               \
                QFAIL(qPrintable(system_dictionary_missing() + u" (CI=true: it must be there)"_s));                    \
            QSKIP(qPrintable(system_dictionary_missing()));                                                            \
        }                                                                                                              \
    } while (false)

// A dictionary in KOI8-U, written byte by byte: книга and Книга (a proper noun of the same
// spelling), both with the plural ending -и; ґанок with the locative ґанку; and a word whose
// second byte is 0x1A, the byte a converter puts for a letter that KOI8-U lacks.
const QByteArray koi8_aff = "SET KOI8-U\n"
                            "SFX A Y 1\n"
                            "SFX A \xC1 \xC9 \xC1\n"
                            "SFX B Y 1\n"
                            "SFX B \xCF\xCB \xCB\xD5 \xCF\xCB\n";
// The first line gives the number of entries. The last entry is a trap: if the letter that does
// not convert in мʼясо were replaced by 0x1A, the lookup would find this entry, where the tests
// expect nothing.
const QByteArray koi8_dic = "4\n"
                            "\xCB\xCE\xC9\xC7\xC1/A\n"
                            "\xEB\xCE\xC9\xC7\xC1/A\n"
                            "\xAD\xC1\xCE\xCF\xCB/B\n"
                            "\xCD\x1A\xD1\xD3\xCF\n";

// A guesser that answers every word with the same lemmas.
class FixedGuesser : public LemmaGuesser {
public:
    explicit FixedGuesser(QStringList lemmas) : lemmas_(std::move(lemmas)) { }
    // Ignores the word, so an answer in the loader tests shows only that this very guesser was
    // handed over, not that any lookup works.
    QStringList candidate_lemmas(const QString &) const override { return lemmas_; }

private:
    QStringList lemmas_;
};

}  // namespace

// Qt Test runs a slot once for each row of the slot that has the same name and ends in _data. The
// tests that need the system's dictionary begin with NEED_SYSTEM_DICTIONARY; the others write
// small dictionaries into temporary folders, or use a FixedGuesser, and so run anywhere.
class TestLemmaGuesser : public QObject {
    Q_OBJECT

private slots:
    void finds_the_lemmas_of_a_form_data();
    void finds_the_lemmas_of_a_form();
    void gives_nothing_for_what_it_does_not_know_data();
    void gives_nothing_for_what_it_does_not_know();
    void answers_from_several_threads_at_once();

    void reads_a_dictionary_in_its_own_character_set_data();
    void reads_a_dictionary_in_its_own_character_set();
    void a_word_that_does_not_convert_leaves_the_next_alone();
    void refuses_a_character_set_it_cannot_convert();

    void finds_no_dictionary_where_its_files_are_missing_data();
    void finds_no_dictionary_where_its_files_are_missing();
    void opening_a_missing_file_says_which();
    void refuses_what_it_does_not_follow_data();
    void refuses_what_it_does_not_follow();
    void refuses_a_file_above_its_size_limit_data();
    void refuses_a_file_above_its_size_limit();
    void reads_files_as_large_as_their_limits();

    void loader_delivers_on_its_thread_without_blocking_it();
    void loader_loads_only_once();
    void loader_hands_over_no_guesser_without_a_dictionary();
    void loader_outlived_by_its_load_is_harmless();
    void loader_loads_the_system_dictionary();
};

void TestLemmaGuesser::finds_the_lemmas_of_a_form_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lemmas");

    QTest::newRow("plural noun gives its singular") << u"книги"_s << QStringList{u"книга"_s};
    QTest::newRow("a lemma gives itself") << u"книга"_s << QStringList{u"книга"_s};
    QTest::newRow("first person present gives the infinitive") << u"читаю"_s << QStringList{u"читати"_s};
    // The lists are compared in order, so this row and the next fix which lemma comes first as
    // well as which ones are found: доброго leads with the adjective, добре with itself.
    QTest::newRow("adjective form gives the adjective, then the adverb")
        << u"доброго"_s << QStringList{u"добрий"_s, u"добре"_s};
    QTest::newRow("adverb gives itself, then the adjective") << u"добре"_s << QStringList{u"добре"_s, u"добрий"_s};
    QTest::newRow("locative without the mobile vowel gives the noun") << u"замку"_s << QStringList{u"замок"_s};
    QTest::newRow("past tense gives the infinitive") << u"брав"_s << QStringList{u"брати"_s};
    QTest::newRow("suppletive past tense gives the infinitive") << u"пішов"_s << QStringList{u"піти"_s};
    // The dictionary lists these plurals as words of their own, not as forms of люди or діти.
    QTest::newRow("suppletive plural is its own entry") << u"людей"_s << QStringList{u"людей"_s};
    QTest::newRow("irregular instrumental is its own entry") << u"дітьми"_s << QStringList{u"дітьми"_s};

    // Here the mark is a separate combining character after the и; two rows further on, letter and
    // mark are a single code point that has to be taken apart first.
    QTest::newRow("acute stress mark is removed") << u"кни\u0301ги"_s << QStringList{u"книга"_s};
    QTest::newRow("grave stress mark is removed") << u"кни\u0300ги"_s << QStringList{u"книга"_s};
    QTest::newRow("precomposed stressed letter loses its mark") << u"кн\u045Dги"_s << QStringList{u"книга"_s};
    // Removing every mark would make мої into мoi and їжака into іжака.
    QTest::newRow("й keeps its breve") << u"мо\u0301ї"_s << QStringList{u"мій"_s};
    QTest::newRow("ї keeps its diaeresis") << u"ї\u0301жака"_s << QStringList{u"їжак"_s};
    // The dictionary writes the plain apostrophe, so both other characters must be turned into it
    // before the lookup.
    QTest::newRow("typographic apostrophe reads as the apostrophe") << u"м’яса"_s << QStringList{u"м'ясо"_s};
    QTest::newRow("modifier letter apostrophe reads as the apostrophe") << u"мʼяса"_s << QStringList{u"м'ясо"_s};
    QTest::newRow("surrounding whitespace is ignored") << u"\u00A0книги \n"_s << QStringList{u"книга"_s};

    QTest::newRow("capitalised word") << u"Книги"_s << QStringList{u"книга"_s};
    QTest::newRow("upper-case word") << u"КНИГИ"_s << QStringList{u"книга"_s};
    // Neither the word as written nor a capitalised reading matches кНиГи; it is found through its
    // lower-case form.
    QTest::newRow("mixed case is tried in lower case") << u"кНиГи"_s << QStringList{u"книга"_s};
    QTest::newRow("proper noun's lemma comes in lower case") << u"Києва"_s << QStringList{u"київ"_s};
    // The two entries differ only in the capital letter, so their lemmas become equal in lower
    // case and one is dropped.
    QTest::newRow("common and proper noun of one spelling are one lemma") << u"Замку"_s << QStringList{u"замок"_s};
    // Here the spellings differ by more than case, so both lemmas remain.
    QTest::newRow("common and proper nouns of two spellings stay two")
        << u"Сокола"_s << QStringList{u"сокіл"_s, u"сокол"_s};
}

void TestLemmaGuesser::finds_the_lemmas_of_a_form()
{
    // This is a macro because QSKIP and QFAIL leave the function in which they are expanded;
    // inside a helper function they would end only the helper, and the test would go on with a
    // null guesser.
    NEED_SYSTEM_DICTIONARY();
    QFETCH(QString, word);
    QFETCH(QStringList, lemmas);
    QCOMPARE(system_guesser()->candidate_lemmas(word), lemmas);
}

void TestLemmaGuesser::gives_nothing_for_what_it_does_not_know_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("empty input") << u""_s;
    // U+3000 is the ideographic space: the trimming has to know Unicode whitespace, not only that
    // of ASCII.
    QTest::newRow("whitespace only") << u" \u3000\t"_s;
    QTest::newRow("made-up Cyrillic word") << u"кврпщаю"_s;
    QTest::newRow("Latin letters") << u"qwerty"_s;
    QTest::newRow("digits") << u"12345"_s;
    // The five letters of книги are followed by MAX_WORD_CHARS more, so the input is five over the
    // limit although it begins with a known word.
    QTest::newRow("a known word grown past the length limit") << u"книги"_s + QString(MAX_WORD_CHARS, u'и');
    QTest::newRow("a megabyte of letters") << QString(1024 * 1024, u'а');
}

void TestLemmaGuesser::gives_nothing_for_what_it_does_not_know()
{
    NEED_SYSTEM_DICTIONARY();
    QFETCH(QString, word);
    QCOMPARE(system_guesser()->candidate_lemmas(word), QStringList());
}

void TestLemmaGuesser::answers_from_several_threads_at_once()
{
    // The KOI8-U dictionary, whose conversions fail for some words: one thread's failure must
    // not show in another thread's word.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_dictionary(dir.path(), koi8_aff, koi8_dic));
    // All the threads share this one guesser and take no lock around it, so candidate_lemmas()
    // itself has to bear concurrent calls.
    const std::unique_ptr<LemmaGuesser> guesser = DictionaryGuesser::load_from({dir.path()});
    QVERIFY(guesser);
    // The word мʼясо, which KOI8-U cannot hold, stands between words that convert, so failures and
    // successes overlap in time.
    const QStringList words{u"книги"_s, u"мʼясо"_s, u"Книги"_s, u"ґанку"_s, u"мʼясо"_s, u"кврпщаю"_s};
    const QList<QStringList> expected{QStringList{u"книга"_s}, QStringList{}, QStringList{u"книга"_s},
                                      QStringList{u"ґанок"_s}, QStringList{}, QStringList{}};
    // The threads use one index for both lists, so the lists must have the same length.
    QCOMPARE(expected.size(), words.size());

    constexpr int threads = 8;
    // One counter for each thread, all starting at zero. The vector gets its full size at once,
    // because an atomic can be neither copied nor moved and the vector could not grow later.
    std::vector<std::atomic<int>> wrong(threads);
    std::vector<std::unique_ptr<QThread>> running;
    for (int t = 0; t < threads; ++t) {
        // The index t is captured by value, since the loop goes on changing it; the rest is
        // captured by reference and has to outlive the threads.
        running.emplace_back(QThread::create([&, t] {
            for (int round = 0; round < 5000; ++round) {
                // Each thread starts one word further on than the one before, so different words
                // are looked up side by side: in round 4, thread 3 takes word (3 + 4) % 6 = 1.
                const qsizetype i = (t + round) % words.size();
                // Mistakes are only counted here. A QCOMPARE would return from the lambda and not
                // from the test, so the checks wait until the threads have ended.
                if (guesser->candidate_lemmas(words[i]) != expected[i])
                    ++wrong[size_t(t)];
            }
        }));
        running.back()->start();
    }
    // The counters are read only after every thread has finished; an earlier look could miss
    // mistakes still to come.
    for (const auto &thread : running)
        QVERIFY(thread->wait(PATIENCE_MS));
    for (int t = 0; t < threads; ++t)
        QCOMPARE(wrong[size_t(t)].load(), 0);
}

void TestLemmaGuesser::reads_a_dictionary_in_its_own_character_set_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lemmas");

    QTest::newRow("stem converted back from KOI8-U") << u"книги"_s << QStringList{u"книга"_s};
    QTest::newRow("ґ converts both ways") << u"ґанку"_s << QStringList{u"ґанок"_s};
    // Both the entry for the common noun and the one for the proper noun match, and lower case
    // makes their stems equal.
    QTest::newRow("stems of a common and a proper noun are one lemma") << u"Книги"_s << QStringList{u"книга"_s};
    QTest::newRow("letter the character set lacks is not replaced by another") << u"мʼясо"_s << QStringList{};
}

void TestLemmaGuesser::reads_a_dictionary_in_its_own_character_set()
{
    QFETCH(QString, word);
    QFETCH(QStringList, lemmas);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_dictionary(dir.path(), koi8_aff, koi8_dic));
    auto opened = DictionaryGuesser::open(dir.filePath(u"uk_UA.aff"_s), dir.filePath(u"uk_UA.dic"_s));
    // Null when open() gave an error instead. In that case the variant holds a GuesserError, so
    // the std::get below cannot throw.
    auto *guesser = std::get_if<std::unique_ptr<DictionaryGuesser>>(&opened);
    if (!guesser)
        QFAIL(qPrintable(std::get<GuesserError>(opened).description));
    // The guesser reports the name that the SET line of the affix file gives.
    QCOMPARE((*guesser)->dictionary_encoding(), u"KOI8-U"_s);
    QCOMPARE((*guesser)->candidate_lemmas(word), lemmas);
}

void TestLemmaGuesser::a_word_that_does_not_convert_leaves_the_next_alone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_dictionary(dir.path(), koi8_aff, koi8_dic));
    const std::unique_ptr<LemmaGuesser> guesser = DictionaryGuesser::load_from({dir.path()});
    QVERIFY(guesser);
    // A failing word precedes each good one, so an error state left behind in a converter would
    // show in the next lookup. The third call checks that a success in between does not change the
    // answer for the failing word.
    QCOMPARE(guesser->candidate_lemmas(u"мʼясо"_s), QStringList{});
    QCOMPARE(guesser->candidate_lemmas(u"книги"_s), QStringList{u"книга"_s});
    QCOMPARE(guesser->candidate_lemmas(u"мʼясо"_s), QStringList{});
    QCOMPARE(guesser->candidate_lemmas(u"ґанку"_s), QStringList{u"ґанок"_s});
}

void TestLemmaGuesser::refuses_a_character_set_it_cannot_convert()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // open() takes whatever paths it is given, so the files can have other names here; uk_UA
    // matters only when load_from() searches a folder.
    QVERIFY(write_file(dir.filePath(u"x.aff"_s), "SET X-NO-SUCH-CHARSET\n"));
    QVERIFY(write_file(dir.filePath(u"x.dic"_s), "1\nabc\n"));
    const auto opened = DictionaryGuesser::open(dir.filePath(u"x.aff"_s), dir.filePath(u"x.dic"_s));
    const auto *error = std::get_if<GuesserError>(&opened);
    QVERIFY(error);
    // The message must repeat the name as the affix file spells it, so that a reader of the log
    // can tell which character set was refused.
    QVERIFY2(error->description.contains(u"X-NO-SUCH-CHARSET"_s), qPrintable(error->description));
}

void TestLemmaGuesser::finds_no_dictionary_where_its_files_are_missing_data()
{
    QTest::addColumn<QStringList>("files");  // what the folder holds

    QTest::newRow("empty folder") << QStringList{};
    QTest::newRow("only the affix file") << QStringList{u"uk_UA.aff"_s};
    QTest::newRow("only the word list") << QStringList{u"uk_UA.dic"_s};
    // Both files are present and have usable contents, so only their names keep them from being
    // found.
    QTest::newRow("another language's dictionary") << QStringList{u"en_US.aff"_s, u"en_US.dic"_s};
}

void TestLemmaGuesser::finds_no_dictionary_where_its_files_are_missing()
{
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The contents follow from the ending of the name, so each file is good in itself, and a
    // refusal can only come from a missing or differently named file.
    for (const QString &file : files)
        QVERIFY(write_file(dir.filePath(file), file.endsWith(u".aff"_s) ? koi8_aff : koi8_dic));
    // A folder that does not exist is passed over like one without the files, and the search ends
    // with null.
    QVERIFY(!DictionaryGuesser::load_from({dir.path(), dir.filePath(u"no-such-folder"_s)}));

    // The same folders with a whole dictionary after them: the first one that has both files.
    QTemporaryDir whole;
    QVERIFY(whole.isValid());
    QVERIFY(write_dictionary(whole.path(), koi8_aff, koi8_dic));
    // An incomplete folder does not end the search, and its lone file is not combined with the
    // other half from the next folder.
    const auto found = DictionaryGuesser::load_from({dir.path(), whole.path()});
    QVERIFY(found);
    QCOMPARE(found->candidate_lemmas(u"книги"_s), QStringList{u"книга"_s});
}

void TestLemmaGuesser::opening_a_missing_file_says_which()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath(u"uk_UA.aff"_s), koi8_aff));
    const QString dic = dir.filePath(u"uk_UA.dic"_s);
    // Only the affix file has been written, so the error must name the word list, with its full
    // path.
    const auto opened = DictionaryGuesser::open(dir.filePath(u"uk_UA.aff"_s), dic);
    const auto *error = std::get_if<GuesserError>(&opened);
    QVERIFY(error);
    QVERIFY2(error->description.contains(dic), qPrintable(error->description));
}

void TestLemmaGuesser::refuses_what_it_does_not_follow_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<QString>("reason");  // part of the error

    // This pair is valid by itself. Most rows spoil just one thing in it, so the refusal can be
    // traced to that thing, and `reason` checks that it is the one reported.
    const QByteArray suffix = "SET UTF-8\nSFX A Y 1\nSFX A а и а\n";
    const QByteArray words = "1\nкнига/A\n";
    QTest::newRow("prefixes") << suffix + "PFX B Y 1\nPFX B 0 пре .\n" << words << u"PFX"_s;
    QTest::newRow("flags of two characters") << "FLAG long\n" + suffix << words << u"FLAG"_s;
    QTest::newRow("compounds") << suffix + "COMPOUNDFLAG Z\n" << words << u"COMPOUNDFLAG"_s;
    QTest::newRow("words that need an affix") << suffix + "NEEDAFFIX Z\n" << words << u"NEEDAFFIX"_s;
    QTest::newRow("an output conversion") << suffix + "OCONV 1\nOCONV а б\n" << words << u"OCONV"_s;
    QTest::newRow("continuation classes")
        << QByteArray("SET UTF-8\nSFX A Y 1\nSFX A а и/B а\n") << words << u"continuation"_s;
    // The header announces two rules and only one follows.
    QTest::newRow("a suffix class shorter than its count")
        << QByteArray("SET UTF-8\nSFX A Y 2\nSFX A а и а\n") << words << u"shorter than its count"_s;
    QTest::newRow("an unclosed condition")
        << QByteArray("SET UTF-8\nSFX A Y 1\nSFX A а и [^а\n") << words << u"unclosed"_s;
    // The letter Ж takes two bytes in UTF-8, while flags are read as single bytes.
    QTest::newRow("a flag of two bytes") << QByteArray("SET UTF-8\nSFX Ж Y 1\nSFX Ж а и а\n") << words << u"one byte"_s;
    QTest::newRow("an ICONV table shorter than its count") << suffix + "ICONV 2\nICONV ʼ '\n" << words << u"ICONV"_s;
    QTest::newRow("words with descriptions") << suffix << QByteArray("1\nкнига/A po:noun\n") << u"descriptions"_s;
    // The affix has 256 bytes, one more than the 255 a rule can hold.
    QTest::newRow("an affix longer than a rule holds") << "SET UTF-8\nSFX A Y 1\nSFX A а " + QByteArray(256, 'x')
            + " а\n" << words << u"longer than 255"_s;
    // In the file this is а\/б/A. A reader that simply cut at the first slash would take the wrong
    // word and the wrong flags.
    QTest::newRow("an escaped slash") << suffix << QByteArray("1\nа\\/б/A\n") << u"escaped slash"_s;
    QTest::newRow("an empty word list") << suffix << QByteArray() << u"empty"_s;
    // The rule's letters are single KOI8-U bytes, which do not form valid UTF-8, although the SET
    // line promises it.
    QTest::newRow("an affix file in another character set than it says")
        << QByteArray("SET UTF-8\nSFX A Y 1\nSFX A \xC1 \xC9 \xC1\n") << words << u"not valid UTF-8"_s;
}

void TestLemmaGuesser::refuses_what_it_does_not_follow()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_dictionary(dir.path(), aff, dic));
    const auto opened = DictionaryGuesser::open(dir.filePath(u"uk_UA.aff"_s), dir.filePath(u"uk_UA.dic"_s));
    const auto *error = std::get_if<GuesserError>(&opened);
    QVERIFY(error);
    QVERIFY2(error->description.contains(reason), qPrintable(error->description));

    // Loading from the folder gives no guesser and says why in the log.
    LogCapture log;
    // The capture begins after the direct call of open(), so the single message expected below can
    // only come from load_from().
    QVERIFY(!DictionaryGuesser::load_from({dir.path()}));
    const auto messages = log.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].type, QtWarningMsg);
    QCOMPARE(messages[0].category, u"velmora.analysis"_s);
    QVERIFY2(messages[0].text.contains(reason), qPrintable(messages[0].text));
}

// The small dictionary of the tests' own, in UTF-8: книга with its plural книги.
const QByteArray small_aff = "SET UTF-8\nSFX A Y 1\nSFX A а и а\n";
const QByteArray small_dic = "1\nкнига/A\n";

void TestLemmaGuesser::refuses_a_file_above_its_size_limit_data()
{
    QTest::addColumn<QString>("file");  // the one made large
    QTest::addColumn<qint64>("size");   // it is made this large, sparse: no room is taken
    QTest::addColumn<QString>("reason");
    // The values streamed into a row must have exactly the column's type, so the sum has to be a
    // qint64 like the column.
    QTest::newRow("an affix file a byte over 16 MiB")
        << u"uk_UA.aff"_s << MAX_AFFIX_FILE_BYTES + 1 << u"uk_UA.aff: is larger than 16 MiB"_s;
    // The shift is done in 64 bits: 3 << 30 is 3,221,225,472, more than an int can hold. Cut down
    // to 32 bits, this size would turn negative and slip under the limit, which is what the two
    // rows of 3 GiB would reveal.
    QTest::newRow("an affix file of 3 GiB")
        << u"uk_UA.aff"_s << (qint64(3) << 30) << u"uk_UA.aff: is larger than 16 MiB"_s;
    QTest::newRow("a word list a byte over 64 MiB")
        << u"uk_UA.dic"_s << MAX_WORD_LIST_BYTES + 1 << u"uk_UA.dic: is larger than 64 MiB"_s;
    QTest::newRow("a word list of 3 GiB")
        << u"uk_UA.dic"_s << (qint64(3) << 30) << u"uk_UA.dic: is larger than 64 MiB"_s;
}

void TestLemmaGuesser::refuses_a_file_above_its_size_limit()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The test starts from a dictionary that can be read and then enlarges one of its files; the
    // other stays small, so the message must name the right one.
    QVERIFY(write_dictionary(dir.path(), small_aff, small_dic));
    QFile large(dir.filePath(file));
    QVERIFY(large.resize(size));  // a hole of zeros after the real lines

    // The reason includes the file name and the limit, so a refusal for the zeros that now follow
    // the real lines would not satisfy the check.
    const auto opened = DictionaryGuesser::open(dir.filePath(u"uk_UA.aff"_s), dir.filePath(u"uk_UA.dic"_s));
    const auto *error = std::get_if<GuesserError>(&opened);
    QVERIFY(error);
    QVERIFY2(error->description.contains(reason), qPrintable(error->description));

    // As for any other refusal: no analyser, and a warning that says why.
    LogCapture log;
    QVERIFY(!DictionaryGuesser::load_from({dir.path()}));
    const auto messages = log.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].type, QtWarningMsg);
    QCOMPARE(messages[0].category, u"velmora.analysis"_s);
    QVERIFY2(messages[0].text.contains(reason), qPrintable(messages[0].text));
}

void TestLemmaGuesser::reads_files_as_large_as_their_limits()
{
    // Together with the rows that are one byte over, this shows that the limit itself is allowed:
    // a file of exactly 16 or 64 MiB is read, and the next byte is too many.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Padded with blank lines, which both readers pass over, to exactly their limits.
    QVERIFY(write_dictionary(dir.path(), small_aff + QByteArray(MAX_AFFIX_FILE_BYTES - small_aff.size(), '\n'),
                             small_dic + QByteArray(MAX_WORD_LIST_BYTES - small_dic.size(), '\n')));
    const auto opened = DictionaryGuesser::open(dir.filePath(u"uk_UA.aff"_s), dir.filePath(u"uk_UA.dic"_s));
    const auto *error = std::get_if<GuesserError>(&opened);
    // The message may be built even when the check passes, and `error` is null then, so it has to
    // be tested before it is used.
    QVERIFY2(!error, qPrintable(error ? error->description : QString()));
    QCOMPARE(std::get<std::unique_ptr<DictionaryGuesser>>(opened)->candidate_lemmas(u"книги"_s),
             QStringList{u"книга"_s});
}

void TestLemmaGuesser::loader_delivers_on_its_thread_without_blocking_it()
{
    // Holds the load back until the test releases it, so the state before the delivery can be
    // examined without a race.
    QSemaphore go;
    // Written on the thread that loads and read on this one, hence atomic.
    std::atomic<QThread *> load_thread = nullptr;
    GuesserLoader loader([&]() -> std::unique_ptr<LemmaGuesser> {
        load_thread = QThread::currentThread();
        // The wait has a limit, so a test that fails before go.release() does not block the pool's
        // thread for good. Running into that limit gives a null guesser, which the checks at the
        // end would catch.
        if (!go.tryAcquire(1, PATIENCE_MS))
            return nullptr;
        return std::make_unique<FixedGuesser>(QStringList{u"книга"_s});
    });
    QThread *delivered_on = nullptr;
    connect(&loader, &GuesserLoader::loaded, this, [&] { delivered_on = QThread::currentThread(); });
    QSignalSpy spy(&loader, &GuesserLoader::loaded);

    loader.start();  // returns while the load waits for `go`
    // Until the delivery the loader reports that it is not loaded and has no guesser, so code that
    // asks early must be ready for null.
    QVERIFY(!loader.is_loaded());
    QVERIFY(!loader.guesser());
    // The event loop goes on meanwhile.
    bool ticked = false;
    // A timer of zero fires only when the event loop turns, so it shows that start() has left this
    // thread free.
    QTimer::singleShot(0, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, PATIENCE_MS);
    QCOMPARE(spy.count(), 0);

    go.release();
    // Waits for the pool without running this thread's events. The load is over afterwards, but
    // its result is still queued.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(PATIENCE_MS));
    // Loaded, but handed over only through this thread's event loop.
    QCOMPARE(spy.count(), 0);
    // Runs the event loop until the signal arrives.
    QVERIFY(spy.wait(PATIENCE_MS));
    QCOMPARE(spy.count(), 1);
    QVERIFY(load_thread.load() != QThread::currentThread());
    QCOMPARE(delivered_on, QThread::currentThread());
    QVERIFY(loader.is_loaded());
    const auto delivered = spy.at(0).at(0).value<GuesserPtr>();
    // The signal carries the same object that guesser() returns from then on, not a second one.
    QCOMPARE(delivered, loader.guesser());
    QVERIFY(delivered);
    QCOMPARE(delivered->candidate_lemmas(u"книги"_s), QStringList{u"книга"_s});
}

void TestLemmaGuesser::loader_loads_only_once()
{
    std::atomic<int> loads = 0;
    GuesserLoader loader([&]() -> std::unique_ptr<LemmaGuesser> {
        ++loads;
        return std::make_unique<FixedGuesser>(QStringList{u"книга"_s});
    });
    QSignalSpy spy(&loader, &GuesserLoader::loaded);
    loader.start();
    // Comes before the first load has been delivered, whereas the start() below comes after it;
    // neither may load again.
    loader.start();
    QVERIFY(spy.wait(PATIENCE_MS));
    loader.start();
    // A wrongly started second load would have time to finish here, and processEvents() would then
    // deliver its signal. Without both steps the counts could be read too early and look right.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(PATIENCE_MS));
    QCoreApplication::processEvents();
    QCOMPARE(loads.load(), 1);
    QCOMPARE(spy.count(), 1);
}

void TestLemmaGuesser::loader_hands_over_no_guesser_without_a_dictionary()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    GuesserLoader loader([&] { return DictionaryGuesser::load_from({empty.path()}); });
    QSignalSpy spy(&loader, &GuesserLoader::loaded);
    loader.start();
    QVERIFY(spy.wait(PATIENCE_MS));
    // is_loaded() says that the load has ended, not that it found anything. The signal is sent in
    // this case too, with a null pointer, so receivers have to test the guesser before they use
    // it.
    QVERIFY(loader.is_loaded());
    QVERIFY(!loader.guesser());
    QVERIFY(!spy.at(0).at(0).value<GuesserPtr>());
}

void TestLemmaGuesser::loader_outlived_by_its_load_is_harmless()
{
    QSemaphore go;
    std::atomic<bool> finished = false;
    // The loader is held by a pointer so that the test can destroy it in the middle of its load.
    auto loader = std::make_unique<GuesserLoader>([&]() -> std::unique_ptr<LemmaGuesser> {
        go.tryAcquire(1, PATIENCE_MS);
        finished = true;
        return std::make_unique<FixedGuesser>(QStringList{u"книга"_s});
    });
    bool delivered = false;
    connect(loader.get(), &GuesserLoader::loaded, this, [&] { delivered = true; });
    loader->start();
    // The semaphore has not been released yet, so the loader goes away before the load gets its
    // permit. The load must then finish without touching the loader.
    loader.reset();
    go.release();
    // The load uses `go` and `finished` by reference, so it has to be over before this function
    // returns and they are gone.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(PATIENCE_MS));
    // Gives a delivery that was queued in spite of everything the chance to arrive; without this
    // `delivered` would be false in any case.
    QCoreApplication::processEvents();
    // Proves that the load really ran to its end, so that the missing delivery means something.
    QVERIFY(finished);
    QVERIFY(!delivered);
}

void TestLemmaGuesser::loader_loads_the_system_dictionary()
{
    NEED_SYSTEM_DICTIONARY();
    // With no load function given, the loader reads the system's dictionary by itself.
    GuesserLoader loader;
    QSignalSpy spy(&loader, &GuesserLoader::loaded);
    loader.start();
    QVERIFY(spy.wait(PATIENCE_MS));
    QVERIFY(loader.guesser());
    QCOMPARE(loader.guesser()->candidate_lemmas(u"читаю"_s), QStringList{u"читати"_s});
}

// Runs the tests under a QCoreApplication, which needs no display but provides the event loop that
// the loader's deliveries go through.
QTEST_GUILESS_MAIN(TestLemmaGuesser)
#include "tst_lemma_guesser.moc"
