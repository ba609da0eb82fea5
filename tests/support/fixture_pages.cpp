/*
 * Fills the two fake dictionaries with a matching set of words and builds oversized pages for
 * them. Real markup is read from fixture files, while simple lemma pages are generated from their
 * headings. The big-page builders for the declension side cut a fixture at known markup and put
 * repeated rows in place of its own, so those fixtures must keep that markup verbatim.
 */
#include "fixture_pages.h"

#include "fake_declension_service.h"
#include "fake_lemma_service.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

namespace velmora::testing {

// VELMORA_SUPPORT_FIXTURES must expand to a string literal, since QStringLiteral builds its data
// at compile time.
QString fixture_dir() { return QStringLiteral(VELMORA_SUPPORT_FIXTURES); }

QByteArray read_fixture(const QString &relative)
{
    // Opened without text mode, so the bytes, line ends included, reach the fake as they are on
    // disk.
    QFile file(fixture_dir() + u'/' + relative);
    // qFatal ends the test program, which is why callers use the returned bytes without checking
    // them.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("read_fixture: cannot read %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

void load_standard_fixtures(FakeLemmaService &lemma)
{
    lemma.add_page(QStringLiteral("книги"), read_fixture(QStringLiteral("lemma/knyhy.html")));
    lemma.add_page(QStringLiteral("брав"), read_fixture(QStringLiteral("lemma/brav.html")));
    lemma.add_page(QStringLiteral("замок"), read_fixture(QStringLiteral("lemma/zamok.html")));
    lemma.add_page(QStringLiteral("ножиці"), read_fixture(QStringLiteral("lemma/nozhytsi.html")));
    lemma.add_page(QStringLiteral("прочитаю"), read_fixture(QStringLiteral("lemma/prochytaiu.html")));
    // One page whether the word is typed as the lemma, with a capital as the name is written,
    // or as a form.
    const QByteArray nadiia = read_fixture(QStringLiteral("lemma/nadiia.html"));
    for (const QString &word : {QStringLiteral("надія"), QStringLiteral("Надія"), QStringLiteral("надії")})
        lemma.add_page(word, nadiia);
    // The audio path must match the one registered at the end of this function, or the page would
    // point at a 404.
    lemma.add_word(QStringLiteral("книга"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/knyha.mp3"));
    lemma.add_word(QStringLiteral("добрий"), {QStringLiteral("добрий")});
    // An inflected form whose heading is the lemma, here in capitals, while the page of "добрий"
    // itself has it in lower case.
    lemma.add_word(QStringLiteral("доброго"), {QStringLiteral("ДОБРИЙ")});
    lemma.add_word(QStringLiteral("читати"), {QStringLiteral("читати")});
    lemma.add_word(QStringLiteral("читаю"), {QStringLiteral("ЧИТАТИ")});
    lemma.add_word(QStringLiteral("дуже"), {QStringLiteral("дуже")});
    lemma.add_word(QStringLiteral("прочитати"), {QStringLiteral("прочитати")});
    // A small MPEG audio frame header followed by silence: enough for a player to accept.
    QByteArray mp3("\xFF\xFB\x90\x64", 4);
    // Together with the four header bytes the file is 417 bytes long.
    mp3 += QByteArray(413, '\0');
    lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), mp3);
}

void load_standard_fixtures(FakeDeclensionService &declension)
{
    declension.add_search_result(QStringLiteral("книга"), read_fixture(QStringLiteral("declension/knyha.html")));
    declension.add_search_result(QStringLiteral("добрий"), read_fixture(QStringLiteral("declension/dobryi.html")));
    declension.add_search_result(QStringLiteral("читати"), read_fixture(QStringLiteral("declension/chytaty.html")));
    declension.add_search_result(QStringLiteral("дуже"), read_fixture(QStringLiteral("declension/duzhe.html")));
    // The same page serves the plain search and the choice Select$0, so picking the first entry
    // shows what the search already showed. Select$1 leads to the other entry.
    const QByteArray building = read_fixture(QStringLiteral("declension/zamok-building.html"));
    declension.add_search_result(QStringLiteral("замок"), building);
    declension.add_choice_result(QStringLiteral("Select$0"), building, QStringLiteral("замок"));
    declension.add_choice_result(QStringLiteral("Select$1"), read_fixture(QStringLiteral("declension/zamok-lock.html")),
                                 QStringLiteral("замок"));
    declension.add_search_result(QStringLiteral("ножиці"), read_fixture(QStringLiteral("declension/nozhytsi.html")));
    declension.add_search_result(QStringLiteral("прочитати"),
                                 read_fixture(QStringLiteral("declension/prochytaty.html")));
    // The search shows the place name Наді́я, the register's first entry; the common noun
    // наді́я is the second.
    const QByteArray place = read_fixture(QStringLiteral("declension/nadiia-place.html"));
    declension.add_search_result(QStringLiteral("надія"), place);
    declension.add_choice_result(QStringLiteral("Select$0"), place, QStringLiteral("надія"));
    declension.add_choice_result(QStringLiteral("Select$1"),
                                 read_fixture(QStringLiteral("declension/nadiia-hope.html")), QStringLiteral("надія"));
}

QByteArray register_page_with_rows(int rows)
{
    const QByteArray page = read_fixture(QStringLiteral("declension/zamok-building.html"));
    // The page is kept up to this blank header cell. The cell and the fixture's own rows are
    // dropped, and the "</tr>" added below closes the header row that the cut leaves open.
    const qsizetype head = page.indexOf("<th scope=\"col\">&nbsp;</th>");
    const qsizetype grid_end = page.indexOf("</table>", head);
    const QByteArray word = QStringLiteral("замок").toUtf8();
    QByteArray body;
    // A row takes 71 bytes plus the digits of its index, so 80 bytes are enough for indexes of up
    // to nine digits.
    body.reserve(qsizetype(rows) * 80);
    for (int i = 0; i < rows; ++i)
        body += "<tr><td><a href=\"javascript:__doPostBack('g','Select$" + QByteArray::number(i) + "')\">" + word
            + "</a>";
    return page.left(head) + "</tr>" + body + page.mid(grid_end);
}

QString letters_word(int n)
{
    QString word;
    do {
        // Writes n in base 32 with the lowest digit first, using the 32 code points from а to я: 0
        // gives "а", 31 gives "я", 32 gives "аб". A negative n would leave that range, so n must
        // be 0 or more.
        word += QChar(u'а' + n % 32);
        n /= 32;
    } while (n > 0);
    return word;
}

QByteArray lemma_page_with_headings(int headings)
{
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body>";
    // A heading takes 40 bytes plus two for each letter of letters_word, so 48 fits words of up to
    // four letters.
    page.reserve(qsizetype(headings) * 48);
    for (int i = 0; i < headings; ++i)
        page += "<h4 class=\"text-uppercase\">" + (QStringLiteral("лема") + letters_word(i)).toUtf8() + "</h4>";
    return page + "</body></html>";
}

QByteArray table_page_with_rows(int rows)
{
    const QByteArray page = read_fixture(QStringLiteral("declension/knyha.html"));
    // The search for "</table>" starts from this tag, so an earlier table in the page cannot end
    // the cut too soon.
    const qsizetype table = page.indexOf("<table align=\"center\" border=\"1\"");
    const qsizetype table_end = page.indexOf("</table>", table);
    const QByteArray row = QStringLiteral("<tr><td>називний<td>книга<td>книги").toUtf8();
    // Cutting after the next ">" keeps the whole opening tag with its further attributes. The
    // fixture's own rows are replaced by one header row and the repeated rows.
    QByteArray body = page.left(page.indexOf('>', table) + 1)
        + QStringLiteral("<tr><td>відмінок<td>однина<td>множина").toUtf8();
    body.reserve(page.size() + qsizetype(rows) * row.size());
    for (int i = 0; i < rows; ++i)
        body += row;
    return body + page.mid(table_end);
}

}  // namespace velmora::testing
