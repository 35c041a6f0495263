// A benchmark program that checks the common main (not one of the benchmarks
// scripts/bench runs): "SomeRepetitionsFail"
// fails its second repetition only, "AllPass" never fails. The main must end
// non-zero for the first however the runs are reported, and 0 for the second.
#include "BenchCheck.h"
#include "BenchMain.h"

namespace {

void SomeRepetitionsFail(benchmark::State& state) {
  static int repetition = 0;
  const bool fails = ++repetition == 2;
  for (auto _ : state) {
    if (!qorbench::OutputChecks(state, [&] { return !fails; }, "the second repetition's output is wrong")) break;
  }
}
BENCHMARK(SomeRepetitionsFail)->Iterations(1);

void AllPass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(AllPass)->Iterations(1);

}  // namespace

QOR_BENCHMARK_MAIN()
