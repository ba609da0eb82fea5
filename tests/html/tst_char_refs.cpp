// Character references: the named table, legacy names, numeric references, and where each applies.
#include "html/char_refs.h"
#include "html/entity_table.h"
#include "html/page.h"

#include <QTest>

#include <string>

using velmora::html::decode_char_ref;
using velmora::html::decode_char_refs;
using velmora::html::ElementQuery;
using velmora::html::named_reference_count;
using velmora::html::named_references;
using velmora::html::NodeId;
using velmora::html::Page;
using velmora::html::RefContext;

// Data columns and QFETCH pass values through Qt's meta-type system, so the type has to be
// declared to it before addColumn<RefContext>. The macro must stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(velmora::html::RefContext)

class TestCharRefs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills the
    // table, then the plain slot runs once per row. Renaming one without the other cuts the link,
    // and the QFETCH calls find no data.
    void decoding_data();
    void decoding();
    void consumed_length_data();
    void consumed_length();
    void every_name_of_the_table_decodes();
    void the_page_decodes_text_and_attributes_by_their_own_rules();
};

// Each row streams input, context and decoded text in the order of the addColumn calls. The
// decoded column is the whole result, so it also shows what was left as written.
void TestCharRefs::decoding_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<RefContext>("context");
    QTest::addColumn<QString>("decoded");

    const auto text = RefContext::Text;
    const auto attr = RefContext::Attribute;

    QTest::newRow("named with semicolon") << "a&amp;b&lt;&gt;&quot;&apos;" << text << "a&b<>\"'";
    QTest::newRow("Cyrillic and typographic names")
        << "&Jukcy;&yicy;&Gcy;&mdash;&laquo;&raquo;&nbsp;" << text << QStringLiteral("ЄїГ—«»\u00A0");
    // AMP and amp are separate entries of the table; Amp and amP are in it under neither spelling
    // and stay untouched.
    QTest::newRow("names are case-sensitive") << "&AMP;&Amp;&amP;" << text << "&&Amp;&amP;";
    QTest::newRow("a name for two characters") << "&NotEqualTilde;" << text << QStringLiteral("\u2242\u0338");
    // U+1D504 needs a surrogate pair, so this one name appends two UTF-16 units.
    QTest::newRow("a name outside the basic plane") << "&Afr;" << text << QStringLiteral("\U0001D504");
    QTest::newRow("the longest name") << "&CounterClockwiseContourIntegral;" << text << QStringLiteral("\u2233");
    // The name ends at the last letter that still matches: "&copy2" gives © and leaves the 2,
    // "&lt3" gives < and leaves the 3.
    QTest::newRow("a legacy name without semicolon in text") << "&copy2 &amp &lt3" << text << "©2 & <3";
    QTest::newRow("a legacy name before a letter in text") << "&copyright" << text << "©right";
    QTest::newRow("a legacy name before = in text") << "&amp=1" << text << "&=1";
    QTest::newRow("a newer name needs its semicolon") << "&hellip &mdash" << text << "&hellip &mdash";
    // No entry matches "notit;", so the search falls back to the legacy name "not" and "it;"
    // remains as text. "notin;" matches in full and wins over "not".
    QTest::newRow("the longest legacy name that starts the word wins") << "&notit; &notin;" << text << "¬it; ∉";
    QTest::newRow("an unknown name stays as written") << "&foo; &xyz" << text << "&foo; &xyz";
    QTest::newRow("a lone ampersand stays") << "a & b && &; &" << text << "a & b && &; &";
    QTest::newRow("a name longer than any in the table stays")
        << "&abcdefghijklmnopqrstuvwxyzabcdefghij;" << text << "&abcdefghijklmnopqrstuvwxyzabcdefghij;";
    // Decimal 1103 is 0x44F, the same letter я as in the hexadecimal row below.
    QTest::newRow("decimal") << "&#1103;&#39;" << text << "я'";
    QTest::newRow("hexadecimal in either case") << "&#x44F;&#X44f;&#x1F600;" << text << QStringLiteral("яя\U0001F600");
    QTest::newRow("numeric without semicolon ends at the first non-digit") << "&#1103x &#x44Fz" << text << "яx яz";
    QTest::newRow("numeric without digits stays") << "&#; &#x; &#xg; &#a" << text << "&#; &#x; &#xg; &#a";
    // Decimal and hexadecimal forms share the mapping: 130 is 0x82 and gives ‚, while 150 and 151
    // are 0x96 and 0x97 and give the en and em dash.
    QTest::newRow("0x80 to 0x9F are read as windows-1252")
        << "&#x80;&#130;&#x8A;&#150;&#151;&#x99;&#x9F;" << text << QStringLiteral("€‚Š–—™Ÿ");
    // Windows-1252 assigns no character to these five values, so they come out as the control
    // characters of the same number.
    QTest::newRow("windows-1252 holes keep their value")
        << "&#x81;&#x8D;&#x8F;&#x90;&#x9D;" << text << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("zero becomes the replacement character") << "&#0;&#x0000;" << text << QStringLiteral("\uFFFD\uFFFD");
    // 0xD800 is the first surrogate and 57343, which is 0xDFFF, the last, so both ends of the
    // range are covered.
    QTest::newRow("surrogates become the replacement character")
        << "&#xD800;&#57343;" << text << QStringLiteral("\uFFFD\uFFFD");
    // The second number does not fit in 64 bits and the third not in 32. Digits must be added up
    // in a way that cannot wrap round to a valid code point.
    QTest::newRow("beyond U+10FFFF becomes the replacement character")
        << "&#x110000;&#99999999999999999999999;&#xFFFFFFFFFFFF;" << text << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("the last code point is kept") << "&#x10FFFF;" << text << QStringLiteral("\U0010FFFF");
    // In a link "&copy=2" is usually a query parameter named copy; decoding it would change the
    // address.
    QTest::newRow("a legacy name before = stays in an attribute") << "?a=1&copy=2" << attr << "?a=1&copy=2";
    QTest::newRow("a legacy name before a letter or digit stays in an attribute")
        << "&copyx &copy2 &ampZ" << attr << "&copyx &copy2 &ampZ";
    // Only =, a letter or a digit after the name blocks a legacy name in an attribute. A space or
    // a slash does not, so "&copy " and "&lt/" decode.
    QTest::newRow("a legacy name before other characters decodes in an attribute")
        << "&copy &amp;x &lt/" << attr << "© &x </";
    QTest::newRow("a name with its semicolon decodes in an attribute before anything")
        << "&copy;=2&amp;b" << attr << "©=2&b";
    QTest::newRow("numeric references decode alike in attributes") << "&#39;Select$5&#39;" << attr << "'Select$5'";
}

void TestCharRefs::decoding()
{
    QFETCH(QString, input);
    QFETCH(RefContext, context);
    QFETCH(QString, decoded);
    QCOMPARE(decode_char_refs(input, context), decoded);
}

// Covers the return value of decode_char_ref, which tells the caller how many units to skip,
// counted from the ampersand; 0 means that the ampersand is ordinary text.
void TestCharRefs::consumed_length_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<qsizetype>("consumed");
    QTest::addColumn<QString>("appended");

    QTest::newRow("the semicolon is taken") << "&amp;x" << qsizetype(5) << "&";
    // The four units are &, a, m and p; the x is left for the caller to read as text.
    QTest::newRow("a legacy name takes only its letters") << "&ampx" << qsizetype(4) << "&";
    // "&#x41;" is six units and 0x41 is A. The second semicolon is not part of the reference.
    QTest::newRow("numeric takes its digits and semicolon") << "&#x41;;" << qsizetype(6) << "A";
    QTest::newRow("not a reference takes nothing and appends nothing") << "&zz;" << qsizetype(0) << "";
    QTest::newRow("a bare ampersand at the end") << "&" << qsizetype(0) << "";
}

void TestCharRefs::consumed_length()
{
    QFETCH(QString, input);
    QFETCH(qsizetype, consumed);
    QFETCH(QString, appended);
    // The output starts with a character of its own, which proves that decoding appends to it and
    // that a failed reference leaves it alone.
    QString out = QStringLiteral("<");
    QCOMPARE(decode_char_ref(input, RefContext::Text, out), consumed);
    QCOMPARE(out, u'<' + appended);
}

// The names must rise strictly, so a duplicate fails as well as a wrong order.
void TestCharRefs::every_name_of_the_table_decodes()
{
    // Finds each of the table's names by lookup; a table out of order or a faulty search fails here.
    for (std::size_t i = 1; i < named_reference_count; ++i)
        QVERIFY2(named_references[i - 1].name() < named_references[i].name(),
                 std::string(named_references[i].name()).c_str());
    for (std::size_t i = 0; i < named_reference_count; ++i) {
        const auto &ref = named_references[i];
        QString expected;
        // A second value of 0 means that the name stands for one character only. fromUcs4 turns
        // values above U+FFFF into surrogate pairs.
        for (char32_t cp : {ref.first, ref.second}) {
            if (cp != 0)
                expected += QString::fromUcs4(&cp, 1);
        }
        // The name goes in exactly as the table stores it, with no semicolon added here.
        const QString input = u'&' + QString::fromLatin1(ref.name().data(), qsizetype(ref.name().size()));
        QCOMPARE(decode_char_refs(input, RefContext::Text), expected);
    }
}

void TestCharRefs::the_page_decodes_text_and_attributes_by_their_own_rules()
{
    // The same "&copy=2" stands in the link and in the text: it must stay as written in href and
    // become ©=2 in the text. In the unquoted title, &gt; is part of the value, and the bare >
    // after it ends the tag.
    const Page page = Page::parse(
        QStringLiteral("<a href=\"x?a=1&copy=2&amp;c&#39;\" title=&lt;b&gt;>&copy=2 &notin; &#x80;</a>"));
    const NodeId link = page.find_first(page.document(), ElementQuery{{"a"}, {}, {}, {}, {}});
    QCOMPARE(page.attribute_or(link, u"href", {}), QStringLiteral("x?a=1&copy=2&c'"));
    QCOMPARE(page.attribute_or(link, u"title", {}), QStringLiteral("<b>"));
    QCOMPARE(page.element_text(link, u""), QStringLiteral("©=2 ∉ €"));
}

QTEST_GUILESS_MAIN(TestCharRefs)
#include "tst_char_refs.moc"
