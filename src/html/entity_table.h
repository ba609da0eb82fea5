#pragma once
// The generated table of named character references (src/html/entity_table.cpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::html {

// The names of all references, one after another, without separators.
extern const char named_reference_names[];

struct NamedReference {
    std::uint16_t name_at;  // in named_reference_names
    std::uint8_t name_length;
    char32_t first;
    char32_t second;  // 0 when the reference stands for one character

    // As written after '&', with its ';' when the name has one.
    std::string_view name() const { return {named_reference_names + name_at, name_length}; }
};

// Sorted by name in byte order.
extern const NamedReference named_references[];
extern const std::size_t named_reference_count;
extern const std::size_t longest_reference_name;
// Names recognised without a semicolon (the legacy ones) are at most this long.
extern const std::size_t longest_legacy_reference_name;

}  // namespace velmora::html
