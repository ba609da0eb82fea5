#include "app/heap_arenas.h"

#include "lookup/lookup_controller.h"
#include "platform/platform.h"

namespace velmora::app {

// bench/bench_lookup_memory (real pages, 1,000 distinct lookups through the window), MiB
// after 200 and 1,000 lookups: glibc's defaults 84 and 86; one arena 76 and 78.5; the
// default arenas trimmed after each lookup 71 and 72; both together, as main() sets them
// up, 70.7 and 71.7.

void bound_heap_arenas() { platform::bound_heap_arenas(); }

void trim_heap_when_idle(lookup::LookupController &controller)
{
    QObject::connect(&controller, &lookup::LookupController::idle, &controller, [] { platform::release_free_heap(); });
}

}  // namespace velmora::app
