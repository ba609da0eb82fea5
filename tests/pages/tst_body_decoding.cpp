// Choosing the character set of a response body: the header first, then the page's own
// declaration near its start, then UTF-8.

#include "pages/body_decoding.h"

#include <QStringEncoder>
#include <QTest>

using velmora::pages::decode_body;

// Encodes known text into the bytes of a chosen charset, hands them to decode_body with a
// Content-Type value and expects the same text back, markup included. A wrong choice of charset
// shows as other letters or as U+FFFD. The rows go through the header, the page's own declaration
// and the UTF-8 fallback, then damaged and cut bodies. Qt has to know the charsets used, which for
// windows-1251 and koi8-u takes a build with ICU.
static QByteArray encoded(const char *charset, const QString &text)
{
    QStringEncoder encoder(charset);
    Q_ASSERT(encoder.isValid());
    // encode returns a lazy proxy; its conversion to QByteArray on return is what runs the
    // encoder.
    return encoder.encode(text);
}

class TestBodyDecoding : public QObject {
    Q_OBJECT
private slots:
    void picks_the_declared_charset_data();
    void picks_the_declared_charset();
};

void TestBodyDecoding::picks_the_declared_charset_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<QString>("expected");

    // Windows-1251 and KOI8-U both have ґ and ї, so the phrase survives encoding in either.
    const QString word = QStringLiteral("книга ґанок їжа");
    const QString meta_utf8 = QStringLiteral("<meta charset=\"utf-8\"><p>");
    const QString meta_1251 = QStringLiteral("<meta charset=\"windows-1251\"><p>");

    QTest::newRow("header charset wins over a contradicting meta charset")
        << encoded("windows-1251", meta_utf8 + word) << QByteArray("text/html; charset=windows-1251")
        << meta_utf8 + word;
    QTest::newRow("header charset in quotes and odd case")
        << encoded("windows-1251", word) << QByteArray("text/html; Charset=\"WINDOWS-1251\"") << word;
    QTest::newRow("UTF-8 header decodes UTF-8")
        << (meta_1251 + word).toUtf8() << QByteArray("text/html;charset=utf-8") << meta_1251 + word;
    QTest::newRow("meta charset is used when the header names none")
        << encoded("windows-1251", meta_1251 + word) << QByteArray("text/html") << meta_1251 + word;
    const QString http_equiv = QStringLiteral(
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-u\">");
    QTest::newRow("http-equiv content type is used when the header names none")
        << encoded("koi8-u", http_equiv + word) << QByteArray("text/html") << http_equiv + word;
    QTest::newRow("no Content-Type header at all still reads the meta charset")
        << encoded("windows-1251", meta_1251 + word) << QByteArray() << meta_1251 + word;
    QTest::newRow("nothing declared is UTF-8") << word.toUtf8() << QByteArray("text/html") << word;
    QTest::newRow("unknown charset name falls back to UTF-8")
        << word.toUtf8() << QByteArray("text/html; charset=no-such-charset") << word;
    // The literal is split because a hex escape swallows the hex digits after it: \xFFb would be
    // read as one escape.
    QTest::newRow("invalid UTF-8 bytes become replacement characters")
        << QByteArray("a\xFF"
                      "b\xC0")
        << QByteArray("text/html; charset=utf-8") << QStringLiteral("a\uFFFDb\uFFFD");
    // г is D0 B3 in UTF-8 and left(1) keeps D0. A decoder that waited for the rest would lose the
    // byte without a trace.
    QTest::newRow("a body cut inside a multi-byte sequence ends in a replacement character")
        << QStringLiteral("кни").toUtf8() + QStringLiteral("г").toUtf8().left(1)
        << QByteArray("text/html; charset=utf-8") << QStringLiteral("кни\uFFFD");
    QTest::newRow("a windows-1251 body cut short is not held back either")
        << encoded("windows-1251", word) << QByteArray("text/html; charset=windows-1251") << word;

    // A declaration after the first 1024 bytes does not count: the windows-1251 bytes are then
    // read as UTF-8 and cannot give back the word.
    const QByteArray late = QByteArray(1100, ' ') + encoded("windows-1251", meta_1251 + QStringLiteral("книга"));
    // The five bytes of книга are EA ED E8 E3 E0, each the lead of a three-byte UTF-8 sequence
    // with no continuation byte behind it, so each gives one replacement character.
    QTest::newRow("meta charset beyond the first 1024 bytes is ignored")
        << late << QByteArray("text/html") << QString(1100, u' ') + meta_1251 + QString(5, QChar::ReplacementCharacter);
}

void TestBodyDecoding::picks_the_declared_charset()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, content_type);
    QFETCH(QString, expected);
    QCOMPARE(decode_body(body, content_type), expected);
}

QTEST_APPLESS_MAIN(TestBodyDecoding)
#include "tst_body_decoding.moc"
