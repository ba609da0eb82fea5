// Hostile pages: a million elements deep, unmatched end tags on a deep stack. Parsing, searching,
// element text and freeing must neither overflow the stack nor take quadratic time (the test
// time-out catches that).
#include "html/page.h"

#include <QTest>

using velmora::html::ElementQuery;
using velmora::html::no_node;
using velmora::html::NodeId;
using velmora::html::Page;

namespace {

constexpr int depth = 1'000'000;

QString repeated(QStringView piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

class TestDeepPages : public QObject {
    Q_OBJECT

private slots:
    void a_million_unclosed_divs();
    void alternating_unclosed_b_and_i();
    void unmatched_end_tags_on_a_deep_stack();
};

void TestDeepPages::a_million_unclosed_divs()
{
    const QString html = repeated(u"<div>", depth) + QStringLiteral("<p id=bottom>deepest</p>tail");
    {
        const Page page = Page::parse(html);
        QCOMPARE(page.node_count(), qsizetype(depth) + 4);  // document, divs, p, two texts

        const NodeId bottom = page.find_first(page.document(), ElementQuery{{"p"}, {}, {}, {}, {}});
        QVERIFY(bottom != no_node);
        QCOMPARE(page.parent(bottom), NodeId(depth));  // the innermost div
        QCOMPARE(page.find_all(page.document(), ElementQuery{{"div"}, {}, {}, {}, {}}).size(), qsizetype(depth));
        QCOMPARE(page.element_text(page.document(), u" "), QStringLiteral("deepest tail"));
        QCOMPARE(page.element_text(1, u""), QStringLiteral("deepesttail"));  // the outermost div
        QCOMPARE(page.subtree_end(1), page.node_count());
    }  // and freed here
}

void TestDeepPages::alternating_unclosed_b_and_i()
{
    // </b> closes the innermost b, and the i opened inside it; the text lands in the i before.
    const QString html = repeated(u"<b><i>", depth / 2) + QStringLiteral("x</b>after");
    const Page page = Page::parse(html);
    const NodeId innermost_b = depth - 1;
    QCOMPARE(page.tag_name(innermost_b), QStringLiteral("b"));
    QCOMPARE(page.tag_name(innermost_b - 1), QStringLiteral("i"));
    const NodeId after = page.node_count() - 1;
    QCOMPARE(page.data(after), QStringLiteral("after"));
    QCOMPARE(page.parent(after), innermost_b - 1);
    QCOMPARE(page.subtree_end(innermost_b), after);
    QCOMPARE(page.element_text(innermost_b, u""), QStringLiteral("x"));
    QCOMPARE(page.find_all(page.document(), ElementQuery{{"i", "b"}, {}, {}, {}, {}}).size(), qsizetype(depth));
}

void TestDeepPages::unmatched_end_tags_on_a_deep_stack()
{
    // A million end tags that match nothing, each on a stack a million deep, then one that
    // closes the outermost element and everything inside it.
    const QString html = QStringLiteral("<section>") + repeated(u"<div>", depth - 1) + repeated(u"</span>", depth)
        + QStringLiteral("</section>out");
    const Page page = Page::parse(html);
    const NodeId out = page.node_count() - 1;
    QCOMPARE(page.data(out), QStringLiteral("out"));
    QCOMPARE(page.parent(out), page.document());
    QCOMPARE(page.element_text(page.document(), u""), QStringLiteral("out"));
}

QTEST_GUILESS_MAIN(TestDeepPages)
#include "tst_deep_pages.moc"
