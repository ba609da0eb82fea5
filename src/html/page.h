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
    // Never fails: any input gives a tree.
    static Page parse(QStringView html);

    NodeId document() const { return 0; }
    qsizetype node_count() const;

    NodeKind kind(NodeId node) const;
    QString tag_name(NodeId node) const;  // lower case; empty for non-elements
    NodeId parent(NodeId node) const;     // no_node for the document
    NodeId subtree_end(NodeId node) const;  // one past the node's last descendant

    // Character data of a text or comment node.
    QString data(NodeId node) const;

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

private:
    struct Attribute {
        QString name;
        QString value;
    };
    struct Node {
        NodeKind kind;
        bool in_raw_text;  // text inside script, style or template: never element text
        NodeId parent;
        NodeId subtree_end;
        QString name_or_data;
        std::vector<Attribute> attributes;
    };
    std::vector<Node> nodes_;
    friend class TreeBuilder;
};

using PagePtr = std::shared_ptr<const Page>;

}  // namespace velmora::html
