#include "html/tree_builder.h"

#include <string_view>

namespace velmora::html {

TreeBuilder::TreeBuilder(Page &page) : page_(page) { }

void TreeBuilder::build(QStringView source)
{
    // Every node but the document starts at a '<' or is the text before one (or before the
    // end): reserving that many up front spares the copying of a growing arena.
    std::size_t less_than_signs = 0;
    for (const char16_t c : std::u16string_view(source.utf16(), static_cast<std::size_t>(source.size())))
        less_than_signs += c == u'<';
    const std::size_t most_nodes = less_than_signs * 2 + 2;
    page_.nodes_.clear();
    page_.nodes_.reserve(most_nodes);
    page_.nodes_.push_back({NodeKind::Document, false, false, no_name, no_node, 1, 0, 0});
    open_.assign(1, 0);
    Tokenizer tokenizer(source, page_.decoded_, page_.names_, *this);
    tokenizer.run();
    close_down_to(1);
    page_.nodes_[0].subtree_end = static_cast<NodeId>(page_.nodes_.size());
    // A page of '<' that opened little gives back what was reserved for it.
    if (page_.nodes_.capacity() > 2 * page_.nodes_.size() + 4096)
        page_.nodes_.shrink_to_fit();
}

void TreeBuilder::start_tag(const StartTagToken &tag)
{
    const auto id = static_cast<NodeId>(page_.nodes_.size());
    const auto first_attribute = static_cast<std::uint32_t>(page_.attributes_.size());
    for (std::size_t i = 0; i < tag.attribute_count; ++i) {
        const AttributeToken &a = tag.attributes[i];
        page_.attributes_.push_back({a.name, a.value.offset, a.value.length, a.value.decoded});
    }
    page_.nodes_.push_back({NodeKind::Element, open_templates_ > 0, false, tag.name, open_.back(), id + 1,
                            first_attribute, static_cast<std::uint32_t>(tag.attribute_count)});

    // Void elements hold nothing; "<x/>" is read as an empty element (the XHTML reading).
    if (tag.self_closing || NameTable::is_void(tag.name))
        return;
    const auto name = static_cast<std::size_t>(tag.name);
    if (open_by_name_.size() <= name)
        open_by_name_.resize(name + 1);
    open_by_name_[name].push_back(static_cast<std::uint32_t>(open_.size()));
    open_.push_back(id);
    if (tag.name == known::template_)
        ++open_templates_;
}

void TreeBuilder::end_tag(NameId name)
{
    const auto index = static_cast<std::size_t>(name);
    if (index >= open_by_name_.size() || open_by_name_[index].empty())
        return;  // matches no open element
    close_down_to(open_by_name_[index].back());
}

// Closes every open element at `depth` and deeper.
void TreeBuilder::close_down_to(std::size_t depth)
{
    const auto end = static_cast<NodeId>(page_.nodes_.size());
    while (open_.size() > depth) {
        Page::Node &node = page_.nodes_[static_cast<std::size_t>(open_.back())];
        node.subtree_end = end;
        open_by_name_[static_cast<std::size_t>(node.name)].pop_back();
        if (node.name == known::template_)
            --open_templates_;
        open_.pop_back();
    }
}

void TreeBuilder::add_data_node(NodeKind kind, TextRef text)
{
    const NodeId parent = open_.back();
    const NameId parent_name = page_.nodes_[static_cast<std::size_t>(parent)].name;
    const bool not_text = open_templates_ > 0 || parent_name == known::script || parent_name == known::style;
    const auto id = static_cast<NodeId>(page_.nodes_.size());
    page_.nodes_.push_back({kind, not_text, text.decoded, no_name, parent, id + 1, text.offset, text.length});
}

void TreeBuilder::text(TextRef text) { add_data_node(NodeKind::Text, text); }

void TreeBuilder::comment(TextRef text) { add_data_node(NodeKind::Comment, text); }

}  // namespace velmora::html
