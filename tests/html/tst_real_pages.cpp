// What the page reader finds in real pages saved from the two dictionaries.
#include "html/page.h"

#include <QDir>
#include <QFile>
#include <QTest>

using velmora::html::ElementQuery;
using velmora::html::no_node;
using velmora::html::NodeId;
using velmora::html::Page;

namespace {

// The macro has to expand to a plain string literal, since QStringLiteral adds a prefix to it.
// load() puts the slash after it.
const QString real_fixtures = QStringLiteral(VELMORA_REAL_FIXTURES);

// Fills in only the first member, the tag names, and leaves the other four criteria empty. An
// element needs to match one of several names: tags({"td", "th"}) finds the cells of a table that
// has no th.
ElementQuery tags(QStringList names) { return ElementQuery{std::move(names), {}, {}, {}, {}}; }

}  // namespace

// The tests share no state: each loads the page it needs, so they can run alone or in another
// order.
class TestRealPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lemma_page_headword();
    void lemma_page_without_the_word();
    void declension_register_page();
    void verb_table_starts_with_the_infinitive();
    // Qt Test finds the rows for a test by this name, the test's own plus "_data", so the two must
    // be renamed together.
    void every_page_reads_into_a_consistent_tree_data();
    void every_page_reads_into_a_consistent_tree();

private:
    Page load(const QString &name);
};

void TestRealPages::initTestCase()
{
    // A skip in initTestCase keeps the tests after it from running, so a machine without the saved
    // pages reports a skip and does not reach the qFatal in load().
    if (!QDir(real_fixtures).exists())
        QSKIP(qPrintable(QStringLiteral("the real saved pages are not at %1").arg(real_fixtures)));
}

Page TestRealPages::load(const QString &name)
{
    QFile file(real_fixtures + u'/' + name);
    // Opened without QIODevice::Text, so CR LF line ends reach the reader unchanged, which the
    // check for a carriage return in the register test relies on. Failure is fatal to the whole
    // program because QVERIFY returns without a value and cannot be used in a function that
    // returns a Page.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return Page::parse(QString::fromUtf8(file.readAll()));
}

void TestRealPages::lemma_page_headword()
{
    const Page page = load(QStringLiteral("slovnyk-search-alfa.html"));
    const NodeId box = page.find_first(page.document(), ElementQuery{{"div"}, {}, {}, {}, "featured-box-primary"});
    QVERIFY(box != no_node);
    // The search starts at the box, not at the document, so a heading elsewhere on the page cannot
    // be taken for the headword.
    const NodeId heading = page.find_first(box, ElementQuery{{"h4"}, {}, {}, {}, "text-uppercase"});
    QVERIFY(heading != no_node);
    QCOMPARE(page.element_text(heading, u""), QStringLiteral("альфа"));
    // The whole attribute is compared, so a second class on this heading would fail here.
    QCOMPARE(page.attribute_or(heading, u"class", {}), QStringLiteral("text-uppercase"));
    // Elements whose class list merely starts with text-uppercase are other headings, not h4.
    const QList<NodeId> h4s = page.find_all(page.document(), ElementQuery{{"h4"}, {}, {}, {}, "text-uppercase"});
    QVERIFY(h4s.contains(heading));
    QCOMPARE(page.tag_name(page.parent(heading)), QStringLiteral("div"));
    QVERIFY(page.has_class(page.parent(heading), u"box-content"));
}

void TestRealPages::lemma_page_without_the_word()
{
    const Page page = load(QStringLiteral("slovnyk-search-not-found.html"));
    QStringList headings;
    for (NodeId h4 : page.find_all(page.document(), ElementQuery{{"h4"}, {}, {}, {}, "text-uppercase"}))
        headings << page.element_text(h4, u"");
    // Only membership is checked, so the order of the headings and any further ones do not matter.
    // On failure the list found is printed.
    QVERIFY2(headings.contains(QStringLiteral("ЗВЕРТАННЯ")), qPrintable(headings.join(u'|')));
    QVERIFY(headings.contains(QStringLiteral("НОВИЙ ПРАВОПИС")));
    QVERIFY(headings.contains(QStringLiteral("СЛОВНИКАРНЯ")));
    // A heading written over several lines is trimmed.
    QVERIFY(headings.contains(QStringLiteral("ТРАНСЛІТЕРАЦІЯ ОНЛАЙН")));
    // The side headings sit inside links.
    for (NodeId h4 : page.find_all(page.document(), ElementQuery{{"h4"}, {}, {}, {}, "text-uppercase"}))
        QCOMPARE(page.tag_name(page.parent(h4)), QStringLiteral("a"));
    const NodeId title = page.find_first(page.document(), tags({"title"}));
    QVERIFY(page.element_text(title, u"").startsWith(QStringLiteral("АБРАКАДАБРАXYZ - не знайдено")));
}

void TestRealPages::declension_register_page()
{
    const Page page = load(QStringLiteral("dictua-register-homonyms-zamok.html"));

    const NodeId form = page.find_first(page.document(), ElementQuery{{"form"}, {{"id", "form1"}}, {}, {}, {}});
    QVERIFY(form != no_node);
    QCOMPARE(page.attribute_or(form, u"method", {}), QStringLiteral("post"));
    QCOMPARE(page.attribute_or(form, u"action", {}), QStringLiteral("./"));
    QStringList hidden;
    for (NodeId input : page.find_all(form, ElementQuery{{"input"}, {{"type", "hidden"}}, {}, {}, {}}))
        hidden << page.attribute_or(input, u"name", {});
    // The comparison is exact: a missing, extra or reordered hidden field fails. These are the
    // state fields that a Web Forms page expects back with a post.
    QCOMPARE(hidden, (QStringList{"__VIEWSTATE", "__VIEWSTATEGENERATOR", "__EVENTVALIDATION"}));

    // The inflection table: td cells only, no tbody, &nbsp; cells empty, CR LF padding trimmed.
    const NodeId table = page.find_first(page.document(),
                                         ElementQuery{{"table"}, {{"border", "1"}, {"align", "center"}}, {}, {}, {}});
    QVERIFY(table != no_node);
    const QList<NodeId> rows = page.find_all(table, tags({"tr"}));
    QCOMPARE(rows.size(), 8);
    // A parser following the HTML standard would put a tbody between table and tr; this reader
    // keeps the row as a direct child of the table.
    QCOMPARE(page.parent(rows.first()), table);
    QVERIFY(page.find_all(table, tags({"tbody", "th"})).isEmpty());
    QStringList header;
    for (NodeId cell : page.find_all(rows[0], tags({"td", "th"})))
        header << page.element_text(cell, u" ");
    QCOMPARE(header, (QStringList{"відмінок", "однина", "множина"}));
    QStringList nominative;
    for (NodeId cell : page.find_all(rows[1], tags({"td", "th"})))
        nominative << page.element_text(cell, u" ");
    // The blank plural cell still gives an entry, so positions keep matching the header: index 2
    // is the plural in both lists. U+0301 is the stress mark and follows the vowel it belongs to.
    QCOMPARE(nominative, (QStringList{"називний", QStringLiteral("За\u0301мок"), ""}));

    // The register grid: 25 entries, each a postback link with its references decoded.
    const NodeId grid = page.find_first(page.document(),
                                        ElementQuery{{"table"}, {{"id", "ContentPlaceHolder1_dgv"}}, {}, {}, {}});
    QVERIFY(grid != no_node);
    QCOMPARE(page.find_all(grid, tags({"tr"})).size(), 26);  // a header row and 25 entries
    // The fourth member is text contained in the href, not its beginning: the values found start
    // with "javascript:".
    const QList<NodeId> links = page.find_all(grid, ElementQuery{{"a"}, {}, "href", "__doPostBack", {}});
    QCOMPARE(links.size(), 25);
    // Link numbers and Select$ arguments both count from 0, while the grid's row 0 is the header,
    // so links[5] carries Select$5 and stands in row 6.
    QCOMPARE(page.attribute_or(links[5], u"href", {}),
             QStringLiteral("javascript:__doPostBack('ctl00$ContentPlaceHolder1$dgv','Select$5')"));
    // These three neighbours differ only in the capital or the place of the stress, so losing
    // either would make homonyms indistinguishable.
    QCOMPARE(page.element_text(links[4], u""), QStringLiteral("За\u0301мок"));
    QCOMPARE(page.element_text(links[5], u""), QStringLiteral("за\u0301мок"));
    QCOMPARE(page.element_text(links[6], u""), QStringLiteral("замо\u0301к"));
    QVERIFY(page.attribute_or(links[24], u"href", {}).endsWith(QStringLiteral("'Select$24')")));

    // The article cell holds a <style> block whose CSS (with a comment opener) is not text.
    const NodeId article = page.find_first(page.document(),
                                           ElementQuery{{"td"}, {{"id", "ContentPlaceHolder1_article"}}, {}, {}, {}});
    QVERIFY(article != no_node);
    const QString article_text = page.element_text(article, u" ");
    QVERIFY(!article_text.contains(QStringLiteral("font-family")));
    // The absence checks around this one would also pass on empty text; this one proves that the
    // article was read.
    QVERIFY(article_text.contains(QStringLiteral("(населений пункт в Україні)")));
    QVERIFY(!article_text.contains(u'\r'));
}

void TestRealPages::verb_table_starts_with_the_infinitive()
{
    const Page page = load(QStringLiteral("dictua-verb-hovoryty.html"));
    const NodeId table = page.find_first(page.document(),
                                         ElementQuery{{"table"}, {{"align", "center"}, {"border", "1"}}, {}, {}, {}});
    QVERIFY(table != no_node);
    const NodeId first_row = page.find_first(table, tags({"tr"}));
    // The second argument goes between pieces of text: the two cells are joined by a space here,
    // and would run together with an empty one.
    QCOMPARE(page.element_text(first_row, u" "), QStringLiteral("Інфінітив говори\u0301ти"));
    const NodeId infinitive = page.find_first(first_row, tags({"td"}));
    QCOMPARE(page.attribute_or(page.find_first(first_row, ElementQuery{{"td"}, {{"colspan", "2"}}, {}, {}, {}}),
                               u"class", {}),
             QStringLiteral("td_inner_center_style"));
    QCOMPARE(page.element_text(infinitive, u""), QStringLiteral("Інфінітив"));
    // The full-browser page carries scripts; none of their code is text.
    QVERIFY(!page.element_text(page.document(), u" ").contains(QStringLiteral("__doPostBack")));
}

void TestRealPages::every_page_reads_into_a_consistent_tree_data()
{
    QTest::addColumn<QString>("file");
    // Sorted by name, so the rows come in the same order on each run.
    const QStringList files = QDir(real_fixtures).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRealPages::every_page_reads_into_a_consistent_tree()
{
    QFETCH(QString, file);
    const Page page = load(file);
    QVERIFY(page.node_count() > 100);
    // subtree_end is one past the last node of a subtree, so the document's must equal the node
    // count.
    QCOMPARE(page.subtree_end(page.document()), page.node_count());
    // Starts at 1 because node 0 is the document, which has no parent to check.
    for (NodeId node = 1; node < page.node_count(); ++node) {
        const NodeId parent = page.parent(node);
        // A parent's number is below its child's, so a walk upwards always ends and cannot loop.
        QVERIFY(parent >= 0 && parent < node);
        // Subtrees nest: if a parent's ends at 10, a child's may end at 10 but not at 11.
        QVERIFY(page.subtree_end(node) <= page.subtree_end(parent));
    }
    // Every page has one html element at the top, holding a body.
    const QList<NodeId> html = page.find_all(page.document(), tags({"html"}));
    QCOMPARE(html.size(), 1);
    QVERIFY(page.find_first(html.first(), tags({"body"})) != no_node);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRealPages)
#include "tst_real_pages.moc"
