#pragma once
// How long a test waits for a signal or a condition before it gives up. The wait ends as soon
// as what it waits for happens, so only a hang uses this up: a slow, loaded machine (the
// sanitizer stage on two busy cores) must never fail a test. Speed goals belong in the
// benchmarks, not here.

namespace velmora::testing {

inline constexpr int PATIENCE_MS = 120'000;

}  // namespace velmora::testing
