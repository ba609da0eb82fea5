// Form encoding of names and values, and the order of posted fields.

#include "pages/form_fields.h"

#include <QTest>

using velmora::pages::form_encode;
using velmora::pages::FormFields;

// Checks the two steps that turn form fields into a request body. FormFields::set stores names and
// values in order, keeping the first position of a name that comes again, and encoded joins the
// pairs after escaping, with the results of form_encode pinned separately. Order matters because
// the body is compared byte for byte, here and in the tests of the pages that post it.
class TestFormFields : public QObject {
    Q_OBJECT
private slots:
    void encodes_like_a_browser_form_data();
    void encodes_like_a_browser_form();
    void set_keeps_position_of_known_name_data();
    void set_keeps_position_of_known_name();
    void body_joins_encoded_pairs_in_field_order();
};

void TestFormFields::encodes_like_a_browser_form_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("Cyrillic travels as upper-case percent-encoded UTF-8")
        << QStringLiteral("книги") << QByteArray("%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8");
    QTest::newRow("space becomes plus") << QStringLiteral("a b") << QByteArray("a+b");
    QTest::newRow("dollar of ASP.NET control names is escaped")
        << QStringLiteral("ctl00$ContentPlaceHolder1$tsearch") << QByteArray("ctl00%24ContentPlaceHolder1%24tsearch");
    QTest::newRow("unreserved punctuation is kept") << QStringLiteral("~._-") << QByteArray("~._-");
    QTest::newRow("letters and digits are kept") << QStringLiteral("AZaz09") << QByteArray("AZaz09");
    // A raw & or = inside a value would start a new pair or end a name, and a raw + would be read
    // back as a space.
    QTest::newRow("plus, ampersand, equals and percent are escaped so they cannot split the body")
        << QStringLiteral("+&=%") << QByteArray("%2B%26%3D%25");
    // Together with the rows above this fixes the kept set: letters, digits and ~ . _ -, with the
    // space as the one character that turns into a plus.
    QTest::newRow("slash, question mark, asterisk and apostrophe are escaped")
        << QStringLiteral("/?*'") << QByteArray("%2F%3F%2A%27");
    QTest::newRow("stress mark is a two-byte sequence")
        << QStringLiteral("за\u0301мок") << QByteArray("%D0%B7%D0%B0%CC%81%D0%BC%D0%BE%D0%BA");
    QTest::newRow("control characters are escaped") << QStringLiteral("a\nb\tc") << QByteArray("a%0Ab%09c");
    // QString holds this character as two surrogates. They have to be encoded as one code point;
    // taken singly they would give six bytes instead of four.
    QTest::newRow("characters outside the BMP are four bytes")
        << QString::fromUtf8("\xF0\x9F\x93\x96") << QByteArray("%F0%9F%93%96");
    QTest::newRow("empty stays empty") << QString() << QByteArray();
}

void TestFormFields::encodes_like_a_browser_form()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(form_encode(text), encoded);
}

void TestFormFields::set_keeps_position_of_known_name_data()
{
    // Each step is "name=value"; the expected result lists name=value in field order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("new names are appended in order")
        << QStringList{"a=1", "b=2", "c=3"} << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("a name set again keeps its first position and takes the later value")
        << QStringList{"a=1", "b=2", "a=9"} << QStringList{"a=9", "b=2"};
    QTest::newRow("the same name set three times is still one field")
        << QStringList{"x=1", "x=2", "x=3"} << QStringList{"x=3"};
    QTest::newRow("names differing only in case are different fields")
        << QStringList{"a=1", "A=2"} << QStringList{"a=1", "A=2"};
    QTest::newRow("an empty value replaces a non-empty one")
        << QStringList{"a=1", "b=2", "a="} << QStringList{"a=", "b=2"};

    // A store that searched its list from the start on each set would make some 400 million
    // comparisons over these 40000 steps.
    QStringList many_steps;
    QStringList many_expected;
    for (int i = 0; i < 20000; ++i) {
        many_steps << QStringLiteral("f%1=old").arg(i);
        many_expected << QStringLiteral("f%1=new").arg(i);
    }
    // Going backwards tells keeping a place from moving to the end: a store that moved names would
    // finish in reverse order.
    for (int i = 19999; i >= 0; --i)
        many_steps << QStringLiteral("f%1=new").arg(i);
    QTest::newRow("many distinct names set again in reverse keep their first positions") << many_steps << many_expected;
}

void TestFormFields::set_keeps_position_of_known_name()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    FormFields fields;
    for (const QString &step : steps) {
        // The split is at the first equals sign, so a value may contain more of them, and a= gives
        // an empty value. Each step needs one: without it indexOf returns -1 and the whole step
        // would serve as both name and value.
        const qsizetype eq = step.indexOf(u'=');
        fields.set(step.left(eq), step.mid(eq + 1));
    }
    QStringList got;
    for (const auto &[name, value] : fields.items())
        got << name + u'=' + value;
    QCOMPARE(got, expected);
}

void TestFormFields::body_joins_encoded_pairs_in_field_order()
{
    FormFields fields;
    // No fields give an empty body, without a stray separator.
    QCOMPARE(fields.encoded(), QByteArray());
    fields.set(QStringLiteral("__VIEWSTATE"), QStringLiteral("/wE+a="));
    fields.set(QStringLiteral("ctl00$x"), QStringLiteral("за мок"));
    // A null value is still posted, as the name with an equals sign and nothing after it.
    fields.set(QStringLiteral("empty"), QString());
    QCOMPARE(fields.encoded(), QByteArray("__VIEWSTATE=%2FwE%2Ba%3D&ctl00%24x=%D0%B7%D0%B0+%D0%BC%D0%BE%D0%BA&empty="));
}

QTEST_APPLESS_MAIN(TestFormFields)
#include "tst_form_fields.moc"
