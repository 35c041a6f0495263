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

// Whether a row failed through Fail: Google Benchmark itself ends with 0
// after SkipWithError.
inline bool& RowFailed() {
  static bool failed = false;
  return failed;
}

// Marks the row failed with what; the program then ends with 1 (RunAll).
inline void Fail(benchmark::State& state, const char* what) {
  RowFailed() = true;
  state.SkipWithError(what);
}

// The main of a program whose failed rows fail it: runs the rows asked for,
// then end (called once they are done, before the program ends), and returns
// 1 when a row failed or the arguments were not understood, else 0.
template <class End>
int RunAll(int argc, char** argv, End&& end) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  end();
  benchmark::Shutdown();
  return RowFailed() ? 1 : 0;
}
inline int RunAll(int argc, char** argv) {
  return RunAll(argc, argv, [] {});
}

// The time per item of a run over count items, as the counter name.
inline void CountPer(benchmark::State& state, const char* name, int64_t count) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace qorbench
