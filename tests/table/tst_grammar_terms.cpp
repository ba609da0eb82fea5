// Glossing the grammar of a headword line: one gloss after the phrase, the labels in the order
// the terms stand.

#include "table/grammar_terms.h"

#include <QTest>

using velmora::table::convert_grammar_terms;
using namespace Qt::StringLiterals;

// Both tests compare the complete result, so a change to the phrase itself fails as surely as a
// wrong label does.
class TestGrammarTerms : public QObject {
    Q_OBJECT
private slots:
    void every_term_gets_its_gloss_data();
    void every_term_gets_its_gloss();
    void phrases_data();
    void phrases();
};

// One row per term, in a letter case the service does not use, so that each pattern's letters
// and each label are checked.
void TestGrammarTerms::every_term_gets_its_gloss_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glossed");
    // The values are streamed in the order the columns were added, text first. Swapping them would
    // still compile, since both columns are strings.
    const auto add = [](const char *name, const QString &text, const QString &glossed) {
        QTest::newRow(name) << text << glossed;
    };
    // The expected text repeats the source in its own letter case and adds the gloss in full-width
    // brackets: case is ignored for matching but kept in the output.
    add("noun", u"ІМЕННИК"_s, u"ІМЕННИК（名詞）"_s);
    add("adjective", u"Прикметник"_s, u"Прикметник（形容詞）"_s);
    add("verb", u"ДІЄСЛОВО"_s, u"ДІЄСЛОВО（動詞）"_s);
    add("adverb", u"Прислівник"_s, u"Прислівник（副詞）"_s);
    add("pronoun", u"ЗАЙМЕННИК"_s, u"ЗАЙМЕННИК（代名詞）"_s);
    add("numeral", u"Числівник"_s, u"Числівник（数詞）"_s);
    add("preposition", u"ПРИЙМЕННИК"_s, u"ПРИЙМЕННИК（前置詞）"_s);
    add("conjunction", u"Сполучник"_s, u"Сполучник（接続詞）"_s);
    add("particle", u"ЧАСТКА"_s, u"ЧАСТКА（小詞）"_s);
    add("interjection", u"Вигук"_s, u"Вигук（間投詞）"_s);
    // «ПРИКМЕТНИК», the adjective, is the tail of this word, and «прислівник», the adverb, is the
    // tail of the next one. Each must get its own label only, so a term may not match in the
    // middle of a word.
    add("participle", u"ДІЄПРИКМЕТНИК"_s, u"ДІЄПРИКМЕТНИК（分詞）"_s);
    add("adverbial participle", u"Дієприслівник"_s, u"Дієприслівник（副動詞）"_s);
    add("masculine", u"ЧОЛОВІЧОГО РОДУ"_s, u"ЧОЛОВІЧОГО РОДУ（男性）"_s);
    add("feminine", u"Жіночого Роду"_s, u"Жіночого Роду（女性）"_s);
    add("neuter", u"СЕРЕДНЬОГО роду"_s, u"СЕРЕДНЬОГО роду（中性）"_s);
    add("plural only", u"МНОЖИННИЙ"_s, u"МНОЖИННИЙ（複数のみ）"_s);
    add("perfective", u"Доконаного Виду"_s, u"Доконаного Виду（完了体）"_s);
    add("imperfective", u"НЕДОКОНАНОГО ВИДУ"_s, u"НЕДОКОНАНОГО ВИДУ（不完了体）"_s);
    add("proper name", u"Власна Назва"_s, u"Власна Назва（固有名詞）"_s);
    add("without forms", u"НЕЗМІНЮВАНА СЛОВНИКОВА ОДИНИЦЯ"_s, u"НЕЗМІНЮВАНА СЛОВНИКОВА ОДИНИЦЯ（不変化語）"_s);
}

void TestGrammarTerms::every_term_gets_its_gloss()
{
    QFETCH(QString, text);
    QFETCH(QString, glossed);
    QCOMPARE(convert_grammar_terms(text), glossed);
}

void TestGrammarTerms::phrases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glossed");

    QTest::newRow("a noun's part of speech and gender in one gloss, in their order")
        << u"іменник чоловічого роду"_s << u"іменник чоловічого роду（名詞・男性）"_s;
    QTest::newRow("the order of the labels follows the text, not the list of terms")
        << u"жіночого роду іменник"_s << u"жіночого роду іменник（女性・名詞）"_s;
    QTest::newRow("an imperfective verb: «доконаного» inside «недоконаного» is no perfective")
        << u"дієслово недоконаного виду"_s << u"дієслово недоконаного виду（動詞・不完了体）"_s;
    QTest::newRow("a perfective verb") << u"дієслово доконаного виду"_s
                                       << u"дієслово доконаного виду（動詞・完了体）"_s;
    // «доконаного» is not followed directly by «виду» here. It still counts, because the two
    // aspects share the one noun at the end; the genders below do the same with «роду».
    QTest::newRow("both aspects, joined") << u"дієслово доконаного і недоконаного виду"_s
                                          << u"дієслово доконаного і недоконаного виду（動詞・完了体・不完了体）"_s;
    QTest::newRow("two genders sharing one «роду»")
        << u"іменник чоловічого та жіночого роду"_s << u"іменник чоловічого та жіночого роду（名詞・男性・女性）"_s;
    QTest::newRow("a gender word without «роду» is no gender")
        << u"прикметник чоловічого"_s << u"прикметник чоловічого（形容詞）"_s;
    QTest::newRow("a proper noun, plural only")
        << u"іменник множинний, власна назва"_s << u"іменник множинний, власна назва（名詞・複数のみ・固有名詞）"_s;
    // The repeated word stays in the phrase; only its label is dropped the second time.
    QTest::newRow("a term twice is glossed once") << u"іменник, іменник"_s << u"іменник, іменник（名詞）"_s;
    // «іменниковий» begins with the whole of «іменник», so the end of the word has to be checked
    // as well as its start.
    QTest::newRow("a term inside a longer word is no term") << u"іменниковий частковий"_s << u"іменниковий частковий"_s;
    // The gloss is added to the normalised phrase, not to the raw one: the outer spaces go, the
    // two tabs become one space, and so does the no-break space before «роду».
    QTest::newRow("spaces are normalised first")
        << u"\u00a0 іменник\t\tсереднього\u00a0роду "_s << u"іменник середнього роду（名詞・中性）"_s;
    // With no label to show, no empty brackets may be added.
    QTest::newRow("a phrase without a known term stays as it is") << u"щось інше"_s << u"щось інше"_s;
    // QString compares null and empty as equal, so this row does not tell the two apart.
    QTest::newRow("empty stays empty") << QString() << QString();
}

void TestGrammarTerms::phrases()
{
    QFETCH(QString, text);
    QFETCH(QString, glossed);
    QCOMPARE(convert_grammar_terms(text), glossed);
}

QTEST_GUILESS_MAIN(TestGrammarTerms)
#include "tst_grammar_terms.moc"
