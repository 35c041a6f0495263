// Checks a benchmark's output outside its timing: a figure counts only when
// what it measured produced the right thing.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace qorbench
