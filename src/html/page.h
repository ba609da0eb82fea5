#pragma once
// A parsed HTML document, read leniently and kept exactly as its tags are written.
//
// Tree rules: a start tag opens a child of the innermost open element; nothing is inserted
// or closed implicitly (no implied tbody, a <td> never closes an open <td>); an end tag closes
// the innermost open element of its name together with everything opened inside it; an end tag
// that matches no open element is ignored; void elements (br, img, input, meta, ...) hold nothing.
// Tag and attribute names are lower case, character references are decoded, and a repeated
// attribute keeps its last value. The content of script and style is raw text; comments and the
// content of script, style and template are never element text.
//
// Nodes live in one arena and are numbered in document order, so the descendants of a node are
// the contiguous range (node, subtree_end(node)). Every walk is iterative.
//
// The content of script and style is raw text up to its end tag; textarea and title hold text
// with references decoded. Comments, <!DOCTYPE ...>, <?...> and <![CDATA[...]]> become comment
// nodes. A non-void element written self-closing (<div/>, <script/>) is closed at once and
// holds nothing, as XHTML means it. Line ends are read as HTML reads them: CR LF and a lone CR
// become LF. Text between two tokens (tags, comments) is one piece of character data.
// A node number outside the page is no node: queries find nothing below it and accessors give
// empty values (kind() throws std::out_of_range, as there is no empty kind).

#include "html/arena_allocator.h"
#include "html/name_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::html {

using NodeId = std::int32_t;
inline constexpr NodeId no_node = -1;

enum class NodeKind : std::uint8_t { Document, Element, Text, Comment };

// What an element search accepts. Empty members do not restrict the search.
struct ElementQuery {
    QStringList tags;                                // lower-case tag names; any of them matches
    QList<std::pair<QString, QString>> attrs_equal;  // every attribute must have exactly this value
    QString attr_contains_name;                      // this attribute must exist and its value...
    QString attr_contains_text;                      // ...contain this text (case-sensitive)
    QString has_class;                               // the class list must contain this class
};

class Page {
public:
    // An empty document: the document node alone.
    Page();
    // Never fails: any input gives a tree. (Input beyond 2^31 - 16 UTF-16 code units is not read.)
    static Page parse(QStringView html);

    NodeId document() const { return 0; }
    qsizetype node_count() const;

    NodeKind kind(NodeId node) const;
    QString tag_name(NodeId node) const;    // lower case; empty for non-elements
    NodeId parent(NodeId node) const;       // no_node for the document
    NodeId subtree_end(NodeId node) const;  // one past the node's last descendant

    // Character data of a text or comment node.
    QString data(NodeId node) const;

    // Every attribute of the element as (name, value), in the order first written.
    QList<std::pair<QString, QString>> attributes(NodeId element) const;
    std::optional<QString> attribute(NodeId element, QStringView name) const;
    QString attribute_or(NodeId element, QStringView name, const QString &fallback) const;
    // The class attribute split at whitespace; exact, case-sensitive membership.
    bool has_class(NodeId element, QStringView cls) const;

    // Elements strictly below `below`, in document order.
    NodeId find_first(NodeId below, const ElementQuery &query) const;
    QList<NodeId> find_all(NodeId below, const ElementQuery &query) const;

    // Every piece of character data below the element, in document order, each trimmed of
    // whitespace, empty pieces dropped, joined with `joiner`. Comments and the content of
    // script, style and template elements are not text.
    QString element_text(NodeId element, QStringView joiner) const;

    // The element text of each of `elements` (distinct nodes, in any order), read in one pass
    // over the page, so that the whole list costs time linear in the page. Where an element of
    // the list lies inside another, the character data below the inner one is its text only:
    // each piece of character data counts for the innermost listed element above it. For
    // elements that do not nest this is exactly element_text of each.
    QStringList element_texts(const QList<NodeId> &elements, QStringView joiner) const;

private:
    struct Node {
        NodeKind kind;
        bool not_text;  // inside script, style or template: never element text
        bool decoded;   // text, comments: the data is in decoded_ rather than source_
        NameId name;    // elements: the tag name; no_name otherwise
        NodeId parent;
        NodeId subtree_end;
        std::uint32_t first;  // elements: first attribute in attributes_; text, comments: offset
        std::uint32_t count;  // elements: number of attributes; text, comments: length
    };
    struct Attribute {
        NameId name;
        std::uint32_t offset;
        std::uint32_t length;
        bool decoded;  // the value is in decoded_ rather than source_
    };
    struct ResolvedQuery;

    const Node *node_at(NodeId node) const;
    const Attribute *find_attribute(const Node &element, NameId name) const;
    QStringView chars(std::uint32_t offset, std::uint32_t length, bool decoded) const;
    QStringView value_of(const Attribute &attribute) const;
    NameId find_name(QStringView name) const;
    ResolvedQuery resolve(const ElementQuery &query) const;
    bool matches(const Node &node, const ResolvedQuery &query) const;

    QString source_;   // the page's characters (line ends normalised); most text is read in place
    QString decoded_;  // text and attribute values that held character references, decoded
    NameTable names_;
    std::vector<Node, ArenaAllocator<Node>> nodes_;
    std::vector<Attribute> attributes_;
    friend class TreeBuilder;
};

using PagePtr = std::shared_ptr<const Page>;

}  // namespace velmora::html
