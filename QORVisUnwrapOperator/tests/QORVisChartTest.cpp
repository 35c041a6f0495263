// Face charts, the chart collection and the face chart generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "QOR3DFaceGPEditHelper.h"
#include "QORVisChartCollection.h"
#include "QORVisFaceChart.h"
#include "QORVisFaceChartGenerator.h"
#include "QORVisTestMeshes.h"

using namespace qorunwraptest;

namespace {

// A polyline: a primitive that is not a face.
class TestLineGP : public QORGraphicPrimitive {
 protected:
  ~TestLineGP() override = default;
};

// A representation that is neither custom nor surfacic.
class TestBagRep : public QOR3DRep {
 protected:
  ~TestBagRep() override = default;
};

// A chart of a given height that says when it is deleted.
class HeightChart : public QORVisChart {
 public:
  explicit HeightChart(float h, bool* deleted = nullptr) : h_(h), deleted_(deleted) {}
  ~HeightChart() override {
    if (deleted_) *deleted_ = true;
  }
  float GetWidth() override { return 1; }
  float GetHeight() override { return h_; }
  float GetArea() override { return h_; }
  int GetNbVertices() override { return 0; }
  HRESULT GetVertexUV(int, double&, double&) override { return E_UNEXPECTED; }
  HRESULT SetOffset(float, float) override { return S_OK; }
  HRESULT GetOffset(float& x, float& y) override {
    x = y = 0;
    return S_OK;
  }
  HRESULT ApplyTextureCoordinates(float*) override { return E_UNEXPECTED; }

 private:
  float h_;
  bool* deleted_;
};

// The chart's triangle edges have their model lengths.
void ExpectIsometric(QORVisFaceChart& chart, const QOR3DFaceGP& face, double tolerance) {
  const auto& t = face.GetTriangles();
  for (size_t i = 0; i < t.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      const int a = t[i + e], b = t[i + (e + 1) % 3];
      double ua, va, ub, vb;
      ASSERT_EQ(chart.GetVertexUV(a, ua, va), S_OK);
      ASSERT_EQ(chart.GetVertexUV(b, ub, vb), S_OK);
      EXPECT_NEAR(std::hypot(ua - ub, va - vb), Distance3(face, a, b), tolerance) << "edge " << a << "-" << b;
    }
}

// Every chart coordinate lies inside the chart's box.
void ExpectInsideBox(QORVisFaceChart& chart) {
  for (int i = 0; i < chart.GetNbVertices(); ++i) {
    double u, v;
    ASSERT_EQ(chart.GetVertexUV(i, u, v), S_OK);
    EXPECT_GE(u, -1e-4);
    EXPECT_GE(v, -1e-4);
    EXPECT_LE(u, chart.GetWidth() + 1e-4);
    EXPECT_LE(v, chart.GetHeight() + 1e-4);
  }
}

}  // namespace

TEST(QORVisFaceChart, FlattensARectangleWithItsLongerSideAsHeight) {
  struct Case {
    const char* name;
    V3 a, b;
    float width, height;
  } cases[] = {
      {"tall", {10, 0, 0}, {0, 20, 0}, 10, 20},
      {"wide", {30, 0, 0}, {0, 10, 0}, 10, 30},
      {"square", {10, 0, 0}, {0, 10, 0}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<QOR3DPlanarFaceGP> face(MakeQuad({1, 2, 3}, c.a, c.b, {0, 0, 1}));
    Ref<QORSurfacicRep> rep(new QORSurfacicRep);
    QORVisFaceChart chart(face.get(), rep.get());
    ASSERT_EQ(chart.GetNbVertices(), 4);
    EXPECT_NEAR(chart.GetWidth(), c.width, 1e-3);
    EXPECT_NEAR(chart.GetHeight(), c.height, 1e-3);
    EXPECT_NEAR(chart.GetArea(), c.width * c.height, 1e-2);
    ExpectIsometric(chart, *face.get(), 1e-3);
    ExpectInsideBox(chart);
  }
}

TEST(QORVisFaceChart, UnfoldsACylinderPatchWithoutStretch) {
  Ref<QOR3DFaceGP> face(MakeCylinderPatch(10, 30, 8, 3));
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  QORVisFaceChart chart(face.get(), rep.get());
  ASSERT_EQ(chart.GetNbVertices(), 9 * 4);
  const double developed = 8 * 2 * 10 * std::sin(std::acos(-1.0) / 32);
  EXPECT_NEAR(chart.GetWidth(), developed, 1e-3);
  EXPECT_NEAR(chart.GetHeight(), 30, 1e-3);
  EXPECT_NEAR(chart.GetArea(), developed * 30, 1e-2);
  ExpectIsometric(chart, *face.get(), 1e-3);
  ExpectInsideBox(chart);
}

TEST(QORVisFaceChart, FacesThatCannotBeParameterizedAreProjectedOnTheirPlane) {
  // Two triangles that share no edge: the parameterization refuses a patch
  // in two pieces, so the chart is a projection along the normal, whichever
  // axis the normal follows.
  struct Case {
    const char* name;
    V3 normal;
  } cases[] = {{"+x", {1, 0, 0}},  {"-x", {-1, 0, 0}}, {"+y", {0, 1, 0}},
               {"-y", {0, -1, 0}}, {"+z", {0, 0, 1}},  {"-z", {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two right triangles in the plane through the origin normal to the
    // axis; in plane coordinates they span 4 by 9.
    const int axis = c.normal[0] != 0 ? 0 : (c.normal[1] != 0 ? 1 : 2);
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    std::vector<float> v;
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 3}, {0, 6}, {4, 6}, {4, 9}}) {
      V3 point{5, 5, 5};
      point[p] = static_cast<float>(x);
      point[q] = static_cast<float>(y);
      v.insert(v.end(), point.begin(), point.end());
    }
    Ref<QOR3DPlanarFaceGP> face(new QOR3DPlanarFaceGP(v, {0, 1, 2, 3, 4, 5}, c.normal));
    Ref<QORSurfacicRep> rep(new QORSurfacicRep);
    QORVisFaceChart chart(face.get(), rep.get());
    ASSERT_EQ(chart.GetNbVertices(), 6);
    EXPECT_NEAR(chart.GetWidth(), 4, 1e-4);
    EXPECT_NEAR(chart.GetHeight(), 9, 1e-4);
    EXPECT_NEAR(chart.GetArea(), 36, 1e-3);
    ExpectIsometric(chart, *face.get(), 1e-4);
    ExpectInsideBox(chart);
  }
}

TEST(QORVisFaceChart, DegenerateFacesGiveChartsWithoutArea) {
  // Collinear vertices: nothing to parameterize, and the projection is a
  // segment, its length the height.
  Ref<QOR3DFaceGP> line(
      new QOR3DFaceGP({0, 0, 0, 5, 0, 0, 10, 0, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}));
  // All vertices at one place.
  Ref<QOR3DFaceGP> point(
      new QOR3DFaceGP({2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 1, 2}));
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  QORVisFaceChart segment(line.get(), rep.get());
  ASSERT_EQ(segment.GetNbVertices(), 3);
  EXPECT_FLOAT_EQ(segment.GetWidth(), 0);
  EXPECT_NEAR(segment.GetHeight(), 10, 1e-4);
  EXPECT_FLOAT_EQ(segment.GetArea(), 0);
  QORVisFaceChart dot(point.get(), rep.get());
  ASSERT_EQ(dot.GetNbVertices(), 3);
  EXPECT_FLOAT_EQ(dot.GetWidth(), 0);
  EXPECT_FLOAT_EQ(dot.GetHeight(), 0);
  double u = -1, v = -1;
  ASSERT_EQ(dot.GetVertexUV(2, u, v), S_OK);
  EXPECT_FLOAT_EQ(u, 0);
  EXPECT_FLOAT_EQ(v, 0);
}

TEST(QORVisFaceChart, WhatIsNotAFaceGivesAnEmptyChart) {
  Ref<TestLineGP> line(new TestLineGP);
  // A face without vertices, and one whose projection has no normal.
  Ref<QOR3DFaceGP> empty(new QOR3DFaceGP({}, {}, {}));
  Ref<QOR3DFaceGP> noNormal(new QOR3DFaceGP({0, 0, 0, 1, 0, 0, 2, 0, 0}, {}, {0, 1, 2}));
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  float buffer[9] = {};
  for (QORGraphicPrimitive* primitive :
       std::initializer_list<QORGraphicPrimitive*>{line.get(), empty.get(), noNormal.get(), nullptr}) {
    QORVisFaceChart chart(primitive, rep.get());
    EXPECT_EQ(chart.GetNbVertices(), 0);
    double u = 0, v = 0;
    EXPECT_EQ(chart.GetVertexUV(0, u, v), E_UNEXPECTED);
    if (primitive == line.get() || !primitive) {
      EXPECT_EQ(chart.ApplyTextureCoordinates(buffer), E_UNEXPECTED);
    }
  }
}

TEST(QORVisFaceChart, RefusesBadIndexesOffsetsAndBuffers) {
  Ref<QOR3DPlanarFaceGP> face(MakeQuad({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}));
  Ref<QORSurfacicRep> rep(MakeSurfacicRep<QOR3DPlanarFaceGP>({}, 1));
  rep->AddGP(face.get());
  QORVisFaceChart chart(face.get(), rep.get());
  double u = 7, v = 7;
  for (int index : {-1, 4}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(chart.GetVertexUV(index, u, v), E_INVALIDARG);
    EXPECT_EQ(u, 7);
  }
  struct Offset {
    float x, y;
    HRESULT expected;
  } offsets[] = {{-1, 0, E_INVALIDARG}, {0, -0.5f, E_INVALIDARG}, {3, 4, S_OK}, {0, 0, S_OK}};
  float x = -1, y = -1;
  EXPECT_EQ(chart.GetOffset(x, y), S_OK);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  for (const Offset& o : offsets) {
    SCOPED_TRACE(testing::Message() << o.x << "," << o.y);
    ASSERT_EQ(chart.SetOffset(3, 4), S_OK);
    EXPECT_EQ(chart.SetOffset(o.x, o.y), o.expected);
    chart.GetOffset(x, y);
    EXPECT_EQ(x, o.expected == S_OK ? o.x : 3);
    EXPECT_EQ(y, o.expected == S_OK ? o.y : 4);
  }
  EXPECT_EQ(chart.ApplyTextureCoordinates(nullptr), E_INVALIDARG);
}

TEST(QORVisFaceChart, WritesTextureCoordinatesOnlyWhereTheFaceCanBeEdited) {
  float buffer[12] = {0.1f, 0.2f, 0, 0.3f, 0.4f, 0, 0.5f, 0.6f, 0, 0.7f, 0.8f, 0};
  Ref<QOR3DPlanarFaceGP> face(MakeQuad({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}));
  Ref<QORSurfacicRep> rep(MakeSurfacicRep<QOR3DPlanarFaceGP>({}, 0));
  rep->AddGP(face.get());
  QORVisFaceChart chart(face.get(), rep.get());
  // Out of edit mode, nothing is written, and that is said.
  EXPECT_EQ(chart.ApplyTextureCoordinates(buffer), E_FAIL);
  EXPECT_TRUE(face->GetTextureCoordinates().empty());
  rep->SetEditMode(1);
  face->SetVertexBufferReadOnly(true);
  EXPECT_EQ(chart.ApplyTextureCoordinates(buffer), E_FAIL);
  face->SetVertexBufferReadOnly(false);
  ASSERT_EQ(chart.ApplyTextureCoordinates(buffer), S_OK);
  EXPECT_EQ(face->GetTextureDimension(), 3);
  EXPECT_EQ(face->GetTextureCoordinates(), std::vector<float>(buffer, buffer + 12));
}

TEST(QORVisFaceChart, StripsAndFansFlattenLikeTriangles) {
  Ref<QOR3DPlanarFaceGP> strip(new QOR3DPlanarFaceGP({0, 0, 0, 10, 0, 0, 0, 5, 0, 10, 5, 0}, {}, {0, 0, 1}));
  strip->AddStrip({0, 1, 2, 3});
  Ref<QOR3DPlanarFaceGP> fan(new QOR3DPlanarFaceGP({0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0}, {}, {0, 0, 1}));
  fan->AddFan({0, 1, 2, 3});
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  for (QOR3DPlanarFaceGP* face : {strip.get(), fan.get()}) {
    QORVisFaceChart chart(face, rep.get());
    ASSERT_EQ(chart.GetNbVertices(), 4);
    EXPECT_NEAR(chart.GetWidth(), 5, 1e-4);
    EXPECT_NEAR(chart.GetHeight(), 10, 1e-4);
    ExpectInsideBox(chart);
  }
}

TEST(QORVisChartCollection, AppendsOwnsAndAddsAreas) {
  bool deleted[2] = {false, false};
  {
    QORVisChartCollection collection;
    EXPECT_EQ(collection.Append(nullptr), -1);
    EXPECT_EQ(collection.Append(new HeightChart(3, &deleted[0])), 1);
    EXPECT_EQ(collection.Append(new HeightChart(4, &deleted[1])), 1);
    EXPECT_EQ(collection.Size(), 2);
    EXPECT_FLOAT_EQ(collection.GetTotalArea(), 7);
    EXPECT_EQ(collection[2], nullptr);
    EXPECT_EQ(collection[-1], nullptr);
    EXPECT_FLOAT_EQ(collection[1]->GetHeight(), 4);
    collection.Empty();
    EXPECT_TRUE(deleted[0] && deleted[1]);
    EXPECT_EQ(collection.Size(), 0);
    EXPECT_FLOAT_EQ(collection.GetTotalArea(), 0);
    deleted[0] = false;
    collection.Append(new HeightChart(1, &deleted[0]));
  }
  EXPECT_TRUE(deleted[0]);
}

TEST(QORVisChartCollection, SortsTallestFirstWithHeightsWithinOneCountedEqual) {
  struct Case {
    const char* name;
    std::vector<float> heights;
    std::vector<float> sorted;
  } cases[] = {
      {"close, shorter first", {10.4f, 10.9f}, {10.4f, 10.9f}},
      {"close, taller first", {10.9f, 10.4f}, {10.9f, 10.4f}},
      {"apart", {5, 20, 12}, {20, 12, 5}},
      {"mixed", {1, 30.2f, 30.7f, 2.5f}, {30.2f, 30.7f, 2.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QORVisChartCollection collection;
    for (float h : c.heights) collection.Append(new HeightChart(h));
    collection.SortChartsByHeight();
    for (size_t i = 0; i < c.sorted.size(); ++i)
      EXPECT_FLOAT_EQ(collection[static_cast<int>(i)]->GetHeight(), c.sorted[i]);
  }
}

// Heights far apart compare without overflow.
TEST(QORVisChartCollection, SortsHeightsBeyondTheRangeOfInt) {
  QORVisChartCollection collection;
  for (float h : {1.0f, 5e9f, 3e9f, 1e30f, 2.0f}) collection.Append(new HeightChart(h));
  collection.SortChartsByHeight();
  const float sorted[] = {1e30f, 5e9f, 3e9f, 2.0f, 1.0f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(collection[i]->GetHeight(), sorted[i]) << i;
}

// Triangles that repeat a vertex carry no surface: the chart is that of the
// face without them, at model scale.
TEST(QORVisFaceChart, TrianglesRepeatingAVertexAreSkipped) {
  Ref<QOR3DFaceGP> clean(MakeCylinderPatch(10, 30, 8, 3));
  std::vector<int> triangles = clean->GetTriangles();
  const std::vector<std::vector<int>> degenerate = {{0, 0, 1}, {5, 9, 5}, {7, 3, 3}, {4, 4, 4}, {35, 0, 0}};
  size_t at = 0;
  for (const auto& t : degenerate) {
    triangles.insert(triangles.begin() + std::ptrdiff_t(at), t.begin(), t.end());
    at = std::min(triangles.size(), at + 12);
  }
  Ref<QOR3DFaceGP> dirty(new QOR3DFaceGP(clean->GetVertices(), clean->GetNormals(), triangles));
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  QORVisFaceChart expected(clean.get(), rep.get());
  QORVisFaceChart chart(dirty.get(), rep.get());
  ASSERT_EQ(chart.GetNbVertices(), expected.GetNbVertices());
  EXPECT_NEAR(chart.GetWidth(), expected.GetWidth(), 1e-3);
  EXPECT_NEAR(chart.GetHeight(), expected.GetHeight(), 1e-3);
  EXPECT_LT(chart.GetHeight(), 31);
  ExpectIsometric(chart, *clean.get(), 1e-2);
}

TEST(QORVisFaceChartGenerator, OneChartPerPrimitiveUpToTheFirstNullRepresentation) {
  Ref<QORSurfacicRep> cube(MakeSurfacicRep(MakeCubeFaces(10), 1));
  cube->AddGP(nullptr);  // skipped
  Ref<TestLineGP> line(new TestLineGP);
  Ref<QOR3DCustomRep> custom(new QOR3DCustomRep);
  custom->AddGP(line.get());
  Ref<QORSurfacicRep> after(MakeSurfacicRep(MakeCubeFaces(1), 1));
  QORVisFaceChartGenerator generator;
  QORVisChartCollection collection;
  ASSERT_EQ(generator.Generate({cube.get(), custom.get(), nullptr, after.get()}, collection), S_OK);
  ASSERT_EQ(collection.Size(), 7);
  EXPECT_FLOAT_EQ(collection.GetTotalArea(), 600);
  EXPECT_EQ(collection[6]->GetNbVertices(), 0);
}

TEST(QORVisFaceChartGenerator, RefusesRepresentationsItCannotEditAndEmptiesTheCollection) {
  Ref<QORSurfacicRep> editable(MakeSurfacicRep(MakeCubeFaces(10), 1));
  Ref<QORSurfacicRep> locked(MakeSurfacicRep(MakeCubeFaces(10), 0));
  Ref<TestBagRep> bag(new TestBagRep);
  for (QOR3DRep* refused : std::initializer_list<QOR3DRep*>{locked.get(), bag.get()}) {
    QORVisFaceChartGenerator generator;
    QORVisChartCollection collection;
    collection.Append(new HeightChart(2));
    EXPECT_EQ(generator.Generate({editable.get(), refused}, collection), E_INVALIDARG);
    EXPECT_EQ(collection.Size(), 0);
    EXPECT_FLOAT_EQ(collection.GetTotalArea(), 0);
  }
}

TEST(QORVisFaceChartGenerator, MakesFacesEditableBeforeChartingThem) {
  // A face in a read-only buffer gets an editable one; a face that another
  // representation also holds is replaced by a copy in this one.
  Ref<QOR3DPlanarFaceGP> readOnly(MakeQuad({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}));
  readOnly->SetVertexBufferReadOnly(true);
  Ref<QOR3DPlanarFaceGP> shared(MakeQuad({0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 1}));
  Ref<QORSurfacicRep> rep(new QORSurfacicRep);
  rep->SetEditMode(1);
  rep->AddGP(readOnly.get());
  rep->AddGP(shared.get());
  Ref<QOR3DCustomRep> other(new QOR3DCustomRep);
  other->AddGP(shared.get());

  QORVisFaceChartGenerator generator;
  QORVisChartCollection collection;
  ASSERT_EQ(generator.Generate({rep.get()}, collection), S_OK);
  EXPECT_FALSE(readOnly->IsVertexBufferReadOnly());
  EXPECT_EQ(rep->GetGP(0), readOnly.get());
  EXPECT_NE(rep->GetGP(1), shared.get());
  EXPECT_EQ(other->GetGP(0), shared.get());
  EXPECT_EQ(shared->GetAggregationCount(), 1);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(static_cast<QOR3DFaceGP*>(rep->GetGP(1)), rep.get()),
            QOR3DFaceGPEditHelper::EditionPossible);
  ASSERT_EQ(collection.Size(), 2);
  std::vector<float> coordinates(12, 0.5f);
  ASSERT_EQ(collection[1]->ApplyTextureCoordinates(coordinates.data()), S_OK);
  EXPECT_EQ(static_cast<QOR3DFaceGP*>(rep->GetGP(1))->GetTextureDimension(), 3);
  EXPECT_TRUE(shared->GetTextureCoordinates().empty());
}
