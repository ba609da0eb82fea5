#pragma once
// The main() of the benchmarks that compare a 1 MB run with an 8 MB run.

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace velmora::bench {

// Runs the benchmarks that `register_benchmarks` registers, all in the same memory
// conditions: glibc hands blocks above its mmap threshold (at most 32 MB) back to the kernel
// on every free, so the 8 MB runs would pay fresh page faults each iteration while the 1 MB
// runs reuse warm memory. Everything is kept in the heap instead.
inline int run_size_benchmarks(int argc, char **argv, void (*register_benchmarks)())
{
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace velmora::bench
