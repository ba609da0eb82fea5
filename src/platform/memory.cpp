// Aligned blocks and the heap's free memory: the C++ standard's aligned new everywhere, and
// the hints of the systems that take them.
#include "platform/platform.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora::platform {

void *allocate_aligned(std::size_t bytes, std::size_t alignment)
{
    // Aligned new takes any size (std::aligned_alloc wants a multiple of the alignment, and
    // MSVC has none) and throws std::bad_alloc itself.
    void *block = ::operator new(bytes, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Transparent huge pages: a block of millions of nodes then costs a few hundred page
    // faults instead of hundreds of thousands. Only a hint; a kernel without them ignores it.
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void free_aligned(void *block, std::size_t alignment) noexcept
{
    ::operator delete(block, std::align_val_t(alignment));
}

void release_free_heap() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void bound_heap_arenas() noexcept
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace velmora::platform
