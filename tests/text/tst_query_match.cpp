/*
 * Checks when a table cell counts as containing a query, from a table of cell, query and expected
 * answer. The rows pin two ways to match: the query equals a whole run of the word pattern, or it
 * equals a piece of the cell cut at separators and whitespace with its edge characters trimmed.
 * Before either comparison both texts lose their accents and are case-folded, while the query is
 * otherwise taken as it stands. Latin rows exercise the piece test alone, because Latin letters
 * never form a run of the word pattern.
 */
#include "text/query_match.h"

#include <QTest>

using velmora::text::cell_contains_query;
using namespace Qt::StringLiterals;

class TestQueryMatch : public QObject {
    Q_OBJECT
private slots:
    void cell_contains_query_data();
    void cell_contains_query();
};

void TestQueryMatch::cell_contains_query_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("contains");

    // Empty texts.
    QTest::newRow("empty cell never matches") << u""_s << u"книги"_s << false;
    QTest::newRow("empty query never matches") << u"книги"_s << u""_s << false;
    // Nothing is left of this query once its mark is gone, so it has to act like the empty query.
    // Comparing it with an empty piece, such as one after the space in this cell, must not yield
    // true.
    QTest::newRow("query of a lone stress mark matches nothing") << u"книги \u0301"_s << u"\u0301"_s << false;

    // Stress marks and letter case.
    QTest::newRow("stress mark in the cell is ignored") << u"кни\u0301ги"_s << u"книги"_s << true;
    QTest::newRow("stress mark in the query is ignored") << u"книги"_s << u"кни\u0301ги"_s << true;
    QTest::newRow("capital query matches small cell") << u"книги"_s << u"КНИГИ"_s << true;
    // Both sides end up as мии, so words that differ only in й and и are treated as equal.
    QTest::newRow("mark of й is removed too") << u"мии"_s << u"мий"_s << true;
    QTest::newRow("mark of ї is removed too") << u"іжак"_s << u"їжак"_s << true;
    QTest::newRow("Ё in the cell is compared without its mark") << u"Ёж"_s << u"еж"_s << true;
    // Simple lower-casing would leave straße, which differs from strasse. Folding turns both sides
    // into strasse.
    QTest::newRow("full case folding: ß matches SS") << u"Straße"_s << u"STRASSE"_s << true;
    QTest::newRow("full case folding: final sigma matches sigma")
        << u"\u03BF\u03B4\u03BF\u03C2"_s << u"\u039F\u0394\u039F\u03A3"_s << true;

    // Word test over runs of the word pattern.
    QTest::newRow("one of several variants") << u"книги, книг"_s << u"книг"_s << true;
    QTest::newRow("a prefix of a word is not a word") << u"книги, книг"_s << u"кни"_s << false;
    QTest::newRow("a longer word is not the query") << u"книгами"_s << u"книги"_s << false;
    QTest::newRow("bracketed form") << u"(книги)"_s << u"книги"_s << true;
    // The whole text is one run, and a hyphen does not cut pieces either, so the second half never
    // stands alone.
    QTest::newRow("hyphen belongs to the word") << u"по-українськи"_s << u"українськи"_s << false;
    QTest::newRow("hyphenated word matches whole") << u"по-українськи"_s << u"по-українськи"_s << true;
    // The runs are пам and ять, so the second one equals the query.
    QTest::newRow("U+2019 splits a word into runs") << u"пам’ять"_s << u"ять"_s << true;
    // The piece is книги2, which differs from the query. Only the run книги gives the match.
    QTest::newRow("digit splits a word into runs") << u"книги2"_s << u"книги"_s << true;
    // Marks must go before runs are cut. Cutting first would leave ги as a run of its own.
    QTest::newRow("stress mark in the cell does not split the word") << u"кни\u0301ги"_s << u"ги"_s << false;
    QTest::newRow("apostrophe U+0027 on both sides matches") << u"пам'ять"_s << u"пам'ять"_s << true;
    // The runs пам and ять and the piece пам’ять all differ from the query, since the two
    // apostrophes are not unified here.
    QTest::newRow("U+2019 in the cell does not match U+0027 in the query") << u"пам’ять"_s << u"пам'ять"_s << false;
    QTest::newRow("modifier apostrophe does not match U+0027") << u"памʼять"_s << u"пам'ять"_s << false;

    // Piece test: separators, whitespace and edge characters.
    QTest::newRow("edge hyphens are removed") << u"-книги-"_s << u"книги"_s << true;
    QTest::newRow("any number of edge hyphens and dashes are removed") << u"--книги—"_s << u"книги"_s << true;
    QTest::newRow("edge apostrophes are removed") << u"'книги'"_s << u"книги"_s << true;
    // U+02BC is a word character, so the run is ʼкниги, and trimming leaves it in place too.
    QTest::newRow("modifier apostrophe is not an edge character") << u"ʼкниги"_s << u"книги"_s << false;
    // No run contains U+2019, so this match comes from the untrimmed piece.
    QTest::newRow("U+2019 is not an edge character") << u"’книги’"_s << u"’книги’"_s << true;
    QTest::newRow("Latin word between separators") << u"(abc)"_s << u"ABC"_s << true;
    QTest::newRow("Latin words split at no-break space") << u"abc\u00A0def"_s << u"def"_s << true;
    QTest::newRow("zero-width space does not split pieces") << u"abc\u200Bdef"_s << u"def"_s << false;
    QTest::newRow("full stop is not a separator") << u"abc.def"_s << u"def"_s << false;
    QTest::newRow("inner hyphen is not a separator") << u"abc-def"_s << u"def"_s << false;
    // Trimming only the ends of the cell would leave —abc as the last piece and miss the match.
    QTest::newRow("edge characters are trimmed from pieces, not from the cell") << u"x—, —abc—"_s << u"abc"_s << true;

    const char16_t separators[] = {u',', 0xFF0C, u';', 0x061B, u'/', u'|', 0x00B7, 0x2022, 0x2219, 0x30FB, u'(',
                                   u')', u'[',   u']', u'{',   u'}', u'<', u'>',   u':',   u'!',   u'?'};
    for (char16_t sep : separators) {
        // The code point goes into the row name, so a failure tells which separator broke.
        QTest::addRow("separator U+%04X splits pieces", unsigned(sep))
            << u"abc"_s + QChar(sep) + u"def"_s << u"def"_s << true;
    }
    const char16_t edges[] = {0x0027, 0x002D, 0x2014, 0x2013, 0x2010, 0x2011};
    for (char16_t edge : edges) {
        // Two characters in front and one behind, as in --abc-, show that trimming repeats and
        // works at each end.
        QTest::addRow("edge character U+%04X is trimmed from both ends", unsigned(edge))
            << QString(2, QChar(edge)) + u"abc"_s + QChar(edge) << u"abc"_s << true;
        // With a hyphen the cell is ab-c. A match for c would mean that the character had been
        // used as a separator.
        QTest::addRow("edge character U+%04X inside a piece stays", unsigned(edge))
            << u"ab"_s + QChar(edge) + u"c"_s << u"c"_s << false;
    }

    // The query is taken whole.
    QTest::newRow("query ending in a separator matches nothing") << u"книги?"_s << u"книги?"_s << false;
    QTest::newRow("query of two words matches nothing") << u"книги, книга"_s << u"книги, книга"_s << false;
    // Pieces and runs hold no whitespace, so a query with a leading space can equal none of them.
    QTest::newRow("query is not trimmed") << u"книги"_s << u" книги"_s << false;
    // The run is -книги- and the trimmed piece is книги. The query -книги lies between the two and
    // equals neither.
    QTest::newRow("edge characters are not removed from the query") << u"-книги-"_s << u"-книги"_s << false;
}

void TestQueryMatch::cell_contains_query()
{
    QFETCH(QString, cell);
    QFETCH(QString, query);
    QFETCH(bool, contains);
    // The full qualification is needed: inside the class the plain name finds the test slot of the
    // same name, which hides the using-declaration.
    QCOMPARE(::velmora::text::cell_contains_query(cell, query), contains);
}

QTEST_APPLESS_MAIN(TestQueryMatch)
#include "tst_query_match.moc"
