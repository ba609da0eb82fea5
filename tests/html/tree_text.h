#pragma once
// A compact, one-line picture of a parsed tree for comparing in tests:
//   element      name, then [attr=value,...] when it has attributes, then (children) when it has any
//   text         "data"   (a line feed shows as \n)
//   comment      #data#
// Siblings are separated by one space.

#include "html/page.h"

#include <vector>

namespace velmora::html::testing {

inline QString tree_text(const Page &page, NodeId root = 0)
{
    QString out;
    std::vector<NodeId> open_ends;
    bool after_open = true;
    const NodeId end = page.subtree_end(root);
    for (NodeId node = root + 1; node < end; ++node) {
        while (!open_ends.empty() && node >= open_ends.back()) {
            out += u')';
            open_ends.pop_back();
            after_open = false;
        }
        if (!after_open)
            out += u' ';
        after_open = false;
        switch (page.kind(node)) {
        case NodeKind::Element: {
            out += page.tag_name(node);
            const auto attributes = page.attributes(node);
            if (!attributes.isEmpty()) {
                QStringList parts;
                for (const auto &[name, value] : attributes)
                    parts << name + u'=' + value;
                out += u'[' + parts.join(u',') + u']';
            }
            if (page.subtree_end(node) > node + 1) {
                out += u'(';
                open_ends.push_back(page.subtree_end(node));
                after_open = true;
            }
            break;
        }
        case NodeKind::Text:
            out += u'"' + QString(page.data(node)).replace(QStringLiteral("\n"), QStringLiteral("\\n")) + u'"';
            break;
        case NodeKind::Comment:
            out += u'#' + page.data(node) + u'#';
            break;
        case NodeKind::Document:
            break;
        }
    }
    out += QString(qsizetype(open_ends.size()), u')');
    return out;
}

}  // namespace velmora::html::testing
