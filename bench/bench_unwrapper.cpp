// The unwrapper beside its peers, in one run:
// - one curved face of 2,500 to 1,000,000 triangles (a wavy, nearly square
//   patch) unwrapped whole (charts, conformal flattening, packing and
//   texture coordinates), beside the same triangles cut into faces of about
//   1,000 triangles each: what the size of one face costs; and against the
//   least-squares conformal system of the same patch, with the same two
//   vertices pinned, solved as the unwrapper solves it: its normal equations
//   formed and factorized by CHOLMOD's sparse Cholesky with the same
//   ordering and the same (simplicial) factorization; what the flattening
//   solves, without anything around it;
// - 10,000 to 1,000,000 unit squares of one representation beside the same
//   faces in representations of 1,000 faces each: what the number of faces
//   of one representation costs;
// - the packing efficiency (charts' area over the square's) of mixed shapes:
//   boxes of different proportions and a machined part of 33 faces, beside
//   a cube's six equal squares.
// Every figure counts only when its output checks: every texture coordinate
// is finite and inside the unit square, the charts do not overlap, and the
// peer's solution leaves the normal equations' residual near zero.
#include <benchmark/benchmark.h>
#include <cholmod.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"
#include "QORVisBBoxChartPacker.h"
#include "QORVisRepUnwrapper.h"
#include "QORVisTestMeshes.h"

namespace {

using namespace qorunwraptest;

// The part [row0, row1) x [column0, column1) of a patch of rows x columns
// quads, two triangles each, waving along its length so that the
// flattening has work to do.
QOR3DFaceGP* MakeWavyTile(int row0, int row1, int column0, int column1) {
  std::vector<float> v, n;
  std::vector<int> t;
  const int width = column1 - column0 + 1;
  for (int j = row0; j <= row1; ++j)
    for (int i = column0; i <= column1; ++i) {
      const float x = float(i), y = float(j);
      v.insert(v.end(), {x, y, 3.0f * std::sin(x * 0.05f) * std::cos(y * 0.03f)});
      n.insert(n.end(), {0, 0, 1});
    }
  for (int j = 0; j < row1 - row0; ++j)
    for (int i = 0; i < column1 - column0; ++i) {
      const int k = j * width + i;
      t.insert(t.end(), {k, k + 1, k + width + 1, k, k + width + 1, k + width});
    }
  return new QOR3DFaceGP(v, n, t);
}

QOR3DFaceGP* MakeWavyPatch(int rows, int columns) { return MakeWavyTile(0, rows, 0, columns); }

void PatchSize(int triangles, int& rows, int& columns) {
  rows = int(std::sqrt(triangles / 2.0));
  columns = triangles / (2 * rows);
}

// Texture boxes of the faces of a representation; false when a coordinate
// is missing, not finite or outside the unit square.
struct TexBox {
  float s0 = 2, t0 = 2, s1 = -1, t1 = -1;
};
bool TextureBoxes(QOR3DCustomRep& rep, std::vector<TexBox>& boxes) {
  for (int i = 0; i < rep.GetGPCount(); ++i) {
    auto* face = dynamic_cast<QOR3DFaceGP*>(rep.GetGP(i));
    if (!face) continue;
    const auto& c = face->GetTextureCoordinates();
    const size_t vertices = face->GetVertices().size() / 3;
    if (face->GetTextureDimension() != 3 || c.size() != 3 * vertices) return false;
    TexBox box;
    for (size_t k = 0; k < vertices; ++k) {
      const float s = c[3 * k], t = c[3 * k + 1];
      if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1)) return false;
      box.s0 = std::min(box.s0, s), box.s1 = std::max(box.s1, s);
      box.t0 = std::min(box.t0, t), box.t1 = std::max(box.t1, t);
    }
    boxes.push_back(box);
  }
  return true;
}

// The charts lie apart (touching within a rounding allowed).
bool Apart(const std::vector<TexBox>& boxes) {
  const float slack = 1e-6f;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const TexBox &a = boxes[i], &b = boxes[j];
      if (!(a.s1 <= b.s0 + slack || b.s1 <= a.s0 + slack || a.t1 <= b.t0 + slack || b.t1 <= a.t0 + slack))
        return false;
    }
  return true;
}

// The face sizes every side is measured at, one run each: the largest
// takes a minute. The growth shows in the time per triangle (no fitted
// complexity: this Google Benchmark crashes fitting one over a family whose
// runs failed their checks).
void FaceSizes(benchmark::internal::Benchmark* b) {
  for (int triangles : {2500, 25000, 100000, 1000000}) b->Arg(triangles);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void CountPerTriangle(benchmark::State& state, int triangles) {
  state.counters["us_per_triangle"] = benchmark::Counter(
      double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UnwrapOneFace(benchmark::State& state) {
  const int triangles = int(state.range(0));
  int rows = 0, columns = 0;
  PatchSize(triangles, rows, columns);
  for (auto _ : state) {
    state.PauseTiming();
    Ref<QOR3DCustomRep> rep(new QOR3DCustomRep);
    Ref<QOR3DFaceGP> face(MakeWavyPatch(rows, columns));
    rep->AddGP(face.get());
    QORVisRepUnwrapper unwrapper;
    state.ResumeTiming();
    const HRESULT hr = unwrapper.Unwrap({rep.get()}, 1.0f, 0.01f);
    const auto oneChart = [&] {
      std::vector<TexBox> boxes;
      return hr == S_OK && TextureBoxes(*rep.get(), boxes) && boxes.size() == 1 &&
             boxes[0].s1 - boxes[0].s0 > 0.5f && boxes[0].t1 - boxes[0].t0 > 0.5f;
    };
    if (!qorbench::OutputChecks(state, oneChart, "the face did not get one chart filling its square")) break;
  }
  CountPerTriangle(state, triangles);
}
BENCHMARK(BM_UnwrapOneFace)->Apply(FaceSizes);

// The peer: the same triangles, cut into tiles of 20 by 25 quads (1,000
// triangles), one face each, in one representation.
void BM_UnwrapSameTrianglesInFacesOf1000(benchmark::State& state) {
  const int triangles = int(state.range(0));
  int rows = 0, columns = 0;
  PatchSize(triangles, rows, columns);
  const int kTileRows = 20, kTileColumns = 25;
  const int tiles = ((rows + kTileRows - 1) / kTileRows) * ((columns + kTileColumns - 1) / kTileColumns);
  for (auto _ : state) {
    state.PauseTiming();
    Ref<QOR3DCustomRep> rep(new QOR3DCustomRep);
    for (int j = 0; j < rows; j += kTileRows)
      for (int i = 0; i < columns; i += kTileColumns) {
        Ref<QOR3DFaceGP> tile(
            MakeWavyTile(j, std::min(j + kTileRows, rows), i, std::min(i + kTileColumns, columns)));
        rep->AddGP(tile.get());
      }
    QORVisRepUnwrapper unwrapper;
    state.ResumeTiming();
    const HRESULT hr = unwrapper.Unwrap({rep.get()}, 1.0f, 0.01f);
    const auto charted = [&] {
      std::vector<TexBox> boxes;
      return SUCCEEDED(hr) && TextureBoxes(*rep.get(), boxes) && int(boxes.size()) == tiles && Apart(boxes);
    };
    if (!qorbench::OutputChecks(state, charted, "a tile has no chart of its own in the unit square")) break;
  }
  CountPerTriangle(state, triangles);
}
BENCHMARK(BM_UnwrapSameTrianglesInFacesOf1000)->Apply(FaceSizes);

struct Releaser {
  void operator()(QORBaseUnknown* object) const { object->Release(); }
};
using HeldRep = std::unique_ptr<QORSurfacicRep, Releaser>;

// Unit squares on a grid, one face each, held by representations of
// perRep faces (all of them in one when perRep is 0).
std::vector<HeldRep> GridOfFaces(int faces, int perRep) {
  std::vector<HeldRep> reps;
  const int side = int(std::ceil(std::sqrt(double(faces))));
  std::vector<QOR3DPlanarFaceGP*> group;
  for (int i = 0; i < faces; ++i) {
    const float x = float(i % side) * 2, y = float(i / side) * 2;
    group.push_back(MakeQuad({x, y, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    if (int(group.size()) == perRep || i + 1 == faces) {
      reps.emplace_back(MakeSurfacicRep(group, 0));
      group.clear();
    }
  }
  return reps;
}

// Every face has texture coordinates inside the unit square and a chart
// that kept its extent: no face lost in the layout's resolution.
bool EveryFaceTextured(const std::vector<HeldRep>& reps, int faces) {
  int textured = 0;
  for (const auto& rep : reps) {
    std::vector<TexBox> boxes;
    if (!TextureBoxes(*rep.get(), boxes)) return false;
    for (const TexBox& box : boxes)
      if (!(box.s1 > box.s0 && box.t1 > box.t0)) return false;
    textured += int(boxes.size());
  }
  return textured == faces;
}

// Sizes of the many-faces rows: one run each, the largest takes seconds.
void ManyFaces(benchmark::internal::Benchmark* b) {
  for (int faces : {10000, 100000, 1000000}) b->Arg(faces);
  b->ArgName("faces")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void UnwrapGrid(benchmark::State& state, int perRep) {
  const int faces = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<HeldRep> reps = GridOfFaces(faces, perRep);
    QORListPtrQOR3DRep list;
    for (const auto& rep : reps) list.push_back(rep.get());
    QORVisRepUnwrapper unwrapper;
    state.ResumeTiming();
    const HRESULT hr = unwrapper.Unwrap(list, 0.1f, 0.01f);
    if (!qorbench::OutputChecks(
            state, [&] { return SUCCEEDED(hr) && EveryFaceTextured(reps, faces); },
            "a face has no texture coordinates in the unit square, or lost its extent"))
      break;
    state.PauseTiming();
    reps.clear();  // freeing a million faces is no part of the unwrap
    state.ResumeTiming();
  }
  state.counters["us_per_face"] = benchmark::Counter(
      double(faces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Faces of one representation: each face is looked up in it once.
void BM_UnwrapFacesOfOneRepresentation(benchmark::State& state) { UnwrapGrid(state, 0); }
BENCHMARK(BM_UnwrapFacesOfOneRepresentation)->Apply(ManyFaces);

// The peer: the same faces in representations of 1,000 faces each.
void BM_UnwrapSameFacesInGroupsOf1000(benchmark::State& state) { UnwrapGrid(state, 1000); }
BENCHMARK(BM_UnwrapSameFacesInGroupsOf1000)->Apply(ManyFaces);

// The least-squares conformal system of a face: per triangle two rows over
// the u and v of its three vertices, in the triangle's own frame, weighted
// by one over the square root of twice its area; the two ends of the
// longest boundary edge pinned at (0, 0) and (its length, 0).
struct ConformalSystem {
  cholmod_sparse* a = nullptr;
  cholmod_dense* b = nullptr;
};

ConformalSystem BuildSystem(const QOR3DFaceGP& face, cholmod_common& common) {
  const std::vector<float>& v = face.GetVertices();
  const std::vector<int>& t = face.GetTriangles();
  const int n = int(v.size() / 3), triangles = int(t.size() / 3);
  auto at = [&](int i, int k) { return double(v[3 * size_t(i) + k]); };
  auto length = [&](int i, int j) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += (at(j, k) - at(i, k)) * (at(j, k) - at(i, k));
    return std::sqrt(sum);
  };
  // Boundary edges are those of one triangle only.
  std::vector<std::pair<std::pair<int, int>, int>> edges;
  for (int f = 0; f < triangles; ++f)
    for (int e = 0; e < 3; ++e) {
      const int i = t[3 * f + e], j = t[3 * f + (e + 1) % 3];
      edges.push_back({{std::min(i, j), std::max(i, j)}, 0});
    }
  std::sort(edges.begin(), edges.end());
  int pinA = -1, pinB = -1;
  double longest = -1;
  for (size_t k = 0; k < edges.size();) {
    size_t m = k;
    while (m < edges.size() && edges[m].first == edges[k].first) ++m;
    if (m - k == 1 && length(edges[k].first.first, edges[k].first.second) > longest)
      longest = length(edges[k].first.first, edges[k].first.second), pinA = edges[k].first.first,
      pinB = edges[k].first.second;
    k = m;
  }
  std::vector<int> column(n, -1);
  int unknowns = 0;
  for (int i = 0; i < n; ++i)
    if (i != pinA && i != pinB) column[i] = unknowns, unknowns += 2;
  const double pinned[2] = {0, longest};

  cholmod_triplet* triplet = cholmod_allocate_triplet(size_t(2 * triangles), size_t(unknowns),
                                                      size_t(12 * triangles), 0, CHOLMOD_REAL, &common);
  cholmod_dense* rhs = cholmod_zeros(size_t(2 * triangles), 1, CHOLMOD_REAL, &common);
  auto* ti = static_cast<int*>(triplet->i);
  auto* tj = static_cast<int*>(triplet->j);
  auto* tx = static_cast<double*>(triplet->x);
  auto* b = static_cast<double*>(rhs->x);
  size_t k = 0;
  for (int f = 0; f < triangles; ++f) {
    const int id[3] = {t[3 * f], t[3 * f + 1], t[3 * f + 2]};
    double e1[3], e2[3];
    for (int c = 0; c < 3; ++c) e1[c] = at(id[1], c) - at(id[0], c), e2[c] = at(id[2], c) - at(id[0], c);
    const double nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2],
                 nz = e1[0] * e2[1] - e1[1] * e2[0];
    const double twiceArea = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double ax[3] = {e1[0] / l1, e1[1] / l1, e1[2] / l1};
    const double nn[3] = {nx / twiceArea, ny / twiceArea, nz / twiceArea};
    const double ay[3] = {nn[1] * ax[2] - nn[2] * ax[1], nn[2] * ax[0] - nn[0] * ax[2],
                          nn[0] * ax[1] - nn[1] * ax[0]};
    const double x[3] = {0, l1, e2[0] * ax[0] + e2[1] * ax[1] + e2[2] * ax[2]};
    const double y[3] = {0, 0, e2[0] * ay[0] + e2[1] * ay[1] + e2[2] * ay[2]};
    const double w = 1.0 / std::sqrt(twiceArea);
    for (int j = 0; j < 3; ++j) {
      const double re = (x[(j + 2) % 3] - x[(j + 1) % 3]) * w, im = (y[(j + 2) % 3] - y[(j + 1) % 3]) * w;
      if (id[j] == pinA || id[j] == pinB) {
        const double u = pinned[id[j] == pinB];
        b[2 * f] -= re * u;
        b[2 * f + 1] -= im * u;
        continue;
      }
      const int cu = column[id[j]];
      for (auto [row, col, value] : {std::tuple{2 * f, cu, re}, std::tuple{2 * f, cu + 1, -im},
                                     std::tuple{2 * f + 1, cu, im}, std::tuple{2 * f + 1, cu + 1, re}})
        ti[k] = row, tj[k] = col, tx[k] = value, ++k;
    }
  }
  triplet->nnz = k;
  ConformalSystem system;
  system.a = cholmod_triplet_to_sparse(triplet, k, &common);
  system.b = rhs;
  cholmod_free_triplet(&triplet, &common);
  return system;
}

// |A^T (A x - b)| / |A^T b|: near zero for the least-squares solution.
double NormalResidual(cholmod_sparse* a, cholmod_dense* b, cholmod_dense* x, cholmod_common& common) {
  cholmod_dense* r = cholmod_copy_dense(b, &common);
  double minusOne[2] = {-1, 0}, one[2] = {1, 0}, zero[2] = {0, 0};
  cholmod_sdmult(a, 0, one, minusOne, x, r, &common);  // r = A x - b
  cholmod_dense* g = cholmod_zeros(a->ncol, 1, CHOLMOD_REAL, &common);
  cholmod_dense* g0 = cholmod_zeros(a->ncol, 1, CHOLMOD_REAL, &common);
  cholmod_sdmult(a, 1, one, zero, r, g, &common);
  cholmod_sdmult(a, 1, one, zero, b, g0, &common);
  const double residual =
      cholmod_norm_dense(g, 2, &common) / std::max(cholmod_norm_dense(g0, 2, &common), 1e-300);
  cholmod_free_dense(&r, &common);
  cholmod_free_dense(&g, &common);
  cholmod_free_dense(&g0, &common);
  return residual;
}

// The least-squares solution of A x = b through the normal equations
// (A^T A) x = A^T b, with the settings the unwrapper's solver uses: AMD
// ordering and the simplicial factorization. Null when it cannot be made.
cholmod_dense* SolveNormalEquations(cholmod_sparse* a, cholmod_dense* b, cholmod_common& common) {
  double one[2] = {1, 0}, zero[2] = {0, 0};
  cholmod_sparse* at = cholmod_transpose(a, 1, &common);
  cholmod_sparse* full = at ? cholmod_aat(at, nullptr, 0, 1, &common) : nullptr;  // A^T A, both triangles
  cholmod_sparse* upper = full ? cholmod_copy(full, 1, 1, &common) : nullptr;     // its upper triangle
  cholmod_dense* atb = cholmod_zeros(a->ncol, 1, CHOLMOD_REAL, &common);
  cholmod_dense* x = nullptr;
  if (upper && atb) {
    cholmod_sdmult(a, 1, one, zero, b, atb, &common);
    cholmod_factor* factor = cholmod_analyze(upper, &common);
    if (factor && cholmod_factorize(upper, factor, &common) && common.status == CHOLMOD_OK)
      x = cholmod_solve(CHOLMOD_A, factor, atb, &common);
    cholmod_free_factor(&factor, &common);
  }
  cholmod_free_dense(&atb, &common);
  cholmod_free_sparse(&upper, &common);
  cholmod_free_sparse(&full, &common);
  cholmod_free_sparse(&at, &common);
  return x;
}

// The peer: the same system, built outside the timing, solved as the
// unwrapper solves its own.
void BM_SolveTheSameNormalEquationsWithCholmod(benchmark::State& state) {
  const int triangles = int(state.range(0));
  int rows = 0, columns = 0;
  PatchSize(triangles, rows, columns);
  Ref<QOR3DFaceGP> face(MakeWavyPatch(rows, columns));
  cholmod_common common;
  cholmod_start(&common);
  common.print = 0;
  common.nmethods = 1;
  common.method[0].ordering = CHOLMOD_AMD;
  common.supernodal = CHOLMOD_SIMPLICIAL;
  ConformalSystem system = BuildSystem(*face.get(), common);
  for (auto _ : state) {
    cholmod_dense* x = SolveNormalEquations(system.a, system.b, common);
    const auto solved = [&] {
      const bool ok = x && NormalResidual(system.a, system.b, x, common) < 1e-6;
      cholmod_free_dense(&x, &common);
      return ok;
    };
    if (!qorbench::OutputChecks(state, solved, "no least-squares solution")) break;
  }
  cholmod_free_sparse(&system.a, &common);
  cholmod_free_dense(&system.b, &common);
  cholmod_finish(&common);
  CountPerTriangle(state, triangles);
}
BENCHMARK(BM_SolveTheSameNormalEquationsWithCholmod)->Apply(FaceSizes);

// The default packer, keeping the efficiency of the layout it made last:
// the one the unwrapper keeps.
class EfficiencyPacker : public QORVisBBoxChartPacker {
 public:
  HRESULT Pack() override {
    const HRESULT hr = QORVisBBoxChartPacker::Pack();
    efficiency = GetPackingEfficiency();
    return hr;
  }
  float efficiency = 0;
};

enum Shape { kCube, kFlatBox, kLongBox, kMixedBoxes, kMachinedPart };

std::vector<QOR3DFaceGP*> Faces(Shape shape) {
  std::vector<QOR3DFaceGP*> faces;
  auto add = [&](const std::vector<QOR3DPlanarFaceGP*>& more) {
    faces.insert(faces.end(), more.begin(), more.end());
  };
  switch (shape) {
    case kCube:
      add(MakeCubeFaces(10));
      break;
    case kFlatBox:
      add(MakeBoxFaces(40, 30, 4));
      break;
    case kLongBox:
      add(MakeBoxFaces(80, 8, 8));
      break;
    case kMixedBoxes:
      add(MakeBoxFaces(40, 30, 4));
      add(MakeBoxFaces(80, 8, 8));
      add(MakeBoxFaces(12, 15, 20));
      break;
    case kMachinedPart:
      faces = MakeMachinedPartFaces();
      break;
  }
  return faces;
}

void BM_PackingEfficiency(benchmark::State& state) {
  const Shape shape = Shape(state.range(0));
  float efficiency = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Ref<QORSurfacicRep> rep(MakeSurfacicRep(Faces(shape), 0));
    EfficiencyPacker packer;
    QORVisRepUnwrapper unwrapper(&packer);
    state.ResumeTiming();
    const HRESULT hr = unwrapper.Unwrap({rep.get()}, 0.0f, 0.01f);
    const auto packed = [&] {
      std::vector<TexBox> boxes;
      return hr == S_OK && TextureBoxes(*rep.get(), boxes) && int(boxes.size()) == rep->GetGPCount() &&
             Apart(boxes) && packer.efficiency > 0;
    };
    if (!qorbench::OutputChecks(state, packed, "the charts are not packed apart in the unit square")) break;
    efficiency = packer.efficiency;
  }
  state.counters["efficiency"] = efficiency;
}
BENCHMARK(BM_PackingEfficiency)
    ->ArgName("shape")
    ->Arg(kCube)
    ->Arg(kFlatBox)
    ->Arg(kLongBox)
    ->Arg(kMixedBoxes)
    ->Arg(kMachinedPart)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

QOR_BENCHMARK_MAIN()
