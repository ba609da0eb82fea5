#pragma once
// Allocator for the node arena of large pages. Big blocks are aligned to 2 MiB and offered to
// the system for huge pages (platform::allocate_aligned), so a page of millions of nodes costs
// a few hundred page faults instead of hundreds of thousands; small blocks come from the usual
// heap.

#include "platform/platform.h"

#include <cstddef>
#include <new>

namespace velmora::html {

template <typename T>
class ArenaAllocator {
public:
    using value_type = T;

    ArenaAllocator() noexcept = default;
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U> &) noexcept
    { }

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (!is_big(bytes))
            return static_cast<T *>(::operator new(bytes));
        return static_cast<T *>(platform::allocate_aligned(rounded(bytes), huge_page));
    }

    void deallocate(T *block, std::size_t n) noexcept
    {
        if (!is_big(n * sizeof(T)))
            ::operator delete(block);
        else
            platform::free_aligned(block, huge_page);
    }

    friend bool operator==(const ArenaAllocator &, const ArenaAllocator &) { return true; }

private:
    static constexpr std::size_t huge_page = std::size_t{2} << 20;
    static constexpr bool is_big(std::size_t bytes) { return bytes >= 4 * huge_page; }
    static constexpr std::size_t rounded(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }
};

}  // namespace velmora::html
