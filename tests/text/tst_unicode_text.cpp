/*
 * Checks the Unicode helpers for whitespace, word runs, accent stripping and case mapping. Most
 * slots compare a function with a table of expected results. Accent stripping is also compared
 * with a plain reference, decompose_drop_marks_compose(), over random texts, every code point
 * except the surrogates, and saved pages where these exist. The case mapping tests capture the log
 * as well, because the warning tells a result of ICU from one of the Qt fallback. Mappings that
 * fail on purpose are passed to icu_case_map() to force that fallback.
 */
#include "log_capture.h"
#include "reference_strip_accents.h"
#include "text/icu_case_mapping.h"
#include "text/unicode_text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace velmora::text;
using namespace Qt::StringLiterals;
using velmora::testing::LogCapture;

namespace {

// ICU mappings that fail, as ICU would on running out of memory or on an internal error.
enum class IcuFailure { AtOnce, AfterGrowing, LengthOutOfRange };

// Like the two mappings below, it leaves the destination buffer untouched, so correct text in the
// result can only come from the fallback. The parameters have to match IcuCaseMapping.
int32_t fails_at_once(UChar *, int32_t, const UChar *, int32_t, UErrorCode *status)
{
    *status = U_MEMORY_ALLOCATION_ERROR;
    return 0;
}

// Asks for a larger buffer, then fails on the second call.
int32_t fails_after_growing(UChar *, int32_t capacity, const UChar *, int32_t, UErrorCode *status)
{
    // The flag outlives the call and flips each time: the first call reports overflow, the second
    // an internal error. After two calls it is false again, so the mapping relies on being called
    // in pairs.
    static bool asked = false;
    asked = !asked;
    *status = asked ? U_BUFFER_OVERFLOW_ERROR : U_INTERNAL_PROGRAM_ERROR;
    // On overflow ICU returns the length it needs, so this asks for ten units more than it was
    // offered.
    return capacity + 10;
}

// Claims success with more units than the buffer holds.
int32_t claims_too_long_a_result(UChar *, int32_t capacity, const UChar *, int32_t, UErrorCode *status)
{
    *status = U_ZERO_ERROR;
    // The status reports success, so only a comparison of the length with the capacity reveals the
    // failure. Trusting the length would mean reading past the end of the buffer.
    return capacity + 5;
}

// Wraps toLower() as a plain function, so that its address can be passed as the fallback.
QString qt_lower(QStringView s) { return s.toString().toLower(); }

}  // namespace

// Lets test data columns carry the enum. It stands outside the unnamed namespace because the macro
// specialises a Qt template in the global namespace.
Q_DECLARE_METATYPE(IcuFailure)

class TestUnicodeText : public QObject {
    Q_OBJECT
private slots:
    void whitespace_set_data();
    void whitespace_set();
    void trim_and_split_data();
    void trim_and_split();
    void word_pattern_data();
    void word_pattern();
    void word_pattern_runs_from_an_offset();
    void normalizes_spaces_data();
    void normalizes_spaces();
    void strip_accents_data();
    void strip_accents();
    void strip_accents_is_decompose_drop_marks_compose_data();
    void strip_accents_is_decompose_drop_marks_compose();
    void strip_accents_on_every_code_point();
    void strip_accents_on_real_pages();
    void full_case_mapping_data();
    void full_case_mapping();
    void failing_icu_falls_back_to_qt_data();
    void failing_icu_falls_back_to_qt();
};

void TestUnicodeText::whitespace_set_data()
{
    QTest::addColumn<uint>("code_point");
    QTest::addColumn<bool>("space");

    // The controls U+001C to U+001F are included, which QChar::isSpace() does not count as
    // whitespace, so that function cannot replace is_space().
    const uint members[] = {0x09, 0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,  0x85,
                            0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (uint c : members)
        QTest::addRow("U+%04X is whitespace", c) << c << true;

    // Many of these sit directly beside a member, such as U+0008 before U+0009 and U+200B after
    // U+200A, to catch a range that is off by one.
    const uint outsiders[] = {0x08,   0x0E,   0x1B,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x180E, 0x1FFF, 0x200B,
                              0x200C, 0x200D, 0x2027, 0x202A, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 0x1F600};
    for (uint c : outsiders)
        QTest::addRow("U+%04X is not whitespace", c) << c << false;
}

void TestUnicodeText::whitespace_set()
{
    QFETCH(uint, code_point);
    QFETCH(bool, space);
    QCOMPARE(is_space(char32_t(code_point)), space);
}

void TestUnicodeText::trim_and_split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QStringList>("parts");

    // The list must be empty, whereas QString::split() by default would return one empty string.
    QTest::newRow("empty text has no parts") << u""_s << u""_s << QStringList{};
    QTest::newRow("only whitespace trims to empty") << u" \t\u3000\u00A0\n"_s << u""_s << QStringList{};
    // Trimming leaves the inner no-break space as it is. Turning it into a plain space is the work
    // of normalize_spaces().
    QTest::newRow("ideographic and no-break spaces separate and trim")
        << u"\u3000книги\u00A0книга\u2029"_s << u"книги\u00A0книга"_s << QStringList{u"книги"_s, u"книга"_s};
    QTest::newRow("zero-width space neither trims nor separates")
        << u"\u200Bab\u200Bcd\u200B"_s << u"\u200Bab\u200Bcd\u200B"_s << QStringList{u"\u200Bab\u200Bcd\u200B"_s};
    QTest::newRow("runs of mixed whitespace give no empty parts")
        << u"a \t\u2003 b\u205F\u1680c"_s << u"a \t\u2003 b\u205F\u1680c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // Each of these characters takes two UTF-16 units, which must not be separated.
    QTest::newRow("characters outside the BMP are kept whole")
        << u" \U0001F600x \U0001F600 "_s << u"\U0001F600x \U0001F600"_s
        << QStringList{u"\U0001F600x"_s, u"\U0001F600"_s};
}

void TestUnicodeText::trim_and_split()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QFETCH(QStringList, parts);
    QCOMPARE(trim_spaces(text), trimmed);
    QCOMPARE(split_spaces(text), parts);
}

void TestUnicodeText::word_pattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first_run");

    QTest::newRow("plain word") << u"книги"_s << u"книги"_s;
    // These letters lie outside the range U+0410 to U+044F, so a pattern of А-я alone would miss
    // them.
    QTest::newRow("Ukrainian letters outside А-я are in the set") << u"ҐЄІЇґєії"_s << u"ҐЄІЇґєії"_s;
    QTest::newRow("modifier letter apostrophe U+02BC is in the set") << u"мʼясо"_s << u"мʼясо"_s;
    QTest::newRow("apostrophe U+0027 is in the set") << u"м'ясо"_s << u"м'ясо"_s;
    QTest::newRow("right single quotation mark U+2019 ends the run") << u"м’ясо"_s << u"м"_s;
    QTest::newRow("Ё is outside the set") << u"Ёж"_s << u"ж"_s;
    QTest::newRow("ё is outside the set") << u"їжёк"_s << u"їж"_s;
    // The pattern does not skip marks, so callers that want книги have to remove the stress mark
    // beforehand.
    QTest::newRow("combining stress mark ends the run") << u"кни\u0301ги"_s << u"кни"_s;
    QTest::newRow("a hyphen alone is a run") << u"e-mail"_s << u"-"_s;
    QTest::newRow("hyphenated word is one run") << u"по-українськи"_s << u"по-українськи"_s;
    QTest::newRow("digits and Latin letters are outside the set") << u"12abc книги2"_s << u"книги"_s;
    QTest::newRow("Latin I lookalike is outside the set") << u"Iнфінітив"_s << u"нфінітив"_s;
    // The search stops at the first run, even if it is a single letter.
    QTest::newRow("leftmost run wins over a longer later one") << u"а, книгами"_s << u"а"_s;
    QTest::newRow("no Cyrillic gives nothing") << u"hello world"_s << u""_s;
    QTest::newRow("empty text gives nothing") << u""_s << u""_s;
}

void TestUnicodeText::word_pattern()
{
    QFETCH(QString, text);
    QFETCH(QString, first_run);
    QCOMPARE(first_word_pat(text), first_run);
    // The span must describe the same run that first_word_pat() returns, and found() must be false
    // when there is none.
    const TextSpan span = find_word_pat(text);
    QCOMPARE(span.found(), !first_run.isEmpty());
    if (span.found())
        QCOMPARE(text.sliced(span.start, span.length), first_run);
}

void TestUnicodeText::word_pattern_runs_from_an_offset()
{
    // The runs start at 0, 4, 9 and 14 with lengths 3, 3, 2 and 1. U+2019 at index 3 separates the
    // first two, while U+02BC at index 9 belongs to the third.
    const QString text = u"пам’ять, ʼа 7 б"_s;
    QStringList runs;
    // Each search resumes where the last run ended, here at 3, 7, 11 and 15. A run has at least
    // one character, so the loop advances. The last offset equals the text's size and must be
    // accepted.
    for (TextSpan s = find_word_pat(text); s.found(); s = find_word_pat(text, s.start + s.length))
        runs << text.sliced(s.start, s.length);
    QCOMPARE(runs, (QStringList{u"пам"_s, u"ять"_s, u"ʼа"_s, u"б"_s}));
    QVERIFY(!find_word_pat(text, text.size()).found());
    // Starting inside a run yields the rest of that run.
    QCOMPARE(text.sliced(find_word_pat(text, 1).start, find_word_pat(text, 1).length), u"ам"_s);
}

void TestUnicodeText::normalizes_spaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");

    QTest::newRow("empty stays empty") << u""_s << u""_s;
    QTest::newRow("only whitespace becomes empty") << u" \u00A0\t\u3000 "_s << u""_s;
    QTest::newRow("no-break space becomes a space") << u"1\u00A0особа"_s << u"1 особа"_s;
    QTest::newRow("thin space becomes a space") << u"1\u2009особа"_s << u"1 особа"_s;
    QTest::newRow("narrow no-break space becomes a space") << u"1\u202Fособа"_s << u"1 особа"_s;
    QTest::newRow("run of spaces collapses") << u"теперішній   час"_s << u"теперішній час"_s;
    // Only runs of two or more are collapsed, so a single tab is not turned into a space.
    QTest::newRow("a single tab stays") << u"a\tb"_s << u"a\tb"_s;
    QTest::newRow("two tabs collapse to a space") << u"a\t\tb"_s << u"a b"_s;
    // The special spaces have to become plain ones before runs are collapsed. In the opposite
    // order no run of plain spaces would be seen here, and three spaces would remain.
    QTest::newRow("no-break spaces join a run of spaces") << u"a\u00A0 \u2009b"_s << u"a b"_s;
    // Em spaces and line breaks are neither replaced nor collapsed inside the text, although they
    // are trimmed at its ends.
    QTest::newRow("other whitespace inside is kept as it is") << u"a\u2003\u2003b\nc"_s << u"a\u2003\u2003b\nc"_s;
    QTest::newRow("surrounding whitespace of any kind is removed") << u"\u3000\r\n книги \u2028"_s << u"книги"_s;
    QTest::newRow("zero-width space is not whitespace") << u"\u200Bа\u200B"_s << u"\u200Bа\u200B"_s;
}

void TestUnicodeText::normalizes_spaces()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(normalize_spaces(text), normalised);
}

void TestUnicodeText::strip_accents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");

    QTest::newRow("empty stays empty") << u""_s << u""_s;
    QTest::newRow("stress mark is removed") << u"кни\u0301ги"_s << u"книги"_s;
    QTest::newRow("precomposed stressed vowel loses its mark") << u"\u00E1\u00E9"_s << u"ae"_s;
    QTest::newRow("й becomes и, Й becomes И") << u"йЙ"_s << u"иИ"_s;
    QTest::newRow("ї becomes і, Ї becomes І") << u"їЇ"_s << u"іІ"_s;
    QTest::newRow("ё becomes е, Ё becomes Е") << u"ёЁ"_s << u"еЕ"_s;
    QTest::newRow("Ґ Є І carry no mark") << u"ҐґЄєІі"_s << u"ҐґЄєІі"_s;
    // The input is и followed by a combining breve, and the result must match that of the single
    // code point й.
    QTest::newRow("decomposed й is recomposed without its mark") << u"\u0438\u0306"_s << u"и"_s;
    // The mark is a surrogate pair, so its category has to be looked up for the whole code point
    // and not for each half.
    QTest::newRow("non-spacing mark outside the BMP is dropped") << u"а\U0001D167б"_s << u"аб"_s;
    QTest::newRow("characters outside the BMP that are not marks stay")
        << u"\U0001F600\U00020000"_s << u"\U0001F600\U00020000"_s;
    // Only non-spacing marks are dropped. U+0903 is a spacing mark and U+20DD an enclosing one.
    QTest::newRow("spacing and enclosing marks stay") << u"\u0915\u0903 a\u20DD"_s << u"\u0915\u0903 a\u20DD"_s;
    // Decomposition splits each syllable into jamo, so without the final composition the text
    // would come back changed.
    QTest::newRow("Hangul syllables are recomposed") << u"한국"_s << u"한국"_s;
    // Canonical decomposition leaves the ligature alone. The compatibility form would split it
    // into two letters.
    QTest::newRow("compatibility characters are not folded") << u"ﬁ"_s << u"ﬁ"_s;
}

void TestUnicodeText::strip_accents()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    // Qualified because the test slot of the same name hides the function inside the class.
    QCOMPARE(velmora::text::strip_accents(text), stripped);
}

namespace {

using velmora::testing::decompose_drop_marks_compose;

// The whole sequence is repeated, not each code point: two marks taken twice give first, second,
// first, second. That produces the interleaved runs used below.
QString from_code_points(std::initializer_list<char32_t> code_points, qsizetype times = 1)
{
    QString one;
    // Code points above U+FFFF need a surrogate pair. Others fit into a single QChar.
    for (const char32_t c : code_points)
        one += QChar::requiresSurrogates(c) ? QString::fromUcs4(&c, 1) : QString(QChar(char16_t(c)));
    return one.repeated(times);
}

}  // namespace

void TestUnicodeText::strip_accents_is_decompose_drop_marks_compose_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");

    // Marks of mixed classes in long runs: the order NFD would give them does not matter
    // once the non-spacing ones are gone.
    QTest::newRow("a run of stress marks and grave-below marks of mixed classes")
        << u"a"_s + from_code_points({0x0301, 0x0316}, 2000) + u"б"_s << u"aб"_s;
    // Canonical order sorts marks by combining class, which is 216 for U+1D165 and 226 for
    // U+1D16D. The interleaved input must therefore come out as 300 of the first and then 300 of
    // the second, so filtering alone is not enough.
    QTest::newRow("spacing marks with classes of their own stay, in canonical order")
        << u"x"_s + from_code_points({0x1D16D, 0x1D165, 0x0301}, 300)
        << u"x"_s + from_code_points({0x1D165}, 300) + from_code_points({0x1D16D}, 300);
    // A mark of class 0 blocks reordering across it. Once U+034F is dropped the two spacing marks
    // are neighbours and must be sorted.
    QTest::newRow("a class-0 non-spacing mark between two runs of spacing marks")
        << from_code_points({0x0061, 0x1D16D, 0x034F, 0x1D165}) << from_code_points({0x0061, 0x1D165, 0x1D16D});
    // With U+0301 gone, U+0308 stands next to е and could compose to ё. It must be dropped as well
    // before composition.
    QTest::newRow("a mark dropped between a letter and a mark it composes with")
        << from_code_points({0x0435, 0x0301, 0x0308}) << u"е"_s;
    // A mark after an unpaired surrogate is still dropped, while both unpaired halves pass
    // through.
    QTest::newRow("a lone surrogate stays as it is")
        << u"й"_s + QChar(0xD800) + u"\u0301x"_s + QChar(0xDC00) << u"и"_s + QChar(0xD800) + u"x"_s + QChar(0xDC00);
    // The three jamo make the syllable U+AC01, that is U+AC00 plus 1 for the first final
    // consonant. The separate U+AC00 after them must not be merged.
    QTest::newRow("Hangul jamo are composed, a syllable stays")
        << from_code_points({0x1100, 0x1161, 0x11A8, 0xAC00}) << from_code_points({0xAC01, 0xAC00});

    // Short random texts over letters that decompose, marks of every kind and other characters.
    const char32_t pool[] = {0x0061, 0x0065, 0x0438, 0x0439, 0x0457,  0x0456,  0x0415,  0x0401, 0x00C5, 0x212B, 0x1E69,
                             0x0301, 0x0306, 0x0308, 0x0316, 0x0323,  0x0327,  0x031B,  0x0345, 0x034F, 0x0903, 0x093C,
                             0x094D, 0x0F71, 0x0F72, 0x0F74, 0x1D165, 0x1D16D, 0x1D167, 0x20DD, 0x1100, 0x1161, 0x11A8,
                             0xAC00, 0x3099, 0x304B, 0x05B0, 0x05BC,  0x0020,  0xFB2C,  0x0344, 0x1F80};
    // The fixed seed gives the same 400 texts in every run, so a failing row can be reproduced by
    // its number.
    QRandomGenerator random(20261215);
    for (int i = 0; i < 400; ++i) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 11 code points.
        const int length = random.bounded(1, 12);
        for (int k = 0; k < length; ++k) {
            const char32_t c = pool[random.bounded(int(std::size(pool)))];
            text += from_code_points({c});
        }
        // The expected text is computed by the reference while the table is being built, so the
        // row checks that the two implementations agree.
        QTest::addRow("random text %d", i) << text << decompose_drop_marks_compose(text);
    }
}

void TestUnicodeText::strip_accents_is_decompose_drop_marks_compose()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(velmora::text::strip_accents(text), stripped);
}

void TestUnicodeText::strip_accents_on_every_code_point()
{
    // Each code point alone, after a letter and before a mark.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters by themselves, and c followed by other text would be an
        // unpaired half. A separate row above covers those.
        if (QChar::isSurrogate(c))
            continue;
        // For U+0439 the text is a, й and an acute, and the expected result is aи. The neighbours
        // reveal faults in composing with what comes before or after.
        const QString text = u"a"_s + from_code_points({c, 0x0301});
        const QString expected = decompose_drop_marks_compose(text);
        // A plain comparison builds a message only on failure, which matters in a loop of over a
        // million steps. QFAIL leaves the function, so the lowest failing code point is the one
        // named.
        if (velmora::text::strip_accents(text) != expected)
            QFAIL(qPrintable(u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0'))));
    }
}

void TestUnicodeText::strip_accents_on_real_pages()
{
    const QDir real(QStringLiteral(VELMORA_REAL_FIXTURES));
    // Sorting by name fixes the order, so the first page to fail is the same in every run.
    const QStringList pages = real.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // A missing directory also gives an empty list, so the test is skipped instead of passing
    // without having compared anything.
    if (pages.isEmpty())
        QSKIP("the real saved pages are not here");
    for (const QString &name : pages) {
        QFile file(real.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        // Line by line: the reference is quadratic in the longest run of marks only.
        for (const QString &line : page.split(u'\n'))
            QCOMPARE(velmora::text::strip_accents(line), decompose_drop_marks_compose(line));
    }
}

void TestUnicodeText::full_case_mapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lowered");
    QTest::addColumn<QString>("folded");

    QTest::newRow("Cyrillic capitals") << u"КНИГИ ҐЄІЇ"_s << u"книги ґєії"_s << u"книги ґєії"_s;
    QTest::newRow("sharp s folds to ss but lowers to itself") << u"Straße"_s << u"straße"_s << u"strasse"_s;
    // Lower-casing depends on position and ends the word with U+03C2. Folding ignores position and
    // gives U+03C3, so folded words compare equal wherever the sigma stands.
    QTest::newRow("final sigma lowers by context, folds to sigma")
        << u"\u039F\u0394\u039F\u03A3"_s << u"\u03BF\u03B4\u03BF\u03C2"_s << u"\u03BF\u03B4\u03BF\u03C3"_s;
    QTest::newRow("ligature folds to its letters") << u"ﬁ"_s << u"ﬁ"_s << u"fi"_s;
    // One UTF-16 unit becomes two, so even lower-casing can return more than it was given.
    QTest::newRow("capital I with dot lowers to i and a combining dot") << u"İ"_s << u"i\u0307"_s << u"i\u0307"_s;
    QTest::newRow("characters outside the BMP") << u"\U00010400"_s << u"\U00010428"_s << u"\U00010428"_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s;
    // Folding doubles 12 units to 24, which forces a second attempt with a larger buffer.
    // Lower-casing the same text keeps it at 12.
    QTest::newRow("twelve sharp s fold to more than the first buffer holds")
        << QString(12, u'ß') << QString(12, u'ß') << u"ss"_s.repeated(12);
}

void TestUnicodeText::full_case_mapping()
{
    QFETCH(QString, text);
    QFETCH(QString, lowered);
    QFETCH(QString, folded);
    // The capture has to exist before the mappings run. Without the check for an empty log, a
    // fallback to Qt would go unnoticed in rows where both give the same text.
    const LogCapture log;
    QCOMPARE(to_lower_full(text), lowered);
    QCOMPARE(case_fold_full(text), folded);
    QCOMPARE(log.messages().size(), 0);  // ICU did the work
}

void TestUnicodeText::failing_icu_falls_back_to_qt_data()
{
    QTest::addColumn<IcuFailure>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mapped");  // by Qt's lower-casing
    QTest::addColumn<QString>("reason");  // in the warning

    // The texts are in capitals, so the expected result differs from the input and returning the
    // text unmapped would fail.
    QTest::newRow("ICU out of memory: Qt lowers the text")
        << IcuFailure::AtOnce << u"КНИГИ Ґ"_s << u"книги ґ"_s << u"(U_MEMORY_ALLOCATION_ERROR)"_s;
    // The reason names the error of the second call. The overflow before it is a normal request
    // for space.
    QTest::newRow("ICU failing with the larger buffer it asked for: Qt lowers the text")
        << IcuFailure::AfterGrowing << u"ДОБРИЙ"_s << u"добрий"_s << u"(U_INTERNAL_PROGRAM_ERROR)"_s;
    // ICU reports no error in this case, so the reason is given in words instead of a status name.
    QTest::newRow("ICU claiming more than the buffer holds: Qt lowers the text")
        << IcuFailure::LengthOutOfRange << u"ЗАМОК"_s << u"замок"_s << u"(a length out of range)"_s;
}

void TestUnicodeText::failing_icu_falls_back_to_qt()
{
    QFETCH(IcuFailure, failure);
    QFETCH(QString, text);
    QFETCH(QString, mapped);
    QFETCH(QString, reason);
    // The row holds only the enum value, which is turned into the matching function here.
    const IcuCaseMapping map = failure == IcuFailure::AtOnce ? &fails_at_once
        : failure == IcuFailure::AfterGrowing                ? &fails_after_growing
                                                             : &claims_too_long_a_result;
    const LogCapture log;
    QCOMPARE(icu_case_map(text, map, &qt_lower), mapped);
    const QList<LogCapture::Message> messages = log.messages();
    // Exactly one warning is allowed, so the overflow that precedes the second call must not be
    // logged by itself.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].type, QtWarningMsg);
    QCOMPARE(messages[0].category, u"velmora.text"_s);
    // The whole message is compared, so any change to the wording of the warning has to be made
    // here too.
    QCOMPARE(messages[0].text, u"ICU's case mapping failed "_s + reason + u"; Qt's case mapping is used instead"_s);
}

// No application object is created, so the functions tested here must work without a
// QCoreApplication.
QTEST_APPLESS_MAIN(TestUnicodeText)
#include "tst_unicode_text.moc"
