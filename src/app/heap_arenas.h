#pragma once
// glibc gives each thread that allocates its own malloc arena (up to eight per core), and
// keeps what each arena once held, and it gives freed memory back to the system only from
// the top of the heap. The page readers run on the global thread pool's threads, so memory
// grew with lookups long after the cache was full. The program has one window thread and a
// few short reads at a time: one arena serves them all, and what a lookup freed goes back
// when it has ended.

namespace velmora::lookup {
class LookupController;
}

namespace velmora::app {

// Called first thing in main(), before any thread exists (platform::bound_heap_arenas).
void bound_heap_arenas();
// Gives the memory freed by a command back to the system each time `controller` is idle
// (platform::release_free_heap).
void trim_heap_when_idle(lookup::LookupController &controller);

}  // namespace velmora::app
