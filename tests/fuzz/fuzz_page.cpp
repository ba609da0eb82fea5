// The page reader with its queries: any input gives a well-formed tree, and the queries keep
// their promises on it.
#include "fuzz_check.h"
#include "html/page.h"

#include <QSet>

#include <algorithm>

using namespace velmora::html;
using velmora::fuzz::check;

namespace {

// The queries cover a tag with a class, several attributes at once, text within an attribute,
// alternative tags, a class without a tag, and no condition at all.
QList<ElementQuery> queries()
{
    ElementQuery h4;
    h4.tags = {QStringLiteral("h4")};
    h4.has_class = QStringLiteral("text-uppercase");
    ElementQuery table;
    table.tags = {QStringLiteral("table")};
    table.attrs_equal = {{QStringLiteral("border"), QStringLiteral("1")},
                         {QStringLiteral("align"), QStringLiteral("center")}};
    ElementQuery link;
    link.tags = {QStringLiteral("a")};
    link.attr_contains_name = QStringLiteral("href");
    link.attr_contains_text = QStringLiteral("javascript:__doPostBack");
    ElementQuery cells;
    cells.tags = {QStringLiteral("td"), QStringLiteral("th")};
    ElementQuery hidden;
    hidden.tags = {QStringLiteral("input")};
    hidden.attrs_equal = {{QStringLiteral("type"), QStringLiteral("hidden")}};
    ElementQuery any_class;
    any_class.has_class = QStringLiteral("x");
    return {h4, table, link, cells, hidden, any_class, ElementQuery{}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const Page page = Page::parse(velmora::fuzz::text_of(data, size));
    // Node ids are the numbers from 0 to count - 1, so count itself is the first number that names
    // no node.
    const NodeId count = static_cast<NodeId>(page.node_count());
    check(count >= 1 && page.kind(page.document()) == NodeKind::Document, "the document node comes first");
    check(page.subtree_end(page.document()) == count, "the document holds every node");

    QList<NodeId> elements;
    // Starts at 1 because node 0 is the document, which has no parent to check.
    for (NodeId id = 1; id < count; ++id) {
        const NodeId up = page.parent(id);
        check(up >= 0 && up < id, "a parent comes before its children");
        // subtree_end is one past the last descendant. With element 1 holding text 2, followed by
        // element 3, the ends are 3 for node 1 and 4 for both node 3 and the document.
        check(page.subtree_end(id) > id && page.subtree_end(id) <= page.subtree_end(up), "subtrees nest");
        check(page.kind(up) == NodeKind::Element || page.kind(up) == NodeKind::Document, "only elements have children");
        if (page.kind(id) != NodeKind::Element) {
            check(page.subtree_end(id) == id + 1, "text and comments have no children");
            continue;
        }
        elements.append(id);
        const QString name = page.tag_name(id);
        // Only A to Z are ruled out; capitals of other scripts may stay in a tag name.
        check(!name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }),
              "tag names have no ASCII capitals");
        QSet<QString> names;
        for (const auto &[attribute, value] : page.attributes(id)) {
            check(!names.contains(attribute), "an attribute appears once");
            names.insert(attribute);
            // Comparing by name works because names are distinct: with a repeated one, a lookup
            // could match only one of the listed values.
            check(page.attribute(id, attribute) == value, "attribute lookup gives the listed value");
        }
    }
    // Both sides of the valid range are tried: count is just past the end and -5 lies before the
    // start. Returning -5 as its own end makes that subtree an empty range.
    check(page.parent(count) == no_node && page.subtree_end(-5) == -5 && page.element_text(count, u" ").isEmpty(),
          "a number outside the page is no node");

    for (const ElementQuery &query : queries()) {
        const QList<NodeId> all = page.find_all(page.document(), query);
        // An empty result must show as no_node from find_first, so both functions have to agree on
        // misses as well as on matches.
        check(page.find_first(page.document(), query) == (all.isEmpty() ? no_node : all.first()),
              "find_first is the first of find_all");
        // Ids grow in document order, so sorted ids are enough to prove the order.
        check(std::is_sorted(all.begin(), all.end()), "find_all is in document order");
        if (!all.isEmpty()) {
            // The search is repeated from a node that itself matches, which shows that the
            // starting node is left out of its own results.
            const NodeId below = all.first();
            for (const NodeId found : page.find_all(below, query))
                check(found > below && found < page.subtree_end(below), "find_all stays below its node");
        }
    }

    // The texts read in one pass equal element_text for elements that do not nest.
    QList<NodeId> leaves;
    for (const NodeId id : elements) {
        // Ids ascend, so comparing with the last chosen element is enough to keep the set
        // disjoint. If element 1 ends at 5, elements 2 to 4 lie inside it and are skipped, and 5
        // is taken. The chosen elements are therefore the outermost ones and may well have
        // children.
        if (leaves.isEmpty() || id >= page.subtree_end(leaves.last()))
            leaves.append(id);
    }
    const QStringList texts = page.element_texts(leaves, u" ");
    for (qsizetype i = 0; i < leaves.size(); ++i)
        check(texts[i] == page.element_text(leaves[i], u" "), "element_texts of disjoint elements is element_text");
    // Here the elements may nest, so the texts need not equal element_text and are not compared;
    // the call only has to finish.
    page.element_texts(elements, u"");
    return 0;
}
