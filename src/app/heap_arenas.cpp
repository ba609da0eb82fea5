#include "app/heap_arenas.h"

#include "lookup/lookup_controller.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora::app {

// bench/bench_lookup_memory (real pages, 1,000 distinct lookups through the window), MiB
// after 200 and 1,000 lookups: glibc's defaults 84 and 86; one arena 76 and 78.5; the
// default arenas trimmed after each lookup 71 and 72; both together, as main() sets them
// up, 70.7 and 71.7.

void bound_heap_arenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

void trim_heap_when_idle([[maybe_unused]] lookup::LookupController &controller)
{
#ifdef __GLIBC__
    QObject::connect(&controller, &lookup::LookupController::idle, &controller, [] { malloc_trim(0); });
#endif
}

}  // namespace velmora::app
