// The main of every benchmark program: a figure is worth nothing when the
// work it timed produced the wrong thing, so a program whose benchmark
// reported an error (SkipWithError, or a check that failed) ends non-zero,
// whoever runs it. Google Benchmark itself ends with 0 in that case.
#pragma once

namespace qorbench {

// Initializes Google Benchmark from the command line, runs the benchmarks it
// selects and returns the program's exit code: 0 when every run ended
// without error, 1 when one reported an error or an argument was not
// understood, 2 when the filter selected no benchmark. end, when given, runs
// once the benchmarks are done (to let go of what they shared).
int RunBenchmarks(int argc, char** argv, void (*end)() = nullptr);

}  // namespace qorbench

#define QOR_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return qorbench::RunBenchmarks(argc, argv); }
