#include "app/heap_arenas.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora::app {

void bound_heap_arenas()
{
#ifdef __GLIBC__
    // bench/bench_lookup_memory (real pages, 1,000 distinct lookups): with glibc's default
    // arenas 84 MiB after 200 lookups and 86 after 1,000; with one arena 76 and 78.5, the
    // page readers' arenas being what the 8 MiB were.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace velmora::app
