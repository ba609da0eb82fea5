// Reading the lemma service's result page: headword candidates and the pronunciation URL,
// and the search URL that asks for a word.

#include "html/page.h"
#include "real_fixture.h"
#include "services/lemma_service.h"

#include <QFile>
#include <QTest>

using namespace velmora::services;
using namespace velmora::pages;
using velmora::html::Page;

using velmora::testing::real_fixture;

namespace {

// The base for relative recording URLs. It carries a port, so a result that loses the port in
// resolving fails the comparison.
const QUrl root(QStringLiteral("https://127.0.0.1:8443/"));

// Both markers are filled in one pass, so markup in inner is inserted untouched. The class can be
// replaced to test which spellings count as a headword heading.
QString heading(const QString &inner, const QString &cls = QStringLiteral("text-uppercase"))
{
    return QStringLiteral("<div class=\"featured-box featured-box-primary\"><h4 class=\"%1\">%2</h4></div>")
        .arg(cls, inner);
}

}  // namespace

// The first three test pairs feed a parsed page and a root to read_lemma_page, which returns the
// lemmas and the optional recording together. The last pair covers the other direction, building
// the request URL for a word, and needs no page.
class TestLemmaPage : public QObject {
    Q_OBJECT
private slots:
    void reads_headword_candidates_data();
    void reads_headword_candidates();
    void finds_the_pronunciation_url_data();
    void finds_the_pronunciation_url();
    void reads_real_result_pages_data();
    void reads_real_result_pages();
    void search_url_carries_the_form_encoded_word_data();
    void search_url_carries_the_form_encoded_word();
};

void TestLemmaPage::reads_headword_candidates_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("lemmas");

    // The word of 65 letters is dropped whole, not shortened to 64, and reading goes on with the
    // heading after it.
    QTest::newRow("a word of 64 letters is a lemma, one of 65 is not")
        << heading(QString(64, u'я')) + heading(QString(65, u'ю')) + heading(QStringLiteral("книга"))
        << QStringList{QString(64, u'я'), QStringLiteral("книга")};
    QTest::newRow("a heading of two million letters is not a lemma")
        << heading(QString(2'000'000, u'Ж')) << QStringList{};
    // "Книга 2" gives its first word only, which in lower case equals the first heading's.
    // Duplicates are therefore judged after lower-casing, and the order of first appearance is
    // kept.
    QTest::newRow("first word of each heading, lower case, duplicates dropped")
        << heading(QStringLiteral("КНИГА")) + heading(QStringLiteral("Книга 2")) + heading(QStringLiteral("книжка"))
        << QStringList{"книга", "книжка"};
    QTest::newRow("a stress mark ends the word") << heading(QStringLiteral("ЗА\u0301МОК")) << QStringList{"за"};
    QTest::newRow("the hyphen belongs to the word, the comma does not")
        << heading(QStringLiteral("ДЕ-НЕБУДЬ,")) << QStringList{"де-небудь"};
    // The two apostrophes look alike but are different characters: U+2019 is punctuation and cuts
    // the word to "пам", while U+02BC in the next row is kept inside it.
    QTest::newRow("a right single quotation mark ends the word")
        << heading(QStringLiteral("ПАМ\u2019ЯТЬ")) << QStringList{"пам"};
    QTest::newRow("the modifier letter apostrophe belongs to the word")
        << heading(QStringLiteral("ПАМ\u02BCЯТЬ")) << QStringList{"пам\u02BCять"};
    QTest::newRow("Ukrainian capitals are lower-cased") << heading(QStringLiteral("ЇЖАҐЄІ")) << QStringList{"їжаґєі"};
    QTest::newRow("a heading without word characters is skipped")
        << heading(QStringLiteral("123")) + heading(QStringLiteral("альфа")) << QStringList{"альфа"};
    // Latin letters are not word characters here, so the first run that qualifies in "CD-ROM" is
    // the hyphen itself. The row fixes this odd result, so a change to the word rule will show up.
    QTest::newRow("a hyphen alone is a word run: CD-ROM gives a hyphen")
        << heading(QStringLiteral("CD-ROM")) << QStringList{"-"};
    // The three text pieces "кни", "г" and "а" form one word. Joining them with blanks would give
    // "кни" instead.
    QTest::newRow("heading text split by markup is joined without spaces")
        << heading(QStringLiteral("\n  кни<span class=\"nagolos\">г</span>а\n")) << QStringList{"книга"};
    // The class is compared as a whole, case-sensitive token of the class list, and the element
    // must be an h4. The fourth heading has the right class on an h3 and is left out.
    QTest::newRow("class text-uppercase among others counts, other spellings do not")
        << heading(QStringLiteral("перший"), QStringLiteral("big text-uppercase"))
            + heading(QStringLiteral("другий"), QStringLiteral("Text-uppercase"))
            + heading(QStringLiteral("третій"), QStringLiteral("text-uppercase-x"))
            + QStringLiteral("<h3 class=\"text-uppercase\">четвертий</h3>")
        << QStringList{"перший"};
    // The link need not be the direct parent: here a div stands between it and the heading.
    QTest::newRow("a heading inside a link is not a headword")
        << QStringLiteral("<a href=\"/news\"><div><h4 class=\"text-uppercase\">ЗВЕРТАННЯ</h4></div></a>")
            + heading(QStringLiteral("альфа"))
        << QStringList{"альфа"};
    // The outer heading must yield "альфа" without taking in the inner text, and the inner one
    // still counts as a heading of its own.
    QTest::newRow("a heading written inside a heading: each has its own text")
        << QStringLiteral("<h4 class=\"text-uppercase\">альфа <h4 class=\"text-uppercase\">бета</h4></h4>")
        << QStringList{"альфа", "бета"};
    QStringList nested_words;
    QString nested_headings;
    for (int i = 0; i < 3000; ++i) {
        QString word;
        // Writes i + 1 in base 32, lowest digit first, with letters from U+0430 on. For i = 0 that
        // gives "б"; for i = 31 the value 32 has the digits 0 and 1 and gives "аб". Different
        // numbers give different words, which matters because duplicates would be dropped and the
        // lists would no longer match.
        for (int rest = i + 1; rest > 0; rest /= 32)
            word += QChar(0x0430 + rest % 32);
        nested_words << word;
        // The heading is never closed, so the next one starts inside it. The word goes in as
        // capitals and is expected back in lower case, and the "x" after the blank must not join
        // it.
        nested_headings += QStringLiteral("<h4 class=\"text-uppercase\"> %1 <i>x</i>").arg(word.toUpper());
    }
    QTest::newRow("thousands of unclosed headings, each inside the one before") << nested_headings << nested_words;
    // With 5000 levels between link and heading, the link has to be known at any depth, not just a
    // few parents up.
    QTest::newRow("a heading deep inside a link is not a headword") << QStringLiteral("<a href=\"/x\">")
            + QStringLiteral("<div>").repeated(5000) + QStringLiteral("<h4 class=\"text-uppercase\">ЗВЕРТАННЯ</h4>")
            + QStringLiteral("</div>").repeated(5000) + QStringLiteral("</a>")
            + heading(QStringLiteral("альфа")) << QStringList{"альфа"};
    QTest::newRow("a page without headings has no candidates")
        << QStringLiteral("<p>Слово відсутнє в базі!</p>") << QStringList{};
}

void TestLemmaPage::reads_headword_candidates()
{
    QFETCH(QString, html);
    QFETCH(QStringList, lemmas);
    QCOMPARE(read_lemma_page(Page::parse(html), root).lemmas, lemmas);
}

void TestLemmaPage::finds_the_pronunciation_url_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("audio");  // "" for none

    // An empty argument yields an audio element whose src is present but empty, which is a
    // different case from having no audio element.
    auto audio = [](const QString &src) { return QStringLiteral("<audio src=\"%1\"></audio>").arg(src); };

    QTest::newRow("absolute path resolves under the root")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("/audio/a.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/audio/a.mp3");
    QTest::newRow("relative path resolves under the root")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("audio/a.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/audio/a.mp3");
    // Standard URL resolution would read "//cdn/a.mp3" as a host named cdn. The expected result
    // keeps the root's host and turns cdn into the first path segment, so leading slashes have to
    // go before resolving.
    QTest::newRow("two leading slashes keep the host only as a path segment")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("//cdn/a.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/cdn/a.mp3");
    QTest::newRow("a source of slashes only gives the root")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("///"))) << QStringLiteral("https://127.0.0.1:8443/");
    // Scheme, host and port all differ from the root's and all stay, so an absolute source is not
    // tied to the root.
    QTest::newRow("an absolute http URL stays as it is")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("http://127.0.0.2:81/x/a.mp3")))
        << QStringLiteral("http://127.0.0.2:81/x/a.mp3");
    // An empty source does not end the search among headings.
    QTest::newRow("an empty source in the first heading passes on to the next heading")
        << heading(QStringLiteral("книга") + audio(QString()))
            + heading(QStringLiteral("книжка") + audio(QStringLiteral("b.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/b.mp3");
    // Within one heading the search stops at the first audio element, even though its source is
    // empty. The usable "skipped.mp3" behind it is passed over in favour of the next heading.
    QTest::newRow("only the first audio element of a heading is looked at")
        << heading(QStringLiteral("книга") + audio(QString()) + audio(QStringLiteral("skipped.mp3")))
            + heading(QStringLiteral("книжка") + audio(QStringLiteral("second.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/second.mp3");
    // Headings are searched before the page as a whole, so document order does not decide here.
    QTest::newRow("a heading's recording wins over an earlier one outside the headings")
        << audio(QStringLiteral("page.mp3")) + heading(QStringLiteral("книга") + audio(QStringLiteral("word.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/word.mp3");
    QTest::newRow("without one in a heading, the page's first audio element") << heading(QStringLiteral("книга"))
            + QStringLiteral("<div>") + audio(QStringLiteral("page.mp3")) + audio(QStringLiteral("later.mp3"))
            + QStringLiteral("</div>") << QStringLiteral("https://127.0.0.1:8443/page.mp3");
    // The fallback to the whole page looks at one element only. Its empty source gives no
    // recording, and later.mp3 is not tried.
    QTest::newRow("the page's first audio element only, even with an empty source")
        << heading(QStringLiteral("книга")) + audio(QString()) + audio(QStringLiteral("later.mp3")) << QString();
    // Linked headings are left out of the first search, just as they are left out of the lemmas.
    QTest::newRow("a heading inside a link does not give its recording first")
        << QStringLiteral("<a href=\"/x\"><h4 class=\"text-uppercase\">САЙТ%1</h4></a>")
                .arg(audio(QStringLiteral("link.mp3")))
            + heading(QStringLiteral("книга") + audio(QStringLiteral("word.mp3")))
        << QStringLiteral("https://127.0.0.1:8443/word.mp3");
    // The fallback over the whole page does not exclude links, so the recording skipped in the row
    // above is found once no other heading offers one.
    QTest::newRow("a linked heading's recording still counts as the page's first audio element")
        << QStringLiteral("<a href=\"/x\"><h4 class=\"text-uppercase\">САЙТ%1</h4></a>")
                .arg(audio(QStringLiteral("link.mp3")))
            + heading(QStringLiteral("книга"))
        << QStringLiteral("https://127.0.0.1:8443/link.mp3");
    // Together with the two rows below: a source with a scheme other than http or https gives no
    // URL, and it is not resolved against the root as if it were a path.
    QTest::newRow("a javascript source is no recording")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("javascript:alert(1)"))) << QString();
    QTest::newRow("a data source is no recording")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("data:audio/mpeg;base64,AAAA"))) << QString();
    QTest::newRow("an ftp source is no recording")
        << heading(QStringLiteral("книга") + audio(QStringLiteral("ftp://127.0.0.1/a.mp3"))) << QString();
    QTest::newRow("no audio element at all") << heading(QStringLiteral("книга")) << QString();
}

void TestLemmaPage::finds_the_pronunciation_url()
{
    QFETCH(QString, html);
    QFETCH(QString, audio);
    const LemmaPage result = read_lemma_page(Page::parse(html), root);
    // An empty audio column means no recording is expected. Comparing presence first makes a
    // wrongly found or a missing URL fail before the text is looked at.
    QCOMPARE(result.audio_url.has_value(), !audio.isEmpty());
    if (result.audio_url)
        QCOMPARE(result.audio_url->toString(), audio);
}

void TestLemmaPage::reads_real_result_pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lemmas");

    QTest::newRow("noun альфа") << QStringLiteral("slovnyk-search-alfa.html") << QStringList{"альфа"};
    QTest::newRow("verb пролітати") << QStringLiteral("slovnyk-search-prolitaty.html") << QStringList{"пролітати"};
    QTest::newRow("adjective яскравий") << QStringLiteral("slovnyk-search-yaskravyi.html") << QStringList{"яскравий"};
    // The page for an unknown word still has headings of the right kind, but they stand inside
    // links, so the list has to stay empty.
    QTest::newRow("not found: the linked side-box headings give no lemma")
        << QStringLiteral("slovnyk-search-not-found.html") << QStringList{};
}

void TestLemmaPage::reads_real_result_pages()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lemmas);
    const QString html = real_fixture(file);
    // Missing saved pages skip the row instead of failing it.
    if (html.isEmpty())
        QSKIP("real saved pages not found at " VELMORA_REAL_FIXTURES);
    const LemmaPage result = read_lemma_page(Page::parse(html), QUrl(QStringLiteral("https://slovnyk.ua/")));
    QCOMPARE(result.lemmas, lemmas);
    QVERIFY(!result.audio_url.has_value());  // none of the saved pages has a recording
}

void TestLemmaPage::search_url_carries_the_form_encoded_word_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("url");

    // Each Cyrillic letter takes two bytes in UTF-8, so five letters become ten escapes; "к" is
    // %D0%BA.
    QTest::newRow("Cyrillic is percent-encoded UTF-8")
        << QStringLiteral("книги") << QByteArray("https://slovnyk.ua/index.php?swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8");
    QTest::newRow("space travels as plus")
        << QStringLiteral("a b") << QByteArray("https://slovnyk.ua/index.php?swrd=a+b");
    // A plus sign stands for a space in form encoding, so a literal plus must travel as %2B.
    // Unescaped, the ampersand would start a second key and the hash would cut the query off as a
    // fragment.
    QTest::newRow("query delimiters in the word cannot add keys")
        << QStringLiteral("a+b&c=d#e") << QByteArray("https://slovnyk.ua/index.php?swrd=a%2Bb%26c%3Dd%23e");
    // A URL may legally contain both characters unescaped in its query. The row makes sure that
    // QUrl does not turn the escapes back into plain characters.
    QTest::newRow("escaped sub-delimiters stay escaped")
        << QStringLiteral("$'") << QByteArray("https://slovnyk.ua/index.php?swrd=%24%27");
}

void TestLemmaPage::search_url_carries_the_form_encoded_word()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, url);
    // toEncoded() gives the bytes as they would be sent, whereas toString() may decode some
    // escapes and hide a difference.
    QCOMPARE(lemma_search_url(QUrl(QStringLiteral("https://slovnyk.ua/index.php")), word).toEncoded(), url);
}

// This main creates no application object at all, so a test added here must not need an event loop
// or QCoreApplication; switch the macro if one does.
QTEST_APPLESS_MAIN(TestLemmaPage)
#include "tst_lemma_page.moc"
