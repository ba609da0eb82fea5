/*
 * Checks that convert_ua_terms puts a Japanese gloss in full-width parentheses straight after each
 * Ukrainian grammar term it recognises, keeping the term's own letter case. Both tables are filled
 * the same way: add_columns declares an input and an expected output, then each add call appends
 * one row. The first table goes through the terms one by one; the second covers whitespace, word
 * borders, look-alike letters and terms that overlap. Both test bodies make the same exact
 * comparison, so a new case needs just another add line.
 */
#include "table/term_annotation.h"

#include <QTest>

using velmora::table::convert_ua_terms;
using namespace Qt::StringLiterals;

class TestTermAnnotation : public QObject {
    Q_OBJECT
private slots:
    void every_term_gets_its_gloss_data();
    void every_term_gets_its_gloss();
    void glossing_edge_cases_data();
    void glossing_edge_cases();
};

// Has to run before the first add, because a row can be filled only once its columns exist. The
// test bodies fetch by these two names.
static void add_columns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glossed");
}

// The values are streamed in the order in which add_columns declares the columns. Both are
// QString, so swapping them would compile and fail only when the tests run.
static void add(const char *name, const QString &text, const QString &glossed)
{
    QTest::newRow(name) << text << glossed;
}

// One row per term, in the letter case the service does not use, so that each pattern's
// letters and each label are checked.
void TestTermAnnotation::every_term_gets_its_gloss_data()
{
    add_columns();
    add("1st person", u"1 ОСОБА"_s, u"1 ОСОБА（1人称）"_s);
    add("2nd person", u"2 Особа"_s, u"2 Особа（2人称）"_s);
    add("3rd person", u"3 особа"_s, u"3 особа（3人称）"_s);
    add("singular", u"ОДНИНА"_s, u"ОДНИНА（単数）"_s);
    add("plural", u"Множина"_s, u"Множина（複数）"_s);
    add("feminine", u"ЖІН. Р."_s, u"ЖІН. Р.（女性）"_s);
    add("neuter", u"сер. р."_s, u"сер. р.（中性）"_s);
    add("masculine", u"Чол. р."_s, u"Чол. р.（男性）"_s);
    add("nominative", u"НАЗИВНИЙ"_s, u"НАЗИВНИЙ（主格）"_s);
    add("genitive", u"родовий"_s, u"родовий（生格）"_s);
    add("dative", u"Давальний"_s, u"Давальний（与格）"_s);
    add("accusative", u"знахідний"_s, u"знахідний（対格）"_s);
    add("instrumental", u"ОРУДНИЙ"_s, u"ОРУДНИЙ（造格）"_s);
    add("locative", u"місцевий"_s, u"місцевий（前置格）"_s);
    add("vocative", u"Кличний"_s, u"Кличний（呼格）"_s);
    add("infinitive", u"інфінітив"_s, u"інфінітив（不定形）"_s);
    add("present tense", u"теперішній час"_s, u"теперішній час（現在）"_s);
    add("past tense", u"Минулий Час"_s, u"Минулий Час（過去）"_s);
    add("future tense", u"МАЙБУТНІЙ ЧАС"_s, u"МАЙБУТНІЙ ЧАС（未来）"_s);
    add("active participle", u"активний ДІЄПРИКМЕТНИК"_s, u"активний ДІЄПРИКМЕТНИК（能動分詞）"_s);
    add("passive participle", u"Пасивний дієприкметник"_s, u"Пасивний дієприкметник（受動分詞）"_s);
    // The label has ASCII parentheses inside the full-width pair that encloses every gloss.
    add("impersonal form keeps ASCII parentheses inside its label", u"Безособова форма"_s,
        u"Безособова форма（受動分詞無人称(中性)形）"_s);
    add("adverbial participle", u"дієприслівник"_s, u"дієприслівник（副動詞）"_s);
    add("imperative with спосіб", u"Наказовий спосіб"_s, u"Наказовий спосіб（命令形）"_s);
}

void TestTermAnnotation::every_term_gets_its_gloss()
{
    QFETCH(QString, text);
    QFETCH(QString, glossed);
    QCOMPARE(convert_ua_terms(text), glossed);
}

void TestTermAnnotation::glossing_edge_cases_data()
{
    add_columns();

    // Empty and whitespace.
    add("empty cell stays empty", u""_s, u""_s);
    // Spaces at both ends are trimmed even when no term is found, so the result can differ from
    // the input without any gloss.
    add("cell of only spaces becomes empty", u"   "_s, u""_s);
    add("text without terms is only normalised", u"  відмінок  "_s, u"відмінок"_s);
    add("no-break space is normalised before matching and in the result", u"1\u00A0особа"_s, u"1 особа（1人称）"_s);
    // A run of spaces is reduced to one before matching, and the output shows the reduced form.
    // The next two rows show that a lone tab or em space matches as whitespace yet is not
    // replaced.
    add("run of spaces inside a term collapses", u"теперішній   час"_s, u"теперішній час（現在）"_s);
    add("a single tab inside a term is kept", u"минулий\tчас"_s, u"минулий\tчас（過去）"_s);
    add("em space inside a term counts as whitespace", u"минулий\u2003час"_s, u"минулий\u2003час（過去）"_s);
    add("zero-width space is not whitespace", u"минулий\u200Bчас"_s, u"минулий\u200Bчас"_s);
    add("two-word term needs whitespace", u"минулийчас"_s, u"минулийчас"_s);

    // Person rules.
    add("several terms in one cell", u"1 особа однина"_s, u"1 особа（1人称） однина（単数）"_s);
    add("person without space", u"1особа"_s, u"1особа（1人称）"_s);
    // The 1 before the space belongs to the number 11, so the term does not start at a word
    // border.
    add("11 особа is not glossed", u"11 особа"_s, u"11 особа"_s);
    add("особа alone is not glossed", u"особа"_s, u"особа"_s);

    // Whole words.
    add("longer word is not glossed", u"однинах"_s, u"однинах"_s);
    add("prefixed word is not glossed", u"неоднина"_s, u"неоднина"_s);
    add("underscore is a word character", u"_однина однина_"_s, u"_однина однина_"_s);
    add("digit is a word character", u"однина2"_s, u"однина2"_s);
    add("letter of another script is a word character", u"xоднина"_s, u"xоднина"_s);
    add("every occurrence is glossed", u"однина, однина"_s, u"однина（単数）, однина（単数）"_s);
    // The combining mark splits the term's letters, so nothing matches. Stressed forms are not
    // recognised by ignoring the mark.
    add("stress mark inside the term is not glossed", u"одни\u0301на"_s, u"одни\u0301на"_s);
    // The gloss goes directly after the last letter and so lands between that letter and its
    // stress mark.
    add("stress mark after the term is not a word character", u"однина\u0301"_s, u"однина（単数）\u0301"_s);
    add("stress mark before the term is not a word character", u"\u0301однина"_s, u"\u0301однина（単数）"_s);

    // Letters match only their own capital and small form.
    add("и is not й", u"минулии час"_s, u"минулии час"_s);
    add("і is not ї", u"Їнфінітив"_s, u"Їнфінітив"_s);
    add("Latin I is not Cyrillic І", u"Iнфінітив"_s, u"Iнфінітив"_s);
    // Unicode case folding maps this character to the ordinary о, so plain case-insensitive
    // matching would accept it. The next row is the same case for в.
    add("old Cyrillic narrow o is not о", u"\u1C82днина"_s, u"\u1C82днина"_s);
    add("old Cyrillic rounded ve is not в", u"нази\u1C80ний"_s, u"нази\u1C80ний"_s);

    // Gender abbreviations are not whole-word rules.
    add("gender without space", u"жін.р"_s, u"жін.р（女性）"_s);
    add("gender with space and final full stop", u"чол. р."_s, u"чол. р.（男性）"_s);
    // The abbreviation needs no word border after р, so the gloss lands inside рід. The final full
    // stop is optional and goes before the gloss when present.
    add("gender inside a longer word", u"жін. рід"_s, u"жін. р（女性）ід"_s);
    add("gender after a letter", u"ажін.р."_s, u"ажін.р.（女性）"_s);
    add("gender needs the full stop after the abbreviation", u"жін р"_s, u"жін р"_s);
    add("several genders in one cell", u"чол.р., жін.р., сер.р."_s,
        u"чол.р.（男性）, жін.р.（女性）, сер.р.（中性）"_s);

    // Imperative.
    add("imperative alone", u"Наказовий"_s, u"Наказовий（命令形）"_s);
    // The second word is not спосіб, so just the first word is taken as the term and the gloss
    // goes before the space.
    add("imperative followed by another word", u"Наказовий способи"_s, u"Наказовий（命令形） способи"_s);
    add("imperative with spaces before спосіб", u"наказовий   спосіб"_s, u"наказовий спосіб（命令形）"_s);
    add("imperative with spaces before a longer word", u"наказовий  способи"_s, u"наказовий（命令形） способи"_s);
    // The stress mark is not a word character, so спосіб still ends at a word border. The longer
    // two-word term wins and the mark follows the gloss.
    add("imperative then спосіб with a stress mark after it", u"Наказовий спосіб\u0301"_s,
        u"Наказовий спосіб（命令形）\u0301"_s);
    // Without whitespace neither form fits: the two-word term needs a gap, and the single word
    // does not end at a word border.
    add("imperative glued to спосіб is not a term", u"Наказовийспосіб"_s, u"Наказовийспосіб"_s);

    add("impersonal form", u"безособова ФОРМА"_s, u"безособова ФОРМА（受動分詞無人称(中性)形）"_s);
}

void TestTermAnnotation::glossing_edge_cases()
{
    QFETCH(QString, text);
    QFETCH(QString, glossed);
    QCOMPARE(convert_ua_terms(text), glossed);
}

QTEST_APPLESS_MAIN(TestTermAnnotation)
#include "tst_term_annotation.moc"
