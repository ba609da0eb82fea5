/*
 * Checks how pasted or typed text is reduced to one word to look up, and which complaint, if there
 * is one, such text earns. extract_query_word() is expected to remove stress marks, unify
 * apostrophes between Cyrillic letters, then return the first run of the word pattern or, without
 * one, the first whitespace-separated token. input_problem() is tested separately because its idea
 * of Cyrillic differs from the word pattern: a lone hyphen is a word but not Cyrillic, and Ё is
 * the reverse.
 */
#include "text/query_word.h"

#include <QTest>

using velmora::text::extract_query_word;
using velmora::text::input_problem;
using velmora::text::InputProblem;
using velmora::text::MAX_QUERY_WORD_CHARS;
using namespace Qt::StringLiterals;

class TestQueryWord : public QObject {
    Q_OBJECT
private slots:
    void extracts_the_word_to_look_up_data();
    void extracts_the_word_to_look_up();
    void tells_an_input_without_a_word_data();
    void tells_an_input_without_a_word();
};

void TestQueryWord::extracts_the_word_to_look_up_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("query");

    QTest::newRow("empty input gives nothing") << u""_s << u""_s;
    QTest::newRow("whitespace only gives nothing") << u" \u3000\t "_s << u""_s;
    QTest::newRow("surrounding whitespace is ignored") << u"\u00A0 книги\n"_s << u"книги"_s;
    QTest::newRow("first word of a list is looked up") << u"книги, книга"_s << u"книги"_s;
    // Stress marks as a double-click copies them from the table, and the apostrophe of print.
    QTest::newRow("acute stress mark is removed") << u"кни\u0301ги"_s << u"книги"_s;
    // U+045D is a single code point for и with a grave, so deleting combining marks alone would
    // not be enough.
    QTest::newRow("precomposed grave letter loses its mark") << u"кн\u045Dга"_s << u"книга"_s;
    QTest::newRow("combining grave stress mark is removed") << u"кни\u0300га"_s << u"книга"_s;
    // General accent stripping would turn й into и. Here only stress marks may go, because й and ї
    // are letters of their own.
    QTest::newRow("stress on a letter after й leaves й whole") << u"йо\u0301го"_s << u"його"_s;
    QTest::newRow("ї keeps its diaeresis") << u"ї\u0301жа"_s << u"їжа"_s;
    QTest::newRow("precomposed acute letter loses its mark") << u"\u0453ава"_s << u"гава"_s;
    QTest::newRow("stress mark on the first letter") << u"\u0301а\u0301ле"_s << u"але"_s;
    // U+0302 is not a stress mark, so it stays in the text, and as it is no word character the run
    // stops at кни.
    QTest::newRow("other combining marks still end the word") << u"кни\u0302ги"_s << u"кни"_s;
    QTest::newRow("typographic apostrophe inside a word becomes the apostrophe") << u"м’ясо"_s << u"м'ясо"_s;
    // The mark stands between м and the apostrophe. It has to be removed first, or the apostrophe
    // would not have a letter directly before it.
    QTest::newRow("typographic apostrophe after a stressed letter") << u"м\u0301’ясо"_s << u"м'ясо"_s;
    // The first U+2019 has Cyrillic letters on both sides and is replaced. The second is followed
    // by a quotation mark, stays as it is and ends the run.
    QTest::newRow("trailing typographic apostrophe ends the word") << u"п’ять’"_s << u"п'ять"_s;
    QTest::newRow("leading typographic apostrophe is not part of a word") << u"’ясо м’ясо"_s << u"ясо"_s;
    // Each of the two has a letter on one side only, so neither is replaced and the run ends after
    // м.
    QTest::newRow("two typographic apostrophes in a row end the word") << u"м’’ясо"_s << u"м"_s;
    // Replacing it would give 'ясо, because U+0027 is itself a word character.
    QTest::newRow("typographic apostrophe next to a Latin letter ends the word") << u"d’ясо"_s << u"ясо"_s;
    // No run exists, so the first token is used, taken after the marks were removed.
    QTest::newRow("without Cyrillic the token loses its stress marks too") << u"a\u0301b c"_s << u"ab"_s;
    QTest::newRow("backtick inside a word becomes the apostrophe") << u"м`ясо"_s << u"м'ясо"_s;
    QTest::newRow("turned comma inside a word becomes the apostrophe") << u"м\u02BBясо"_s << u"м'ясо"_s;
    QTest::newRow("backtick after a capital") << u"М`ЯСО"_s << u"М'ЯСО"_s;
    QTest::newRow("leading backtick is not part of a word") << u"`ясо"_s << u"ясо"_s;
    QTest::newRow("trailing turned comma ends the word") << u"п'ять\u02BB"_s << u"п'ять"_s;
    // The backtick is replaced only between Cyrillic letters, so the token fallback returns it
    // unchanged.
    QTest::newRow("backtick between Latin letters stays") << u"don`t"_s << u"don`t"_s;
    QTest::newRow("apostrophe keeps the word whole") << u"м'ясо"_s << u"м'ясо"_s;
    QTest::newRow("modifier letter apostrophe keeps the word whole") << u"мʼясо"_s << u"мʼясо"_s;
    // The hyphen belongs to the word pattern, so a run is found and the fallback to the token
    // e-mail is not reached.
    QTest::newRow("a lone hyphen is a word") << u"e-mail"_s << u"-"_s;
    QTest::newRow("Ё is skipped") << u"Ёж"_s << u"ж"_s;
    QTest::newRow("capitals are kept") << u"Ґанок"_s << u"Ґанок"_s;
    QTest::newRow("Cyrillic after Latin text is found") << u"the word книга"_s << u"книга"_s;
    QTest::newRow("without Cyrillic the first token is used") << u"hello world"_s << u"hello"_s;
    QTest::newRow("tokens split at a no-break space") << u"hello\u00A0world"_s << u"hello"_s;
    // The token ends at the space before x, since U+200B is not whitespace.
    QTest::newRow("zero-width space does not split tokens") << u"hello\u200Bworld x"_s << u"hello\u200Bworld"_s;
    QTest::newRow("digits only give the first token") << u"  123 456"_s << u"123"_s;
}

void TestQueryWord::extracts_the_word_to_look_up()
{
    QFETCH(QString, input);
    QFETCH(QString, query);
    QCOMPARE(extract_query_word(input), query);
}

void TestQueryWord::tells_an_input_without_a_word_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("problem");  // -1: none
    constexpr int none = -1;
    constexpr int no_cyrillic = int(InputProblem::NoCyrillic);
    constexpr int too_long = int(InputProblem::TooLong);
    const QString longest = QString(MAX_QUERY_WORD_CHARS, u'а');

    // No problem is reported although there is no word either. A caller has to recognise this case
    // by the empty result of extract_query_word().
    QTest::newRow("an empty input is a case of its own") << u""_s << none;
    QTest::newRow("spaces only are a case of their own") << u" \u3000 "_s << none;
    QTest::newRow("a Ukrainian word") << u"книги"_s << none;
    QTest::newRow("Latin letters for a Ukrainian word") << u"kniga"_s << no_cyrillic;
    QTest::newRow("digits") << u"123"_s << no_cyrillic;
    // The hyphens would pass as words, so the check has to look for Cyrillic letters rather than
    // for a run.
    QTest::newRow("punctuation and a lone hyphen") << u"e-mail, -"_s << no_cyrillic;
    QTest::newRow("Latin letters with a stress mark") << u"kni\u0301ga"_s << no_cyrillic;
    QTest::newRow("Japanese") << u"本"_s << no_cyrillic;
    QTest::newRow("a Cyrillic word after Latin text") << u"the word книга"_s << none;
    QTest::newRow("Ё alone is Cyrillic although no word character") << u"Ё"_s << none;
    // The limit is inclusive: MAX_QUERY_WORD_CHARS letters pass, and one more gives TooLong.
    QTest::newRow("a word of the longest length") << longest << none;
    QTest::newRow("one letter longer") << longest + u'а' << too_long;
    // Every letter gains a mark, which doubles the string to twice the limit, yet the length is
    // measured without marks.
    QTest::newRow("stress marks do not count towards the length")
        << QString(longest).replace(u"а"_s, u"а\u0301"_s) << none;
    QTest::newRow("a long paste of one word") << QString(10'000, u'ж') << too_long;
    // The input has 12,000 characters, but the word looked up has five. Only that word is
    // measured.
    QTest::newRow("a long text of short words") << u"книга "_s.repeated(2'000) << none;
    // The second word has twice the permitted length. It does not matter, because так is the word
    // looked up.
    QTest::newRow("a long word after a short one is not looked up") << u"так "_s + longest + longest << none;
    // Both problems apply here, and the missing Cyrillic is the one to be reported.
    QTest::newRow("a long Latin paste says it is not Cyrillic") << QString(10'000, u'k') << no_cyrillic;
}

void TestQueryWord::tells_an_input_without_a_word()
{
    QFETCH(QString, input);
    QFETCH(int, problem);
    const std::optional<InputProblem> found = input_problem(input);
    // An empty optional becomes -1 to fit the int column, which works as long as no InputProblem
    // has that value.
    QCOMPARE(found ? int(*found) : -1, problem);
}

QTEST_APPLESS_MAIN(TestQueryWord)
#include "tst_query_word.moc"
