// The page reader's tree rules, queries and element text, on small hand-written pages.
#include "html/page.h"
#include "tree_text.h"

#include <QRandomGenerator>
#include <QTest>

using velmora::html::ElementQuery;
using velmora::html::no_node;
using velmora::html::NodeId;
using velmora::html::NodeKind;
using velmora::html::Page;
using velmora::html::testing::tree_text;

// Makes ElementQuery usable as the type of a test data column, which queries_data and queries rely
// on.
Q_DECLARE_METATYPE(velmora::html::ElementQuery)

namespace {

// QCOMPARE wants both sides to be of one type, so a missing attribute is compared with this empty
// optional and not with std::nullopt.
const std::optional<QString> absent;

// The value of each element's id attribute, for naming elements found by a query.
QStringList ids_of(const Page &page, const QList<NodeId> &nodes)
{
    // An element without an id shows as "?" and so still counts in the list; an unexpected match
    // cannot go unseen.
    QStringList ids;
    for (NodeId node : nodes)
        ids << page.attribute_or(node, u"id", QStringLiteral("?"));
    return ids;
}

}  // namespace

// Slots ending in _data fill the table for the slot of the same name, and the others run once.
// Each test parses its own page, so no slot depends on another having run.
class TestPage : public QObject {
    Q_OBJECT

private slots:
    void tree_follows_the_tags_as_written_data();
    void tree_follows_the_tags_as_written();
    void attributes_data();
    void attributes();
    void element_text_data();
    void element_text();
    void queries_data();
    void queries();
    void find_first_takes_the_first_in_document_order();
    void search_stays_strictly_below_the_node();
    void attribute_lookup();
    void node_numbers_outside_the_page();
    void arbitrary_input_gives_a_consistent_tree();
};

// Trees are written in the notation of tree_text. In the raw strings a closing parenthesis
// directly followed by a quote ends the literal, so sibling text after an element needs the
// separating space, as in b("x"))) "y".
void TestPage::tree_follows_the_tags_as_written_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tree");

    // The second td becomes a child of the first, next to the text "a". The end tag of the table
    // then closes both cells and the row.
    QTest::newRow("a new td does not close an open td") << "<table><tr><td>a<td>b</table>"
                                                        << R"(table(tr(td("a" td("b")))))";
    QTest::newRow("a new p does not close an open p") << "<p>a<p>b"
                                                      << R"(p("a" p("b")))";
    QTest::newRow("no html, head, body or tbody is implied") << "<title>t</title><table><tr><td>x</td></tr></table>"
                                                             << R"(title("t") table(tr(td("x"))))";
    QTest::newRow("an end tag closes everything opened inside its element") << "<div><span><b>x</div>y"
                                                                            << R"(div(span(b("x"))) "y")";
    // The first </div> closes only the inner div, so "c" lands in the outer one; the second closes
    // that, and "d" is at the top.
    QTest::newRow("an end tag closes the innermost open element of its name") << "<div>a<div>b</div>c</div>d"
                                                                              << R"(div("a" div("b") "c") "d")";
    QTest::newRow("an end tag that matches no open element is ignored") << "<div>a</span>b</div>c"
                                                                        << R"(div("a" "b") "c")";
    // </p> has already closed the a inside it. The </a> that follows finds no open element, and
    // "y" is put at the top level.
    QTest::newRow("an end tag for an element already closed is ignored") << "<p><a>x</p></a>y"
                                                                         << R"(p(a("x")) "y")";
    QTest::newRow("end tag names are matched case-insensitively") << "<DiV>a</dIv>b"
                                                                  << R"(div("a") "b")";
    QTest::newRow("an end tag with attributes still closes") << "<i>a</i class=x>b"
                                                             << R"(i("a") "b")";
    QTest::newRow("void elements hold nothing") << "<p>a<br>b<img src=x.png>c<input type=hidden>d</p>"
                                                << R"(p("a" br "b" img[src=x.png] "c" input[type=hidden] "d"))";
    // All of these are siblings in the expected tree. If one name were missing from the reader's
    // list of void elements, everything after it would become its child and the row would fail.
    QTest::newRow("every void element is empty")
        << "<area><base><br><col><embed><hr><img><input><link><meta><source><track><wbr><param><keygen>x"
        << R"(area base br col embed hr img input link meta source track wbr param keygen "x")";
    QTest::newRow("an end tag of a void element is ignored") << "<p>a</br>b</p>"
                                                             << R"(p("a" "b"))";
    // The slash counts for any element here, unlike in the HTML standard, where <div/> merely
    // opens a div. Both x and y are therefore siblings and not content.
    QTest::newRow("a self-closing non-void element is closed at once") << "<div/>x<span />y"
                                                                       << R"(div "x" span "y")";
    // The script is closed at its own tag, so <b> is read as a tag. Were raw text started anyway,
    // the rest of the input would be swallowed as script.
    QTest::newRow("a self-closing script starts no raw text") << R"(<script src="a.js"/><b>x</b>)"
                                                              << R"(script[src=a.js] b("x"))";
    // The slash before > belongs to the value /x/, so the element is not self-closing and still
    // takes the text "t".
    QTest::newRow("a slash inside an unquoted value is part of the value") << "<a href=/x/>t</a>"
                                                                           << R"(a[href=/x/]("t"))";
    // Quotes mean nothing inside a script: the tags within the string literal are plain text. The
    // end tag matches in upper case and with a space before its >.
    QTest::newRow("script content is raw text up to its end tag in any case")
        << R"(<script>if (a<b) x = "</div><p>";</SCRIPT >after)"
        << R"(script("if (a<b) x = "</div><p>";") "after")";
    // After the name "script" the end tag must stop; in </scripts> an s follows, so it stays part
    // of the script text.
    QTest::newRow("a longer name does not end a script") << "<script>a</scripts>b</script>c"
                                                         << R"(script("a</scripts>b") "c")";
    QTest::newRow("style content is raw text") << "<style>p > a { x: '<b>' }</style>z"
                                               << R"(style("p > a { x: '<b>' }") "z")";
    // The opened <!-- has no end here. Read as a comment it would run past </style> and take the
    // rest of the cell with it.
    QTest::newRow("a comment opener inside style is style text") << "<td><style> <!--.w { }</style>x</td>"
                                                                 << R"(td(style(" <!--.w { }") "x"))";
    QTest::newRow("an unterminated script runs to the end of input") << "<script>a<b>c"
                                                                     << R"(script("a<b>c"))";
    QTest::newRow("references are not decoded in script") << "<script>a&amp;b</script>"
                                                          << R"(script("a&amp;b"))";
    // In these two elements tags are plain text as in a script, but references are decoded, so
    // &amp; becomes & and &lt; becomes <.
    QTest::newRow("title and textarea hold text with references decoded")
        << "<title>a<b>&amp;</title><textarea><p>&lt;</textarea>"
        << R"(title("a<b>&") textarea("<p><"))";
    // The content is kept in the tree as ordinary children; leaving it out is the business of
    // element_text.
    QTest::newRow("template content is read as tags") << "<template><p>x</p></template>"
                                                      << R"(template(p("x")))";
    QTest::newRow("a comment is a comment node between two pieces of text") << "a<!-- x -->b"
                                                                            << R"("a" # x # "b")";
    QTest::newRow("an unterminated comment runs to the end of input") << "a<!-- x <p>y"
                                                                      << R"("a" # x <p>y#)";
    QTest::newRow("a comment ends at --!> too") << "<!--x--!>y"
                                                << R"(#x# "y")";
    // Of the three dashes before >, the last two end the comment and the first stays in it, giving
    // "a--b-".
    QTest::newRow("dashes inside a comment do not end it") << "<!--a--b--->c"
                                                           << R"(#a--b-# "c")";
    // Four dashes, two and three: in the shorter forms the opening dashes also serve as the
    // closing ones.
    QTest::newRow("empty comments") << "<!---->a<!-->b<!--->c"
                                    << R"(## "a" ## "b" ## "c")";
    // Such markup runs to the next >, and all between "<" and that > is kept except the "!" of the
    // first and third. The question marks and the square brackets remain in the comment's text.
    QTest::newRow("doctype, processing instruction and CDATA are comments")
        << "<!DOCTYPE html><?xml version=1?><![CDATA[x<y]]>z"
        << R"(#DOCTYPE html# #?xml version=1?# #[CDATA[x<y]]# "z")";
    QTest::newRow("a bogus end tag is a comment") << "a</3>b"
                                                  << R"("a" #3# "b")";
    // The text before and after the dropped tag must be merged into one node; two nodes would show
    // as "a" "b".
    QTest::newRow("an empty end tag is dropped and the text stays one piece") << "a</>b"
                                                                              << R"("ab")";
    // A tag needs a letter right after the sign. Here a space, a digit and the end of the input
    // follow, so all three stay in a single piece of text.
    QTest::newRow("a less-than sign that starts no tag is text") << "a < b <3 <"
                                                                 << R"("a < b <3 <")";
    QTest::newRow("a lone </ at the end is text") << "<p>a</"
                                                  << R"(p("a</"))";
    QTest::newRow("a lone <! at the end is an empty comment") << "a<!"
                                                              << R"("a" ##)";
    // The unfinished div leaves no node behind, neither an element nor its raw text, while the
    // text before it is kept.
    QTest::newRow("a tag cut off by the end of input is dropped") << "a<div class=\"x"
                                                                  << R"("a")";
    // The input holds real line breaks, whereas the expected raw string holds a backslash and an
    // n, which is how tree_text shows a line feed in text.
    QTest::newRow("CR LF and a lone CR are read as LF") << "<p>a\r\nb\rc</p>"
                                                        << R"(p("a\nb\nc"))";
    QTest::newRow("a document of text only") << "just text"
                                             << R"("just text")";
    QTest::newRow("an empty document") << ""
                                       << "";
}

// Compares the picture of the tree and then the node ranges underneath it, so each row above also
// serves as a case for the arena.
void TestPage::tree_follows_the_tags_as_written()
{
    QFETCH(QString, html);
    QFETCH(QString, tree);
    const Page page = Page::parse(html);
    QCOMPARE(tree_text(page), tree);

    // The arena is consistent: each node lies inside its parent's range.
    QCOMPARE(page.kind(page.document()), NodeKind::Document);
    QCOMPARE(page.subtree_end(page.document()), page.node_count());
    // Nodes are numbered in document order with the document first, so a parent has a smaller
    // number than its children. A subtree is the range from the node up to, but not including,
    // subtree_end, hence at least one node long.
    for (NodeId node = 1; node < page.node_count(); ++node) {
        const NodeId parent = page.parent(node);
        QVERIFY(parent >= 0 && parent < node);
        QVERIFY(page.subtree_end(node) > node);
        QVERIFY(page.subtree_end(node) <= page.subtree_end(parent));
    }
}

// Attributes appear in the picture in the order the page stores them, so these rows check order as
// well as values.
void TestPage::attributes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tree");

    QTest::newRow("tag and attribute names are lower-cased, values kept") << "<DIV ID=Main CLASS='A b'></DIV>"
                                                                          << "div[id=Main,class=A b]";
    // HREF=2 replaces the value of href but keeps its place before title. The HTML standard keeps
    // the first value instead, so this rule is particular to this reader.
    QTest::newRow("a repeated attribute keeps its last value") << "<a href=1 title=t HREF=2></a>"
                                                               << "a[href=2,title=t]";
    // An attribute without a value and one with nothing after its = both read as empty. A quote of
    // the other kind is part of a quoted value, and the > after v= ends the tag.
    QTest::newRow("unquoted, single-quoted, double-quoted and empty values") << R"(<a x=1 y='2 "3"' z="4 '5'" w v=>)"
                                                                             << R"(a[x=1,y=2 "3",z=4 '5',w=,v=])";
    // A > inside quotes does not end the tag, so "x" is the element's text and not part of a
    // broken value.
    QTest::newRow("a quoted value may hold > and line ends") << "<a title=\"a>b\nc\">x</a>"
                                                             << R"(a[title=a>b\nc]("x"))";
    QTest::newRow("attributes written without a space between them") << R"(<a x="1"y='2'>)"
                                                                     << "a[x=1,y=2]";
    // Any whitespace may stand around the sign, here spaces, a line feed and a tab, without
    // splitting the attribute in two.
    QTest::newRow("spaces around the equals sign") << "<a x = \"1\"  y\n=\t2>"
                                                   << "a[x=1,y=2]";
    // &#50; is the digit 2, so the value becomes ?a=1&b=2.
    QTest::newRow("references are decoded in values") << R"(<a href="?a=1&amp;b=&#50;">)"
                                                      << "a[href=?a=1&b=2]";
    // A slash closes the element only directly before the >; here it acts as a gap and y is still
    // read.
    QTest::newRow("a lone slash between attributes is skipped") << "<a x=1 / y=2>"
                                                                << "a[x=1,y=2]";
}

void TestPage::attributes()
{
    QFETCH(QString, html);
    QFETCH(QString, tree);
    // tree_text escapes line feeds in text but writes attribute values as they are. Turning the
    // escapes into real line feeds on both sides lets one comparison serve for both.
    const QString escaped_line_end = QStringLiteral("\\n");
    const QString line_end = QStringLiteral("\n");
    QCOMPARE(tree_text(Page::parse(html)).replace(escaped_line_end, line_end),
             QString(tree).replace(escaped_line_end, line_end));
}

// Each cell is read with a space and with nothing as separator. The first shows where the pieces
// begin and end, the second that nothing but the separator was put between them.
void TestPage::element_text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("joined_by_space");
    QTest::addColumn<QString>("joined_by_nothing");

    // The pieces are "a", "b" and "c  d" once their ends are trimmed. The two spaces within the
    // last piece are kept, as trimming touches only the ends.
    QTest::newRow("pieces in document order, each trimmed") << "<td>\r\n   a <b> b </b>c  d\r\n</td>"
                                                            << "a b c  d"
                                                            << "abc  d";
    // The comment node stands between two text nodes, so they are separate pieces and receive a
    // separator.
    QTest::newRow("a comment splits the text and is not text") << "<td>a<!--x-->b</td>"
                                                               << "a b"
                                                               << "ab";
    // Everything below a template is skipped, including the text in its nested b, although those
    // nodes are in the tree.
    QTest::newRow("script, style and template content is not text")
        << "<td>a<script>s()</script><style>.s{}</style><template>t<b>u</b></template>b</td>"
        << "a b"
        << "ab";
    QTest::newRow("textarea and title content is text") << "<td><title>t</title><textarea> x </textarea></td>"
                                                        << "t x"
                                                        << "tx";
    // The reference is decoded to U+00A0 before trimming, and that counts as whitespace, so
    // nothing is left of the cell's only piece.
    QTest::newRow("a cell of &nbsp; has no text") << "<td>\r\n   &nbsp;</td>"
                                                  << ""
                                                  << "";
    // The b holds just U+2003. A piece that trims to nothing is left out together with its
    // separator; otherwise the result would end in a space.
    QTest::newRow("every whitespace of the program is trimmed")
        << QStringLiteral("<td>\t\n\v\f\r\u001C\u001D\u001E\u001F \u0085\u00A0\u1680\u2000\u200A\u2028"
                          "\u2029\u202F\u205F\u3000a<b>\u2003</b></td>")
        << "a"
        << "a";
    // U+200B and U+FEFF look blank but are not in the program's set of whitespace, so they survive
    // even at the ends of a piece.
    QTest::newRow("zero-width space and BOM are not whitespace")
        << QStringLiteral("<td>\u200Ba\uFEFF</td>") << QStringLiteral("\u200Ba\uFEFF")
        << QStringLiteral("\u200Ba\uFEFF");
    QTest::newRow("stress marks and apostrophes stay")
        << QStringLiteral("<td> за\u0301мок <i>м\u02BCя</i></td>") << QStringLiteral("за\u0301мок м\u02BCя")
        << QStringLiteral("за\u0301мокм\u02BCя");
    // The second a nests in the first and </a> closes only that inner one, so "z" belongs to the
    // outer a. The order of the pieces is still that of the page.
    QTest::newRow("text after an unclosed element belongs to it") << "<td><a>x<a>y</a>z</td>"
                                                                  << "x y z"
                                                                  << "xyz";
    QTest::newRow("an element without text") << "<td><br><img></td>"
                                             << ""
                                             << "";
}

void TestPage::element_text()
{
    QFETCH(QString, html);
    QFETCH(QString, joined_by_space);
    QFETCH(QString, joined_by_nothing);
    const Page page = Page::parse(html);
    const NodeId cell = page.find_first(page.document(), ElementQuery{{QStringLiteral("td")}, {}, {}, {}, {}});
    // A td that is not found would give no_node, for which element_text returns an empty string;
    // without this check the rows that expect no text would pass for the wrong reason.
    QVERIFY(cell != no_node);
    QCOMPARE(page.element_text(cell, u" "), joined_by_space);
    QCOMPARE(page.element_text(cell, u""), joined_by_nothing);
}

void TestPage::queries_data()
{
    // The queries are filled by position: tag names, exact attribute values, the name of an
    // attribute, the text it must contain, and a class. A part left as {} sets no condition.
    QTest::addColumn<ElementQuery>("query");
    QTest::addColumn<QStringList>("ids");

    const auto tags = [](QStringList names) { return ElementQuery{std::move(names), {}, {}, {}, {}}; };
    QTest::newRow("one tag name, at any depth, in document order")
        << tags({"td"}) << QStringList{"c1", "c2", "c4", "c5"};
    // The page decides the order: h1 comes between c1 and c2 although th is named first in the
    // query.
    QTest::newRow("any of several tag names, in document order")
        << tags({"th", "td"}) << QStringList{"c1", "h1", "c2", "c4", "c5"};
    QTest::newRow("tag names in the query are read in lower case") << tags({"TH"}) << QStringList{"h1"};
    QTest::newRow("a tag the page never uses finds nothing") << tags({"video"}) << QStringList{};
    // Both tables have border=1 but only t2 is also centred, so one matching pair is not enough.
    QTest::newRow("exact attribute values, all of them")
        << ElementQuery{{"table"}, {{"border", "1"}, {"align", "center"}}, {}, {}, {}} << QStringList{"t2"};
    QTest::newRow("an attribute value compares exactly, case and all")
        << ElementQuery{{"table"}, {{"align", "Center"}}, {}, {}, {}} << QStringList{};
    QTest::newRow("an attribute the element lacks does not match")
        << ElementQuery{{}, {{"width", "1"}}, {}, {}, {}} << QStringList{};
    QTest::newRow("an empty exact value matches only an empty value")
        << ElementQuery{{}, {{"title", ""}}, {}, {}, {}} << QStringList{"c4"};
    // The href of l2 has "select$1" with a small s, so it is passed over.
    QTest::newRow("attribute contains a text, case-sensitive")
        << ElementQuery{{"a"}, {}, "href", "Select$", {}} << QStringList{"l1", "l3"};
    // The element must have the named attribute before its value is looked at; l2 is the only one
    // with onclick.
    QTest::newRow("attribute contains needs the attribute")
        << ElementQuery{{}, {}, "onclick", "", {}} << QStringList{"l2"};
    // In l3 the class attribute is "xx x": the match comes from its second class, not from the x
    // within "xx".
    QTest::newRow("class list membership is by whole class")
        << ElementQuery{{}, {}, {}, {}, "x"} << QStringList{"c2", "l3"};
    QTest::newRow("class list membership is case-sensitive") << ElementQuery{{}, {}, {}, {}, "X"} << QStringList{"c5"};
    // The two classes of c5 are separated by a no-break space, which splits the list just as the
    // plain space in c2 does.
    QTest::newRow("class list splits at every whitespace")
        << ElementQuery{{}, {}, {}, {}, "y"} << QStringList{"c2", "c5"};
    // l1 also has "Select" in its href, but it lacks both the target and the class.
    QTest::newRow("tag, attribute and class together")
        << ElementQuery{{"a"}, {{"target", "_self"}}, "href", "Select", "x"} << QStringList{"l3"};
}

void TestPage::queries()
{
    QFETCH(ElementQuery, query);
    QFETCH(QStringList, ids);
    const Page page = Page::parse(
        QStringLiteral("<table id=t1 border=1><tr id=r1><td id=c1>a</td><th id=h1>b</th></tr></table>"
                       "<table id=t2 border=1 align=center><tr id=r2>"
                       "<td id=c2 class=\"x y\"><a id=l1 href=\"javascript:p('Select$0')\">one</a></td>"
                       "<td id=c4 title=\"\"><a id=l2 href=\"javascript:p('select$1')\" onclick=go()>two</a>"
                       "<a id=l3 class='xx x' target=_self href=\"javascript:p('Select$2')\">three</a></td>"
                       "<td id=c5 class=\"X\u00A0y\">c</td></tr></table>"));
    // Runs the query both ways on one page: find_first must agree with the head of find_all's
    // list. For an empty list, mid(0, 1) is empty too, which matches no_node.
    QCOMPARE(ids_of(page, page.find_all(page.document(), query)), ids);
    const NodeId first = page.find_first(page.document(), query);
    QCOMPARE(first == no_node ? QStringList{} : ids_of(page, {first}), ids.mid(0, 1));
}

void TestPage::find_first_takes_the_first_in_document_order()
{
    // The nested h4 comes before the later sibling: depth first, as written.
    const Page page = Page::parse(
        QStringLiteral("<div id=a><section><h4 id=deep>x</h4></section></div><h4 id=later>y</h4>"));
    const NodeId found = page.find_first(page.document(), ElementQuery{{"h4"}, {}, {}, {}, {}});
    QCOMPARE(page.attribute(found, u"id"), std::optional<QString>(QStringLiteral("deep")));
}

// The node that a search starts from is never in its own result, and neither is a sibling after
// it: searching from outer finds neither outer nor after.
void TestPage::search_stays_strictly_below_the_node()
{
    const Page page = Page::parse(
        QStringLiteral("<div id=outer><div id=inner><div id=innermost></div></div></div><div id=after></div>"));
    const ElementQuery divs{{"div"}, {}, {}, {}, {}};
    const NodeId outer = page.find_first(page.document(), divs);
    QCOMPARE(ids_of(page, page.find_all(outer, divs)), (QStringList{"inner", "innermost"}));
    // The inner call finds inner, the first div below outer, and the outer call then finds
    // innermost below that. Since innermost has no children, the searches from it come back empty.
    const NodeId innermost = page.find_first(page.find_first(outer, divs), divs);
    QCOMPARE(page.find_first(innermost, divs), no_node);
    QCOMPARE(page.find_all(innermost, divs), QList<NodeId>{});
}

void TestPage::attribute_lookup()
{
    const Page page = Page::parse(QStringLiteral("<input type=hidden value='' name=__VIEWSTATE>"));
    const NodeId input = page.find_first(page.document(), ElementQuery{{"input"}, {}, {}, {}, {}});
    QCOMPARE(page.attribute(input, u"name"), std::optional<QString>(QStringLiteral("__VIEWSTATE")));
    // Attribute names are looked up without regard to case, while the value comes back exactly as
    // written.
    QCOMPARE(page.attribute(input, u"NAME"), std::optional<QString>(QStringLiteral("__VIEWSTATE")));
    // Present but empty is not absent.
    QCOMPARE(page.attribute(input, u"value"), std::optional<QString>(QString()));
    QCOMPARE(page.attribute_or(input, u"value", QStringLiteral("fallback")), QString());
    QCOMPARE(page.attribute(input, u"id"), absent);
    QCOMPARE(page.attribute_or(input, u"id", QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(page.attribute(input, u"nonesuch"), absent);
    // "hidden" is the value of type; has_class looks at the class attribute alone, which this
    // element does not have.
    QVERIFY(!page.has_class(input, u"hidden"));
}

// Lookups on a number that names no node answer with an empty result, so the outcome of a failed
// search can be passed on without a test. Only kind throws.
void TestPage::node_numbers_outside_the_page()
{
    const Page page = Page::parse(QStringLiteral("<p class=a>x</p>"));
    // A query without conditions matches every element, so an empty result below is due to the
    // node number alone.
    const ElementQuery any{};
    // The three values are the result of a failed search, the first number past the last node, and
    // one far beyond it.
    for (NodeId bad : {no_node, NodeId(page.node_count()), NodeId(1000)}) {
        QCOMPARE(page.find_first(bad, any), no_node);
        QVERIFY(page.find_all(bad, any).isEmpty());
        QCOMPARE(page.element_text(bad, u" "), QString());
        QCOMPARE(page.tag_name(bad), QString());
        QCOMPARE(page.attribute(bad, u"class"), absent);
        QVERIFY(!page.has_class(bad, u"a"));
        QCOMPARE(page.parent(bad), no_node);
        // A NodeKind has no value for "no such node", so kind reports a bad number with an
        // exception.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, page.kind(bad));
    }
    // An empty page is the document alone.
    const Page empty;
    // The document itself counts as a node, which makes 1 the smallest count. A query for any
    // element does not return it.
    QCOMPARE(empty.node_count(), 1);
    QCOMPARE(empty.find_first(empty.document(), any), no_node);
}

void TestPage::arbitrary_input_gives_a_consistent_tree()
{
    // Random mixtures of markup characters and fragments (the same ones on every run): each reads into
    // an arena whose ranges nest, and every query and text walk stays inside it.
    const QStringList pieces = {
        "<",          ">",           "/",          "!",     "-",        "?",        "&",
        "#",          "x",           ";",          "=",     "\"",       "'",        " ",
        "\r",         "\n",          "a",          "B",     "<script>", "</script", "<style>",
        "<template>", "</template>", "<textarea>", "<!--",  "-->",      "<br/>",    "&amp",
        "&#x80",      "<![CDATA[",   "<td>",       "</td>", "\u00A0",   "\u0301",   QString(QChar(0))};
    // The fixed seed makes a failure repeatable, and the checks on parents and ranges print the
    // page at fault. Changing the seed or the list of pieces changes all the generated pages.
    QRandomGenerator random(20240521);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        // Gives 0 to 59 pieces, so empty pages occur as well.
        const int length = int(random.bounded(60));
        // Pieces are joined without a gap, so neighbours can form markup that is not in the list:
        // "<" and "a" make the start of a tag, "&amp" and ";" a full reference.
        for (int i = 0; i < length; ++i)
            html += pieces[int(random.bounded(qsizetype(pieces.size())))];
        const Page page = Page::parse(html);
        QCOMPARE(page.subtree_end(page.document()), page.node_count());
        for (NodeId node = 1; node < page.node_count(); ++node) {
            const NodeId parent = page.parent(node);
            QVERIFY2(parent >= 0 && parent < node && page.subtree_end(node) <= page.subtree_end(parent),
                     qPrintable(html));
            // Only an element or the document may hold children; a text or comment node as parent
            // means that the stack of open elements went wrong.
            QVERIFY2(page.kind(parent) == NodeKind::Element || parent == page.document(), qPrintable(html));
        }
        // The empty query must return elements only, never the text, comments or document that
        // share the same numbering.
        const QList<NodeId> all = page.find_all(page.document(), ElementQuery{});
        for (NodeId element : all)
            QCOMPARE(page.kind(element), NodeKind::Element);
        // The document's text is every text piece, so it is never longer than the input.
        QVERIFY2(page.element_text(page.document(), u"").size() <= html.size(), qPrintable(html));
    }
}

QTEST_GUILESS_MAIN(TestPage)
#include "tst_page.moc"
