#pragma once
// The generated table of named character references (src/html/entity_table.cpp).

#include <cstddef>
#include <string_view>

namespace velmora::html {

struct NamedReference {
    std::string_view name;  // as written after '&', with its ';' when the name has one
    char32_t first;
    char32_t second;  // 0 when the reference stands for one character
};

// Sorted by name in byte order.
extern const NamedReference named_references[];
extern const std::size_t named_reference_count;
extern const std::size_t longest_reference_name;
// Names recognised without a semicolon (the legacy ones) are at most this long.
extern const std::size_t longest_legacy_reference_name;

}  // namespace velmora::html
