// The unwrapper on small tessellated representations.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "QORCheck.h"
#include "QORVisBBoxChartPacker.h"
#include "QORVisFaceChartGenerator.h"
#include "QORVisRepUnwrapper.h"
#include "QORVisTestMeshes.h"

using namespace qorunwraptest;

namespace {

// The default packer, keeping what the bisection asked of it.
class RecordingPacker : public QORVisBBoxChartPacker {
 public:
  HRESULT SetSquareRatio(float ratio) override {
    ratios.push_back(ratio);
    return QORVisBBoxChartPacker::SetSquareRatio(ratio);
  }
  HRESULT Pack() override {
    results.push_back(QORVisBBoxChartPacker::Pack());
    efficiencies.push_back(GetPackingEfficiency());
    return results.back();
  }
  std::vector<float> ratios;
  std::vector<HRESULT> results;
  std::vector<float> efficiencies;
};

// The default generator, noting the edit modes it found.
class RecordingGenerator : public QORVisFaceChartGenerator {
 public:
  HRESULT Generate(const QORListPtrQOR3DRep& reps, QORVisChartCollection& collection) override {
    for (QOR3DRep* rep : reps)
      if (auto* surfacic = dynamic_cast<QORSurfacicRep*>(rep)) modes.push_back(surfacic->EditMode());
    return QORVisFaceChartGenerator::Generate(reps, collection);
  }
  std::vector<int> modes;
};

struct TexBox {
  float s0 = 2, t0 = 2, s1 = -1, t1 = -1;
};

// The texture box of every face of the representations.
std::vector<TexBox> FaceBoxes(const std::vector<QOR3DCustomRep*>& reps) {
  std::vector<TexBox> boxes;
  for (QOR3DCustomRep* rep : reps)
    for (int i = 0; i < rep->GetGPCount(); ++i) {
      auto* face = dynamic_cast<QOR3DFaceGP*>(rep->GetGP(i));
      if (!face) continue;
      EXPECT_EQ(face->GetTextureDimension(), 3);
      TexBox box;
      for (size_t k = 0; k < face->GetVertices().size() / 3; ++k) {
        const auto st = TexCoord(*face, static_cast<int>(k));
        box.s0 = std::min(box.s0, st[0]), box.s1 = std::max(box.s1, st[0]);
        box.t0 = std::min(box.t0, st[1]), box.t1 = std::max(box.t1, st[1]);
        EXPECT_EQ(face->GetTextureCoordinates()[3 * k + 2], 0);
      }
      boxes.push_back(box);
    }
  return boxes;
}

// Inside the unit square and pairwise apart by at least gap.
void ExpectPackedApart(const std::vector<TexBox>& boxes, float gap) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TexBox& a = boxes[i];
    EXPECT_GE(a.s0, 0);
    EXPECT_GE(a.t0, 0);
    EXPECT_LE(a.s1, 1);
    EXPECT_LE(a.t1, 1);
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const TexBox& b = boxes[j];
      EXPECT_TRUE(a.s1 + gap <= b.s0 || b.s1 + gap <= a.s0 || a.t1 + gap <= b.t0 || b.t1 + gap <= a.t0)
          << "faces " << i << " and " << j << " overlap";
    }
  }
}

// Texture-space edges are model edges at one common scale: the charts are
// flat and none is stretched against another. Returns that scale.
double ExpectOneScale(const std::vector<QOR3DCustomRep*>& reps) {
  double scale = 0;
  for (QOR3DCustomRep* rep : reps)
    for (int i = 0; i < rep->GetGPCount(); ++i) {
      auto* face = dynamic_cast<QOR3DFaceGP*>(rep->GetGP(i));
      if (!face) continue;
      const auto& t = face->GetTriangles();
      for (size_t k = 0; k < t.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
          const int a = t[k + e], b = t[k + (e + 1) % 3];
          const auto sa = TexCoord(*face, a), sb = TexCoord(*face, b);
          const double ratio = std::hypot(sa[0] - sb[0], sa[1] - sb[1]) / Distance3(*face, a, b);
          if (scale == 0) scale = ratio;
          EXPECT_NEAR(ratio, scale, scale * 1e-3);
        }
    }
  return scale;
}

}  // namespace

TEST(QORVisRepUnwrapper, UnwrapsACubeIntoSixFlatChartsApartInTheUnitSquare) {
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
  RecordingPacker packer;
  QORVisRepUnwrapper unwrapper(&packer);
  ASSERT_EQ(unwrapper.Unwrap({cube.get()}, 1.0f, 0.01f), S_OK);
  EXPECT_EQ(cube->EditMode(), 0);
  const double scale = ExpectOneScale({cube.get()});
  const auto boxes = FaceBoxes({cube.get()});
  ASSERT_EQ(boxes.size(), 6u);
  for (const TexBox& box : boxes) {
    EXPECT_NEAR(box.s1 - box.s0, 10 * scale, 1e-4);
    EXPECT_NEAR(box.t1 - box.t0, 10 * scale, 1e-4);
  }
  ExpectPackedApart(boxes, static_cast<float>(1.0 * scale) - 1e-5f);
}

TEST(QORVisRepUnwrapper, UnwrapsACylinderPatchBesideACubeAtOneScale) {
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(5), 1));
  Ref<QOR3DCustomRep> patch(new QOR3DCustomRep);
  Ref<QOR3DFaceGP> cylinder(MakeCylinderPatch(10, 30, 8, 3));
  patch->AddGP(cylinder.get());
  QORVisRepUnwrapper unwrapper;
  ASSERT_EQ(unwrapper.Unwrap({cube.get(), patch.get()}, 2.0f, 0.01f), S_OK);
  EXPECT_EQ(cube->EditMode(), 1);
  const double scale = ExpectOneScale({cube.get(), patch.get()});
  ExpectPackedApart(FaceBoxes({cube.get(), patch.get()}), static_cast<float>(2.0 * scale) - 1e-5f);
}

TEST(QORVisRepUnwrapper, ChecksItsArguments) {
  struct Case {
    float spacing, precision;
    HRESULT expected;
  } cases[] = {
      {-1, 0.01f, E_INVALIDARG},
      {0, 0, E_INVALIDARG},
      {5, -0.1f, E_INVALIDARG},
      {0, 0.01f, S_OK},
      // Faces of 10 with a spacing of 20 never fit a square below three
      // times their side: the layout is made in a grown square and reported.
      {20, 0.5f, S_FALSE},
      // No bisection step runs: there is no packing to use.
      {0, 2, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " precision " << c.precision);
    Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
    QORVisRepUnwrapper unwrapper;
    EXPECT_EQ(unwrapper.Unwrap({cube.get()}, c.spacing, c.precision), c.expected);
    EXPECT_EQ(cube->EditMode(), 0);
    auto* face = static_cast<QOR3DFaceGP*>(cube->GetGP(0));
    EXPECT_EQ(face->GetTextureCoordinates().empty(), FAILED(c.expected));
  }
  QORVisRepUnwrapper unwrapper;
  EXPECT_EQ(unwrapper.Unwrap(nullptr), E_INVALIDARG);
  EXPECT_EQ(unwrapper.SetPacker(nullptr), E_INVALIDARG);
  EXPECT_EQ(unwrapper.SetChartGenerator(nullptr), E_INVALIDARG);
}

TEST(QORVisRepUnwrapper, BisectsTheRatioAndKeepsTheBestLayoutThatFitted) {
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
  RecordingPacker packer;
  QORVisRepUnwrapper unwrapper;
  ASSERT_EQ(unwrapper.SetPacker(&packer), S_OK);
  ASSERT_EQ(unwrapper.Unwrap({cube.get()}, 1.0f, 0.01f), S_OK);
  ASSERT_EQ(packer.ratios.size(), 8u);
  ASSERT_EQ(packer.results.size(), 8u);
  float left = 1, right = 3;
  for (size_t i = 0; i < packer.ratios.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(packer.ratios[i], (left + right) / 2);
    ASSERT_TRUE(packer.results[i] == S_OK || packer.results[i] == S_FALSE);
    (packer.results[i] == S_FALSE ? left : right) = packer.ratios[i];
  }
  // The smallest ratio that fitted is the one kept.
  float best = 3;
  for (size_t i = 0; i < packer.ratios.size(); ++i)
    if (packer.results[i] == S_OK) best = std::min(best, packer.ratios[i]);
  EXPECT_FLOAT_EQ(packer.GetSquareRatio(), best);
  // The packer stays the unwrapper's for the next call.
  const size_t before = packer.ratios.size();
  ASSERT_EQ(unwrapper.Unwrap(cube.get()), S_FALSE);  // spacing 20 beside 10 x 10 faces never fits
  EXPECT_GE(packer.ratios.size(), before + 8);
}

// A machined part at spacing 0: the last ratio tried overflows its square
// after an earlier one fitted. The layout that fitted is the one kept and
// textured, not the overflowing one.
TEST(QORVisRepUnwrapper, KeepsTheLayoutThatFittedWhenTheLastTryOverflows) {
  Ref<QORSurfacicRep> part(MakeSurfacicRep(MakeMachinedPartFaces(), 0));
  ASSERT_EQ(part->GetGPCount(), 33);
  RecordingPacker packer;
  QORVisRepUnwrapper unwrapper(&packer);
  ASSERT_EQ(unwrapper.Unwrap({part.get()}, 0.0f, 0.01f), S_OK);
  ASSERT_GE(packer.results.size(), 8u);
  // The case itself: the eighth and last step of the bisection overflowed.
  ASSERT_EQ(packer.results[7], S_FALSE);
  float best = 0;
  float bestRatio = 3;
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i << " ratio " << packer.ratios[i] << " result "
                                    << packer.results[i] << " efficiency " << packer.efficiencies[i]);
    if (packer.results[i] == S_OK && packer.ratios[i] < bestRatio) {
      bestRatio = packer.ratios[i];
      best = packer.efficiencies[i];
    }
  }
  ASSERT_GT(best, 0) << "no step fitted";
  EXPECT_EQ(packer.results.back(), S_OK);
  EXPECT_FLOAT_EQ(packer.GetSquareRatio(), bestRatio);
  EXPECT_FLOAT_EQ(packer.efficiencies.back(), best);
  ExpectOneScale({part.get()});
  // Charts packed edge to edge may meet within a rounding of each other.
  ExpectPackedApart(FaceBoxes({part.get()}), -1e-6f);
}

// A bisection asked for a precision finer than a float can hold between 1
// and 3 stops where the interval cannot narrow any more.
TEST(QORVisRepUnwrapper, AFinePrecisionStopsAtTheResolutionOfFloats) {
  // Stands in for "for ever": far more steps than floats between 1 and 3.
  class BoundedPacker : public RecordingPacker {
   public:
    HRESULT Pack() override { return results.size() >= 200 ? E_FAIL : RecordingPacker::Pack(); }
  };
  const float precisions[] = {1e-7f, 1e-8f, 1e-30f, std::numeric_limits<float>::denorm_min()};
  for (float precision : precisions) {
    SCOPED_TRACE(precision);
    Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
    BoundedPacker packer;
    QORVisRepUnwrapper unwrapper(&packer);
    ASSERT_EQ(unwrapper.Unwrap({cube.get()}, 1.0f, precision), S_OK);
    EXPECT_LE(packer.results.size(), 26u);
    EXPECT_FALSE(static_cast<QOR3DFaceGP*>(cube->GetGP(0))->GetTextureCoordinates().empty());
    ExpectPackedApart(FaceBoxes({cube.get()}), 0);
  }
}

// A spacing that is no number, infinite, or so large that every chart
// shrinks to a point is refused before any face is touched.
TEST(QORVisRepUnwrapper, RefusesASpacingThatLeavesNoLayout) {
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float spacing, precision;
    const char* reported;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0.01f, "spacing >= 0 && precision > 0"},
      {kInf, 0.01f, "spacing finite"},
      {-kInf, 0.01f, "spacing >= 0 && precision > 0"},
      {1e30f, 0.01f, "charts larger than the spacing's resolution"},
      {std::numeric_limits<float>::max(), 0.01f, "charts larger than the spacing's resolution"},
      {1e9f, 0.01f, "charts larger than the spacing's resolution"},
      {1.0f, std::numeric_limits<float>::quiet_NaN(), "spacing >= 0 && precision > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " precision " << c.precision);
    QORCheckTestLog::Start();
    Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
    QORVisRepUnwrapper unwrapper;
    EXPECT_EQ(unwrapper.Unwrap({cube.get()}, c.spacing, c.precision), E_INVALIDARG);
    const auto reports = QORCheckTestLog::Reports();
    QORCheckTestLog::Stop();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expression, c.reported);
    EXPECT_EQ(cube->EditMode(), 0);
    for (int i = 0; i < cube->GetGPCount(); ++i)
      EXPECT_TRUE(static_cast<QOR3DFaceGP*>(cube->GetGP(i))->GetTextureCoordinates().empty());
  }
  // A large spacing that still leaves the charts their extent is kept.
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
  QORVisRepUnwrapper unwrapper;
  EXPECT_EQ(unwrapper.Unwrap({cube.get()}, 1e5f, 0.01f), S_FALSE);
  const auto boxes = FaceBoxes({cube.get()});
  for (const TexBox& box : boxes) EXPECT_GT(box.s1 - box.s0, 0);
  ExpectPackedApart(boxes, 0);
}

// Many charts spread the layout as much as a large spacing does: 10,000
// unit squares 10^6 apart lie in a square of about 10^8, where a float no
// longer tells one corner of a chart from another. Such a spacing is
// refused before any face gets coordinates; fewer charts at that spacing
// keep their extent.
TEST(QORVisRepUnwrapper, RefusesASpacingThatManyChartsLoseThemselvesIn) {
  const struct {
    int charts;
    float spacing;
    HRESULT hr;
  } cases[] = {{10000, 1e6f, E_INVALIDARG}, {10000, 1e3f, S_FALSE}, {16, 1e6f, S_FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.charts << " charts at spacing " << c.spacing);
    std::vector<QOR3DPlanarFaceGP*> faces;
    for (int i = 0; i < c.charts; ++i)
      faces.push_back(MakeQuad({float(i % 100) * 2, float(i / 100) * 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    Ref<QORSurfacicRep> rep(MakeSurfacicRep(faces, 0));
    QORCheckTestLog::Start();
    QORVisRepUnwrapper unwrapper;
    const HRESULT hr = unwrapper.Unwrap({rep.get()}, c.spacing, 0.01f);
    const auto reports = QORCheckTestLog::Reports();
    QORCheckTestLog::Stop();
    ASSERT_EQ(hr, c.hr);
    EXPECT_EQ(rep->EditMode(), 0);
    if (FAILED(c.hr)) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].expression, "charts keep their extent in texture coordinates");
      for (int i = 0; i < rep->GetGPCount(); ++i)
        EXPECT_TRUE(static_cast<QOR3DFaceGP*>(rep->GetGP(i))->GetTextureCoordinates().empty())
            << "face " << i;
      continue;
    }
    const auto boxes = FaceBoxes({rep.get()});
    ASSERT_EQ(int(boxes.size()), c.charts);
    for (const TexBox& box : boxes) {
      EXPECT_GT(box.s1 - box.s0, 0);
      EXPECT_GT(box.t1 - box.t0, 0);
    }
  }
}

// 10,000 unit squares far apart: near a spacing of 120,000 the layout's
// square is so large that a float no longer tells every corner of every
// square apart, and some triangles would lose their area in texture space.
// Every spacing is either refused, with no face touched, or gives every
// triangle an area of its own, turned as the others of its face.
TEST(QORVisRepUnwrapper, RefusesEverySpacingThatCollapsesAChart) {
  for (float spacing : {1e5f, 1.15e5f, 1.2e5f}) {
    SCOPED_TRACE(testing::Message() << "spacing " << spacing);
    std::vector<QOR3DPlanarFaceGP*> faces;
    for (int i = 0; i < 10000; ++i)
      faces.push_back(MakeQuad({float(i % 100) * 2, float(i / 100) * 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    Ref<QORSurfacicRep> rep(MakeSurfacicRep(faces, 0));
    QORCheckTestLog::Start();
    QORVisRepUnwrapper unwrapper;
    const HRESULT hr = unwrapper.Unwrap({rep.get()}, spacing, 0.01f);
    const auto reports = QORCheckTestLog::Reports();
    QORCheckTestLog::Stop();
    if (spacing == 1.2e5f) {
      EXPECT_EQ(hr, E_INVALIDARG) << "the spacing seen to flatten triangles";
    }
    if (FAILED(hr)) {
      EXPECT_EQ(hr, E_INVALIDARG);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].expression, "charts keep their extent in texture coordinates");
      for (int i = 0; i < rep->GetGPCount(); ++i)
        ASSERT_TRUE(static_cast<QOR3DFaceGP*>(rep->GetGP(i))->GetTextureCoordinates().empty())
            << "face " << i;
      continue;
    }
    int flat = 0, turned = 0;
    for (int i = 0; i < rep->GetGPCount(); ++i) {
      auto* face = static_cast<QOR3DFaceGP*>(rep->GetGP(i));
      const auto& t = face->GetTriangles();
      double first = 0;
      for (size_t k = 0; k < t.size(); k += 3) {
        const auto a = TexCoord(*face, t[k]), b = TexCoord(*face, t[k + 1]), c = TexCoord(*face, t[k + 2]);
        const double area =
            (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
        if (area == 0) ++flat;
        if (first == 0) first = area;
        if (area * first < 0) ++turned;
      }
    }
    EXPECT_EQ(flat, 0);
    EXPECT_EQ(turned, 0);
  }
}

// A face whose triangle names a vertex far past its own cannot be split into
// triangles: it is flattened by projection, never turned into a wild offset.
TEST(QORVisRepUnwrapper, AFaceWithAnIndexFarPastItsVerticesIsProjected) {
  const int kIndices[] = {1000000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 4};
  for (int index : kIndices) {
    SCOPED_TRACE(index);
    std::vector<QOR3DPlanarFaceGP*> faces = MakeCubeFaces(10);
    faces.push_back(
        new QOR3DPlanarFaceGP({0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0}, {0, 1, 2, 0, 2, index}, {0, 0, 1}));
    Ref<QORSurfacicRep> rep(MakeSurfacicRep(faces, 0));
    QORVisRepUnwrapper unwrapper;
    EXPECT_EQ(unwrapper.Unwrap({rep.get()}, 1.0f, 0.01f), S_OK);
    EXPECT_EQ(rep->EditMode(), 0);
    const auto boxes = FaceBoxes({rep.get()});
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_GT(boxes[6].s1 - boxes[6].s0, 0);
    ExpectPackedApart(boxes, 0);
  }
}

TEST(QORVisRepUnwrapper, ALayoutThatNeverFitsIsReported) {
  // One 10 by 10 face with the default spacing of 20 never fits a square
  // below three times its side: every step grows the square. The faces get
  // the coordinates of the grown square, and the caller is told.
  Ref<QOR3DPlanarFaceGP> face(MakeQuad({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 1}));
  Ref<QORSurfacicRep> rep(MakeSurfacicRep<QOR3DPlanarFaceGP>({}, 0));
  rep->AddGP(face.get());
  RecordingPacker packer;
  QORVisRepUnwrapper unwrapper(&packer);
  EXPECT_EQ(unwrapper.Unwrap(rep.get()), S_FALSE);
  ASSERT_EQ(packer.results.size(), 8u);
  for (HRESULT result : packer.results) EXPECT_EQ(result, S_FALSE);
  EXPECT_FALSE(face->GetTextureCoordinates().empty());
  ExpectPackedApart(FaceBoxes({rep.get()}), 0);
}

TEST(QORVisRepUnwrapper, PutsSurfacicRepresentationsInEditModeForTheCallOnly) {
  Ref<QORSurfacicRep> off(MakeSurfacicRep(MakeCubeFaces(3), 0));
  Ref<QORSurfacicRep> on(MakeSurfacicRep(MakeCubeFaces(4), 1));
  Ref<QOR3DCustomRep> custom(new QOR3DCustomRep);
  RecordingGenerator generator;
  QORVisRepUnwrapper unwrapper;
  ASSERT_EQ(unwrapper.SetChartGenerator(&generator), S_OK);
  ASSERT_EQ(unwrapper.Unwrap({off.get(), custom.get(), on.get()}, 0.5f, 0.01f), S_OK);
  EXPECT_EQ(generator.modes, (std::vector<int>{1, 1}));
  EXPECT_EQ(off->EditMode(), 0);
  EXPECT_EQ(on->EditMode(), 1);
}

TEST(QORVisRepUnwrapper, RestoresEditModesWhenTheListHasANullEntry) {
  // The representations after the null entry are not unwrapped; those before
  // it must still leave edit mode.
  Ref<QORSurfacicRep> first(MakeSurfacicRep(MakeCubeFaces(3), 0));
  Ref<QORSurfacicRep> last(MakeSurfacicRep(MakeCubeFaces(3), 0));
  QORVisRepUnwrapper unwrapper;
  EXPECT_EQ(unwrapper.Unwrap({first.get(), nullptr, last.get()}, 1.0f, 0.01f), S_OK);
  EXPECT_EQ(first->EditMode(), 0);
  EXPECT_EQ(last->EditMode(), 0);
  EXPECT_FALSE(static_cast<QOR3DFaceGP*>(first->GetGP(0))->GetTextureCoordinates().empty());
  EXPECT_TRUE(static_cast<QOR3DFaceGP*>(last->GetGP(0))->GetTextureCoordinates().empty());
}

TEST(QORVisRepUnwrapper, ReportsFailuresAndStillRestoresEditModes) {
  struct Case {
    const char* name;
    bool withCube;
    QORGraphicPrimitive* extra;
    HRESULT expected;
  };
  // A primitive that is not a face gives a chart without vertices; faces
  // that are points give a square of side 0.
  Ref<QOR3DFaceGP> empty(new QOR3DFaceGP({}, {}, {}));
  Ref<QOR3DFaceGP> point(
      new QOR3DFaceGP({1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}));
  Case cases[] = {
      {"empty face beside a cube", true, empty.get(), E_UNEXPECTED},
      {"only points", false, point.get(), E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<QORSurfacicRep> rep(c.withCube ? MakeSurfacicRep(MakeCubeFaces(2), 0)
                                       : MakeSurfacicRep<QOR3DPlanarFaceGP>({}, 0));
    rep->AddGP(c.extra);
    RecordingPacker packer;
    QORVisRepUnwrapper unwrapper(&packer);
    EXPECT_EQ(unwrapper.Unwrap({rep.get()}, 0.0f, 0.01f), c.expected);
    EXPECT_EQ(rep->EditMode(), 0);
    EXPECT_EQ(packer.results.size(), 8u);
    // The charts are gone with the call: the packer no longer points at them.
    EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 0);
  }
  // An empty list has nothing to pack.
  QORVisRepUnwrapper unwrapper;
  EXPECT_EQ(unwrapper.Unwrap(QORListPtrQOR3DRep{}, 1.0f, 0.01f), E_FAIL);
}

TEST(QORVisRepUnwrapper, TracesInADevelopmentBuildWhenTheChannelIsOn) {
  struct Case {
    const char* stage;
    const char* channel;
    bool printed;
  } cases[] = {{"1", "1", true}, {"0", "1", false}, {"1", "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << c.channel);
    setenv("QOR_DEVELOPMENT_STAGE", c.stage, 1);
    setenv("VisUnwrap", c.channel, 1);
    Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 0));
    QORVisRepUnwrapper unwrapper;
    testing::internal::CaptureStderr();
    ASSERT_EQ(unwrapper.Unwrap({cube.get()}, 1.0f, 0.01f), S_OK);
    const std::string printed = testing::internal::GetCapturedStderr();
    if (!c.printed) {
      EXPECT_EQ(printed, "");
      continue;
    }
    for (const char* line :
         {"Retrieved 6 GPs.\nCreating Charts...OK!\n", "Packing Charts...\n",
          "\titeration: 1\n\t\tleft: 1.000000\tright: 3.000000\n\t\tratio: 2.000000\n", "\titeration: 8\n",
          "Iterative Packing SUCCEEDED:\n\t best ratio: ", "\t best efficiency: "})
      EXPECT_NE(printed.find(line), std::string::npos) << line;
    EXPECT_EQ(printed.find("\titeration: 9\n"), std::string::npos);
  }
}

TEST(QORVisRepUnwrapper, ReportsRefusedArgumentsToTheCheckReporters) {
  QORCheckTestLog::Start();
  QORVisRepUnwrapper unwrapper;
  EXPECT_EQ(unwrapper.Unwrap(nullptr), E_INVALIDARG);
  EXPECT_EQ(unwrapper.SetPacker(nullptr), E_INVALIDARG);
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(1), 0));
  EXPECT_EQ(unwrapper.Unwrap({cube.get()}, -1.0f, 0.01f), E_INVALIDARG);
  QORVisBBoxChartPacker packer;
  EXPECT_EQ(packer.SetSquareRatio(0.5f), E_INVALIDARG);
  const auto reports = QORCheckTestLog::Reports();
  QORCheckTestLog::Stop();
  struct Expected {
    QORCheckReport::Kind kind;
    const char* expression;
  } expected[] = {{QORCheckReport::Kind::Pointer, "rep"},
                  {QORCheckReport::Kind::Pointer, "packer"},
                  {QORCheckReport::Kind::True, "spacing >= 0 && precision > 0"},
                  {QORCheckReport::Kind::True, "ratio >= 1"}};
  ASSERT_EQ(reports.size(), std::size(expected));
  for (size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports[i].kind, expected[i].kind);
    EXPECT_EQ(reports[i].expression, expected[i].expression);
    EXPECT_NE(reports[i].source.find("QORVis"), std::string::npos);
    EXPECT_GT(reports[i].line, 0);
  }
}

// The layout the bisection keeps fills its square as well as six squares
// can fill one (2/3): a shelf is as tall as its tallest chart, not a whole
// chart taller when its charts differ by less than one unit.
TEST(QORVisRepUnwrapper, PacksBoxesOfNearlyEqualSidesAsTightlyAsACube) {
  struct Case {
    const char* name;
    float spacing;
    V3 box;  // sides
  };
  const Case cases[] = {
      {"cube", 0, {10, 10, 10}},
      {"sides 10, 10.4 and 10.8", 0, {10, 10.4f, 10.8f}},
      {"sides 10, 10.4 and 10.8, spacing 0.1", 0.1f, {10, 10.4f, 10.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<QORSurfacicRep> box(MakeSurfacicRep(MakeBoxFaces(c.box[0], c.box[1], c.box[2]), 0));
    RecordingPacker packer;
    QORVisRepUnwrapper unwrapper(&packer);
    ASSERT_EQ(unwrapper.Unwrap({box.get()}, c.spacing, 0.01f), S_OK);
    ASSERT_FALSE(packer.efficiencies.empty());
    EXPECT_GE(packer.efficiencies.back(), 0.66f);
    ExpectPackedApart(FaceBoxes({box.get()}), 0);
  }
}

// A face with a vertex at infinity or NaN is refused; the representation
// keeps its edit mode and gets no texture coordinates.
TEST(QORVisRepUnwrapper, RefusesFacesWithInfiniteOrNaNVertices) {
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 3e38f};
  for (float bad : kBad) {
    SCOPED_TRACE(bad);
    QORCheckTestLog::Start();
    std::vector<QOR3DPlanarFaceGP*> faces = MakeCubeFaces(10);
    std::vector<float> v{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, bad};
    if (bad == 3e38f)
      v = {0, 0, 0, 3e38f, 0, 0, 3e38f, 3e38f, 0, 0, 3e38f, 0};  // finite, flattens past float
    faces.push_back(new QOR3DPlanarFaceGP(v, {0, 1, 2, 0, 2, 3}, {0, 0, 1}));
    Ref<QORSurfacicRep> rep(MakeSurfacicRep(faces, 0));
    QORVisRepUnwrapper unwrapper;
    EXPECT_EQ(unwrapper.Unwrap({rep.get()}, 1.0f, 0.01f), E_INVALIDARG);
    EXPECT_EQ(rep->EditMode(), 0);
    for (int i = 0; i < rep->GetGPCount(); ++i)
      EXPECT_TRUE(static_cast<QOR3DFaceGP*>(rep->GetGP(i))->GetTextureCoordinates().empty());
    const auto reports = QORCheckTestLog::Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().expression, bad == 3e38f ? "chart size finite" : "face vertices finite");
    QORCheckTestLog::Stop();
  }
}
