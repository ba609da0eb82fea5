#include "text/first_occurrences.h"

#include <QHashFunctions>
#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace velmora::text {

namespace {

struct Key {
    std::uint64_t hash;
    qsizetype index;
};

// A stable sort of `keys` by the low 32 bits of their hashes, a byte at a time.
void sort_by_low_hash(std::vector<Key> &keys)
{
    std::vector<Key> spare(keys.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const Key &k : keys)
            ++start[((k.hash >> shift) & 0xFF) + 1];
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const Key &k : keys)
            spare[start[(k.hash >> shift) & 0xFF]++] = k;
        keys.swap(spare);
    }
}

}  // namespace

std::size_t keyed_hash(QStringView s)
{
    static const std::size_t key = QRandomGenerator::system()->generate64();
    return qHash(s, key);
}

std::vector<qsizetype> first_occurrences(const QList<QStringView> &items)
{
    const auto n = static_cast<std::size_t>(items.size());
    std::vector<qsizetype> first(n);
    std::vector<Key> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = {keyed_hash(items[static_cast<qsizetype>(i)]), static_cast<qsizetype>(i)};
    sort_by_low_hash(keys);

    // Strings whose hashes agree in the low 32 bits now stand together in list order, so the
    // first string of each group of equal ones comes first. Such runs hold one string but
    // for a rare collision.
    for (std::size_t run = 0; run < n;) {
        const auto low = static_cast<std::uint32_t>(keys[run].hash);
        std::size_t end = run + 1;
        while (end < n && static_cast<std::uint32_t>(keys[end].hash) == low)
            ++end;
        for (std::size_t a = run; a < end; ++a) {
            const Key &key = keys[a];
            first[static_cast<std::size_t>(key.index)] = key.index;
            for (std::size_t b = run; b < a; ++b) {
                const Key &earlier = keys[b];
                if (earlier.hash == key.hash && first[static_cast<std::size_t>(earlier.index)] == earlier.index
                    && items[earlier.index] == items[key.index]) {
                    first[static_cast<std::size_t>(key.index)] = earlier.index;
                    break;
                }
            }
        }
        run = end;
    }
    return first;
}

}  // namespace velmora::text
