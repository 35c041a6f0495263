// The unwrapper on one curved face of growing size (a wavy, nearly square
// patch of 12,500 to 100,000 triangles): the time per triangle should stay
// about flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"
#include "QORVisRepUnwrapper.h"

namespace {

// A patch of rows x columns quads, two triangles each, waving along its
// length so that the flattening has work to do.
QOR3DFaceGP* MakeWavyPatch(int rows, int columns) {
  std::vector<float> v, n;
  std::vector<int> t;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      const float x = float(i), y = float(j);
      v.insert(v.end(), {x, y, 3.0f * std::sin(x * 0.05f) * std::cos(y * 0.03f)});
      n.insert(n.end(), {0, 0, 1});
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int k = j * (columns + 1) + i;
      t.insert(t.end(), {k, k + 1, k + columns + 2, k, k + columns + 2, k + columns + 1});
    }
  return new QOR3DFaceGP(v, n, t);
}

void BM_UnwrapOneFace(benchmark::State& state) {
  const int triangles = int(state.range(0));
  const int rows = int(std::sqrt(triangles / 2.0)), columns = triangles / (2 * rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto* rep = new QOR3DCustomRep;
    QOR3DFaceGP* face = MakeWavyPatch(rows, columns);
    rep->AddGP(face);
    face->Release();
    QORVisRepUnwrapper unwrapper;
    state.ResumeTiming();
    if (unwrapper.Unwrap({rep}, 1.0f, 0.01f) != S_OK) state.SkipWithError("unwrap failed");
    state.PauseTiming();
    rep->Release();
    state.ResumeTiming();
  }
  state.SetComplexityN(triangles);
  state.counters["us_per_triangle"] = benchmark::Counter(
      double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnwrapOneFace)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
