// Checks a benchmark's output outside its timing: a figure counts only when
// what it measured produced the right thing.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace qorbench {

// Runs check with the timing paused; on false the benchmark is marked
// failed with what, and the caller leaves its loop.
template <class Check>
bool OutputChecks(benchmark::State& state, Check&& check, const char* what) {
  state.PauseTiming();
  const bool ok = check();
  state.ResumeTiming();
  if (!ok) state.SkipWithError(what);
  return ok;
}

// Marks the row failed with what; the program then ends non-zero
// (RunBenchmarks).
inline void Fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

// The time per item of a run over count items, as the counter name.
inline void CountPer(benchmark::State& state, const char* name, int64_t count) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace qorbench
