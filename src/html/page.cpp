/*
 * Stores a parsed HTML page in flat vectors and answers lookups and searches on it. parse
 * normalises the line ends and lets TreeBuilder fill the page. Node ids are indexes, and a node's
 * descendants are the ids after it up to subtree_end, so searching and gathering text are forward
 * scans without recursion. Text and attribute values are ranges in source_ or decoded_, which
 * chars turns into views. Searches first resolve the query's names to numbers and then compare
 * numbers at each node.
 */
#include "html/page.h"

#include "html/tree_builder.h"
#include "text/unicode_text.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora::html {

namespace {

// Longest input the 32-bit character offsets can hold, with room to spare.
constexpr qsizetype max_input = 0x7FFFFFF0;

// HTML reads CR LF and a lone CR as LF.
QString with_normalised_line_ends(QStringView html)
{
    const qsizetype first_cr = html.indexOf(u'\r');
    if (first_cr < 0)
        return html.toString();
    // The result is never longer than the input, so one allocation is enough, and the end is cut
    // off once the real length is known.
    QString out(html.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const char16_t *p = html.utf16();
    const char16_t *end = p + html.size();
    o = std::copy(p, p + first_cr, o);
    p += first_cr;
    while (p < end) {
        if (*p == u'\r') {
            *o++ = u'\n';
            // "a\r\nb\rc" becomes "a\nb\nc", five characters instead of six.
            ++p;
            if (p < end && *p == u'\n')
                ++p;
        } else {
            *o++ = *p++;
        }
    }
    out.truncate(o - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

bool has_ascii_upper(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

QString ascii_lower(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

// Compares whole words between spaces, so "btn-big" does not contain "btn", and a `cls` with a
// space in it matches nothing.
bool class_list_contains(QStringView class_value, QStringView cls)
{
    const qsizetype size = class_value.size();
    qsizetype pos = 0;
    while (pos < size) {
        while (pos < size && text::is_space(class_value[pos].unicode()))
            ++pos;
        const qsizetype start = pos;
        while (pos < size && !text::is_space(class_value[pos].unicode()))
            ++pos;
        // After trailing spaces the word here is empty and would equal an empty `cls`. has_class
        // and matches both rule that out before calling.
        if (pos - start == cls.size() && class_value.sliced(start, pos - start) == cls)
            return true;
    }
    return false;
}

}  // namespace

// An ElementQuery with its names replaced by this page's numbers. The texts are views, not copies,
// so the query's strings must outlive it.
struct Page::ResolvedQuery {
    bool impossible = false;  // asks for a name the page never uses: nothing can match
    std::vector<NameId> tags;
    std::vector<std::pair<NameId, QStringView>> attrs_equal;
    NameId contains_name = no_name;
    QStringView contains_text;
    QStringView has_class;
};

// The document is node 0 from the start, so even a page with nothing parsed has one node.
Page::Page() { nodes_.push_back({NodeKind::Document, false, false, no_name, no_node, 1, 0, 0}); }

Page Page::parse(QStringView html)
{
    // Longer input is cut off, not refused; what lies beyond the limit is missing from the page.
    if (html.size() > max_input)
        html.truncate(max_input);
    Page page;
    page.source_ = with_normalised_line_ends(html);
    // The builder must read the stored copy and not `html`: offsets are looked up in source_,
    // where each CR LF has already shrunk to one character.
    TreeBuilder(page).build(page.source_);
    return page;
}

qsizetype Page::node_count() const { return static_cast<qsizetype>(nodes_.size()); }

// The bounds check behind the public lookups by id: null for a negative id or one past the last
// node.
const Page::Node *Page::node_at(NodeId node) const
{
    if (node < 0 || static_cast<std::size_t>(node) >= nodes_.size())
        return nullptr;
    return &nodes_[static_cast<std::size_t>(node)];
}

// The view borrows the page's own string, so it is valid only while the page and that string stay
// unchanged. Offsets in source_ and in decoded_ are unrelated, so the flag must come from the same
// node or attribute as the range.
QStringView Page::chars(std::uint32_t offset, std::uint32_t length, bool decoded) const
{
    return QStringView(decoded ? decoded_ : source_).sliced(offset, length);
}

QStringView Page::value_of(const Attribute &attribute) const
{
    return chars(attribute.offset, attribute.length, attribute.decoded);
}

NameId Page::find_name(QStringView name) const
{
    // The table holds lower-case names. The copy is made only when there is a capital to change,
    // and a name the page never used gives no_name.
    return has_ascii_upper(name) ? names_.find(ascii_lower(name)) : names_.find(name);
}

NodeKind Page::kind(NodeId node) const
{
    const Node *n = node_at(node);
    // An unknown id throws here, whereas the other lookups by id give an empty or neutral answer.
    if (n == nullptr)
        throw std::out_of_range("node " + std::to_string(node) + " is not in the page");
    return n->kind;
}

QString Page::tag_name(NodeId node) const
{
    const Node *n = node_at(node);
    return n != nullptr && n->kind == NodeKind::Element ? names_.name(n->name) : QString();
}

NodeId Page::parent(NodeId node) const
{
    const Node *n = node_at(node);
    return n != nullptr ? n->parent : no_node;
}

NodeId Page::subtree_end(NodeId node) const
{
    const Node *n = node_at(node);
    // An unknown id comes back as its own end, so a loop from node + 1 up to it does not run.
    return n != nullptr ? n->subtree_end : node;
}

QString Page::data(NodeId node) const
{
    const Node *n = node_at(node);
    if (n == nullptr || (n->kind != NodeKind::Text && n->kind != NodeKind::Comment))
        return QString();
    return chars(n->first, n->count, n->decoded).toString();
}

const Page::Attribute *Page::find_attribute(const Node &element, NameId name) const
{
    // `first` and `count` index attributes_ only in an element; in text and comment nodes they are
    // a character offset and length. The kind must therefore be checked before they are used.
    if (element.kind != NodeKind::Element || name == no_name)
        return nullptr;
    const Attribute *begin = attributes_.data() + element.first;
    const Attribute *end = begin + element.count;
    // If a name occurs twice in the element's range, the first one is returned.
    const Attribute *found = std::find_if(begin, end, [name](const Attribute &a) { return a.name == name; });
    return found == end ? nullptr : found;
}

QList<std::pair<QString, QString>> Page::attributes(NodeId element) const
{
    QList<std::pair<QString, QString>> result;
    const Node *n = node_at(element);
    if (n == nullptr || n->kind != NodeKind::Element)
        return result;
    for (std::uint32_t i = 0; i < n->count; ++i) {
        const Attribute &a = attributes_[n->first + i];
        result.append({names_.name(a.name), value_of(a).toString()});
    }
    return result;
}

std::optional<QString> Page::attribute(NodeId element, QStringView name) const
{
    const Node *n = node_at(element);
    if (n == nullptr)
        return std::nullopt;
    // An absent attribute gives nullopt, while one that is present with an empty value gives an
    // empty string.
    const Attribute *a = find_attribute(*n, find_name(name));
    if (a == nullptr)
        return std::nullopt;
    return value_of(*a).toString();
}

QString Page::attribute_or(NodeId element, QStringView name, const QString &fallback) const
{
    return attribute(element, name).value_or(fallback);
}

bool Page::has_class(NodeId element, QStringView cls) const
{
    const Node *n = node_at(element);
    if (n == nullptr || cls.isEmpty())
        return false;
    // "class" has a fixed number in every page, so no name lookup is needed.
    const Attribute *a = find_attribute(*n, known::class_);
    return a != nullptr && class_list_contains(value_of(*a), cls);
}

Page::ResolvedQuery Page::resolve(const ElementQuery &query) const
{
    ResolvedQuery resolved;
    for (const QString &tag : query.tags) {
        const NameId id = find_name(tag);
        // Tags are alternatives, so one the page never uses can be dropped: {"b", "xyz"} on a page
        // without "xyz" searches for "b" alone.
        if (id != no_name)
            resolved.tags.push_back(id);
    }
    // With every tag dropped the list is empty, which matches would read as "any tag"; the flag
    // prevents that.
    if (!query.tags.isEmpty() && resolved.tags.empty())
        resolved.impossible = true;
    for (const auto &[name, value] : query.attrs_equal) {
        const NameId id = find_name(name);
        // All listed attributes are required, so a single unknown name rules out every element.
        if (id == no_name)
            resolved.impossible = true;
        resolved.attrs_equal.emplace_back(id, QStringView(value));
    }
    // Without a name the text to look for is ignored, and contains_name stays no_name, which turns
    // the test off in matches.
    if (!query.attr_contains_name.isEmpty()) {
        resolved.contains_name = find_name(query.attr_contains_name);
        resolved.contains_text = query.attr_contains_text;
        if (resolved.contains_name == no_name)
            resolved.impossible = true;
    }
    resolved.has_class = query.has_class;
    return resolved;
}

// A node passes if it has one of the tags and meets all the other conditions. Empty conditions are
// skipped, so an empty query matches every element. Callers must have checked `impossible` first,
// since it is not looked at here.
bool Page::matches(const Node &node, const ResolvedQuery &query) const
{
    if (node.kind != NodeKind::Element)
        return false;
    if (!query.tags.empty() && std::find(query.tags.begin(), query.tags.end(), node.name) == query.tags.end())
        return false;
    for (const auto &[name, value] : query.attrs_equal) {
        const Attribute *a = find_attribute(node, name);
        if (a == nullptr || value_of(*a) != value)
            return false;
    }
    if (query.contains_name != no_name) {
        const Attribute *a = find_attribute(node, query.contains_name);
        if (a == nullptr || !value_of(*a).contains(query.contains_text))
            return false;
    }
    if (!query.has_class.isEmpty()) {
        const Attribute *a = find_attribute(node, known::class_);
        if (a == nullptr || !class_list_contains(value_of(*a), query.has_class))
            return false;
    }
    return true;
}

NodeId Page::find_first(NodeId below, const ElementQuery &query) const
{
    const Node *n = node_at(below);
    if (n == nullptr)
        return no_node;
    const ResolvedQuery resolved = resolve(query);
    if (resolved.impossible)
        return no_node;
    // Starting at below + 1 leaves `below` itself out of the search. Ids are tried in ascending
    // order, so the lowest matching one is returned.
    for (NodeId id = below + 1; id < n->subtree_end; ++id) {
        if (matches(nodes_[static_cast<std::size_t>(id)], resolved))
            return id;
    }
    return no_node;
}

QList<NodeId> Page::find_all(NodeId below, const ElementQuery &query) const
{
    QList<NodeId> found;
    const Node *n = node_at(below);
    if (n == nullptr)
        return found;
    const ResolvedQuery resolved = resolve(query);
    if (resolved.impossible)
        return found;
    // The same range as in find_first, run to its end, so the ids come out in ascending order.
    for (NodeId id = below + 1; id < n->subtree_end; ++id) {
        if (matches(nodes_[static_cast<std::size_t>(id)], resolved))
            found.append(id);
    }
    return found;
}

QString Page::element_text(NodeId element, QStringView joiner) const
{
    QString text;
    const Node *n = node_at(element);
    if (n == nullptr)
        return text;
    // A text node is its own only piece.
    const NodeId first = n->kind == NodeKind::Text ? element : element + 1;
    bool any = false;
    for (NodeId id = first; id < n->subtree_end; ++id) {
        const Node &node = nodes_[static_cast<std::size_t>(id)];
        // Text nodes flagged not_text are left out here, though data still returns their
        // characters.
        if (node.kind != NodeKind::Text || node.not_text)
            continue;
        // Pieces are trimmed before joining, and a blank one adds neither text nor joiner: "a", "
        // " and "b" joined with "|" give "a|b".
        const QStringView piece = text::trimmed_spaces(chars(node.first, node.count, node.decoded));
        if (piece.isEmpty())
            continue;
        if (any)
            text.append(joiner);
        text.append(piece);
        any = true;
    }
    return text;
}

// Gathers the texts of many elements in one pass over the ids they cover, with texts[i] belonging
// to elements[i]. Unlike element_text, it gives each piece to the innermost listed element only:
// if an outer and an inner element are both listed, the outer text lacks the inner part. Unknown
// ids leave an empty string at their place.
QStringList Page::element_texts(const QList<NodeId> &elements, QStringView joiner) const
{
    QStringList texts(elements.size());
    // The span of the page that the listed elements cover.
    NodeId lo = std::numeric_limits<NodeId>::max();
    NodeId hi = 0;
    for (const NodeId element : elements) {
        const Node *n = node_at(element);
        if (n == nullptr)
            continue;
        lo = std::min(lo, element);
        hi = std::max(hi, n->subtree_end);
    }
    // True when no listed id is in the page: lo is then still the maximum and hi is 0.
    if (hi <= lo)
        return texts;

    // owner[id - lo]: the index in `elements` of the innermost listed element at or above id.
    std::vector<qsizetype> owner(static_cast<std::size_t>(hi - lo), -1);
    // If an element is listed twice, the later index overwrites the earlier one, whose text stays
    // empty.
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (node_at(elements[i]) != nullptr)
            owner[static_cast<std::size_t>(elements[i] - lo)] = i;
    }
    std::vector<bool> any(static_cast<std::size_t>(elements.size()), false);
    for (NodeId id = lo; id < hi; ++id) {
        const Node &node = nodes_[static_cast<std::size_t>(id)];
        qsizetype &own = owner[static_cast<std::size_t>(id - lo)];
        // A parent has a lower id than its children, so its owner is already settled. With
        // elements 3 and 5 listed, text 6 under node 5 gets index 1 and text 7 under node 3 gets
        // index 0. A parent before lo has no slot in `owner` and cannot lie in a listed element.
        if (own < 0 && node.parent >= lo)
            own = owner[static_cast<std::size_t>(node.parent - lo)];
        // This test comes after the owner is set because elements hold no text themselves but must
        // still hand the owner down to their children.
        if (own < 0 || node.kind != NodeKind::Text || node.not_text)
            continue;
        const QStringView piece = text::trimmed_spaces(chars(node.first, node.count, node.decoded));
        if (piece.isEmpty())
            continue;
        QString &text = texts[own];
        // The joiner is tracked for each element separately, because pieces of an outer element
        // can come before and after those of an inner one.
        if (any[static_cast<std::size_t>(own)])
            text.append(joiner);
        text.append(piece);
        any[static_cast<std::size_t>(own)] = true;
    }
    return texts;
}

}  // namespace velmora::html
