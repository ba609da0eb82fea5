#pragma once
// Tag and attribute names, each stored once and referred to by a small number.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace velmora::html {

using NameId = std::int32_t;
inline constexpr NameId no_name = -1;

// Names the reader itself acts on have fixed numbers.
namespace known {
inline constexpr NameId script = 0;
inline constexpr NameId style = 1;
inline constexpr NameId template_ = 2;
inline constexpr NameId textarea = 3;
inline constexpr NameId title = 4;
inline constexpr NameId first_void = 5;  // area ... keygen: the elements that hold nothing
inline constexpr NameId last_void = 19;
inline constexpr NameId class_ = 20;
}  // namespace known

class NameTable {
public:
    NameTable();

    // The number of a lower-case name, adding it when new.
    NameId intern(QStringView name);
    // The number of a lower-case name, or no_name when it never occurred.
    NameId find(QStringView name) const;

    const QString &name(NameId id) const { return names_[static_cast<std::size_t>(id)]; }
    std::size_t size() const { return names_.size(); }

    static bool is_void(NameId id) { return id >= known::first_void && id <= known::last_void; }

private:
    std::size_t slot_of(QStringView name, std::size_t hash) const;
    void grow();

    std::vector<QString> names_;
    std::vector<std::size_t> hashes_;
    std::vector<NameId> slots_;  // open addressing; no_name marks a free slot
};

}  // namespace velmora::html
