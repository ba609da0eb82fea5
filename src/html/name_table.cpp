/*
 * Numbers names in order of first appearance and finds them again through a hash table with linear
 * probing. intern and find share slot_of, which returns either the slot holding the name or the
 * free slot where it belongs. A slot holds an index into both names_ and hashes_, so the three
 * vectors must change together.
 */
#include "html/name_table.h"

namespace velmora::html {

namespace {

// In the order of the fixed numbers in `known`.
constexpr const char16_t *fixed_names[] = {
    u"script", u"style", u"template", u"textarea", u"title",  u"area",  u"base", u"br",    u"col",    u"embed", u"hr",
    u"img",    u"input", u"link",     u"meta",     u"source", u"track", u"wbr",  u"param", u"keygen", u"class",
};

// Names are short: a plain multiplicative hash over the characters is enough and cheap.
std::size_t hash_of(QStringView name)
{
    std::size_t hash = 0x9E3779B97F4A7C15u ^ static_cast<std::size_t>(name.size());
    for (const QChar c : name)
        hash = (hash ^ c.unicode()) * 0x100000001B3u;
    return hash ^ (hash >> 29);
}

}  // namespace

NameTable::NameTable() : slots_(64, no_name)
{
    // The position in fixed_names becomes the number: "script" gets 0, "keygen" 19 and "class" 20.
    // Moving or inserting an entry shifts these away from the constants in `known`.
    for (const char16_t *name : fixed_names)
        intern(QStringView(name));
}

std::size_t NameTable::slot_of(QStringView name, std::size_t hash) const
{
    // The mask replaces a modulo only because the slot count is a power of two: it starts at 64
    // and only doubles.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    // Ends because intern keeps at least half the slots free, so a probe for a new name meets a
    // free one.
    while (true) {
        const NameId id = slots_[slot];
        if (id == no_name)
            return slot;
        const auto index = static_cast<std::size_t>(id);
        if (hashes_[index] == hash && QStringView(names_[index]) == name)
            return slot;
        slot = (slot + 1) & mask;
    }
}

NameId NameTable::find(QStringView name) const { return slots_[slot_of(name, hash_of(name))]; }

NameId NameTable::intern(QStringView name)
{
    const std::size_t hash = hash_of(name);
    const std::size_t slot = slot_of(name, hash);
    if (slots_[slot] != no_name)
        return slots_[slot];
    const auto id = static_cast<NameId>(names_.size());
    names_.push_back(name.toString());
    hashes_.push_back(hash);
    slots_[slot] = id;
    // The 33rd name takes the table from 64 to 128 slots. `slot` is stale after that, but the id
    // is unaffected.
    if (names_.size() * 2 > slots_.size())
        grow();
    return id;
}

void NameTable::grow()
{
    std::vector<NameId> bigger(slots_.size() * 2, no_name);
    const std::size_t mask = bigger.size() - 1;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        // The stored hashes save hashing again, and the names are already distinct, so any free
        // slot on the probe path will do.
        std::size_t slot = hashes_[index] & mask;
        while (bigger[slot] != no_name)
            slot = (slot + 1) & mask;
        bigger[slot] = static_cast<NameId>(index);
    }
    slots_.swap(bigger);
}

}  // namespace velmora::html
