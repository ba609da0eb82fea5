#pragma once
// glibc gives each thread that allocates its own malloc arena (up to eight per core), and
// keeps what each arena once held. The page readers run on the global thread pool's
// threads, so memory grew with lookups long after the cache was full. The program has one
// window thread and a few short reads at a time: one arena serves them all.

namespace velmora::app {

// Called first thing in main(), before any thread exists. Does nothing outside glibc.
void bound_heap_arenas();

}  // namespace velmora::app
