#pragma once
// Builds a Page's node arena from the tokenizer's tokens, following the tags as written.

#include "html/page.h"
#include "html/tokenizer.h"

#include <vector>

namespace velmora::html {

class TreeBuilder final : public TokenSink {
public:
    explicit TreeBuilder(Page &page);

    // Reads `source` (which must be the page's own copy of its characters) into the page.
    void build(QStringView source);

    void start_tag(const StartTagToken &tag) override;
    void end_tag(NameId name) override;
    void text(TextRef text) override;
    void comment(TextRef text) override;

private:
    void close_down_to(std::size_t depth);
    void add_data_node(NodeKind kind, TextRef text);

    Page &page_;
    std::vector<NodeId> open_;  // open elements, innermost last; the document first
    // For each name, the depths in open_ of the open elements of that name, innermost last:
    // an end tag finds its element without walking the open elements.
    std::vector<std::vector<std::uint32_t>> open_by_name_;
    std::size_t open_templates_ = 0;
};

}  // namespace velmora::html
