// The parameterization operator, mesh services, face editing and axis
// systems of the tessellation stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "QOR3DFaceGPEditHelper.h"
#include "QOR3DRep.h"
#include "QORMathAxis.h"
#include "QORMathTransformation.h"
#include "QORParamOperator.h"
#include "QORVisMeshServices.h"

namespace {

struct Mesh {
  std::vector<int> triangles, neighbours;
  std::vector<double> vertices;
};

}  // namespace

TEST(QORParamOperator, RunsOnlyOnOneOpenPieceWithArea) {
  const Mesh square{{0, 1, 2, 0, 2, 3}, {-1, -1, 1, 0, -1, -1}, {0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 3, 0}};
  // A closed tetrahedron: every edge has a neighbour.
  const Mesh closed{{0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2},
                    {3, 2, 1, 0, 2, 3, 0, 3, 1, 1, 2, 0},
                    {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const Mesh twoPieces{
      {0, 1, 2, 3, 4, 5}, {-1, -1, -1, -1, -1, -1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0}};
  const Mesh flat{{0, 1, 2}, {-1, -1, -1}, {0, 0, 0, 1, 0, 0, 2, 0, 0}};
  const Mesh unused{{0, 1, 2}, {-1, -1, -1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 9, 9}};
  const Mesh badIndex{{0, 1, 7}, {-1, -1, -1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}};
  struct Case {
    const char* name;
    const Mesh& mesh;
    int mode;
    int expected;
  } cases[] = {{"square", square, 1, 0},        {"other mode", square, 2, 1}, {"closed", closed, 1, 2},
               {"two pieces", twoPieces, 1, 2}, {"flat", flat, 1, 2},         {"unused vertex", unused, 1, 2},
               {"bad index", badIndex, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int nbTriangles = static_cast<int>(c.mesh.triangles.size() / 3);
    const int nbVertices = static_cast<int>(c.mesh.vertices.size() / 3);
    QORParamOperator op(c.mesh.triangles.data(), c.mesh.neighbours.data(), c.mesh.vertices.data(),
                        nbTriangles, nbVertices, c.mode);
    EXPECT_EQ(op.Run(nullptr), c.expected);
    double u = -7, v = -7;
    EXPECT_EQ(op.GetUVforVertex(0, u, v), c.expected == 0);
    if (c.expected != 0) {
      EXPECT_EQ(u, -7);
      continue;
    }
    double uMin, vMin, uMax, vMax;
    op.GetUVLimits(uMin, vMin, uMax, vMax);
    // The square keeps its size; the longest boundary edge lies along u.
    EXPECT_NEAR(uMax - uMin, 4, 1e-6);
    EXPECT_NEAR(vMax - vMin, 3, 1e-6);
    EXPECT_FALSE(op.GetUVforVertex(nbVertices, u, v));
  }
}

TEST(QORVisMeshServices, TurnsStripsAndFansIntoTrianglesOfOneWinding) {
  QOR3DFaceGP* face = new QOR3DFaceGP(std::vector<float>(15, 0.0f), {}, {0, 1, 2});
  face->AddStrip({0, 1, 2, 3, 4});
  face->AddFan({4, 0, 1});
  int count = 0;
  std::vector<int> offsets;
  ASSERT_EQ(QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, count, offsets), S_OK);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(offsets, (std::vector<int>{0, 3, 6, 0, 3, 6, 6, 3, 9, 6, 9, 12, 12, 0, 3}));
  face->AddFan({0, 1, 5});
  EXPECT_EQ(QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, count, offsets), E_INVALIDARG);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(QORVisMeshServices::TransformFaceIntoSimpleTriangles(nullptr, count, offsets), E_INVALIDARG);
  face->Release();
}

// An index is checked before it becomes an offset: one past INT_MAX / 3
// would overflow the multiplication.
TEST(QORVisMeshServices, RefusesIndicesOutsideTheVerticesBeforeTurningThemIntoOffsets) {
  enum class Where { Triangles, Strip, Fan };
  const int kIndices[] = {
      1000000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 715827883, -1, 5};
  for (Where where : {Where::Triangles, Where::Strip, Where::Fan})
    for (int index : kIndices) {
      SCOPED_TRACE(testing::Message() << "in " << int(where) << ": " << index);
      QOR3DFaceGP* face = new QOR3DFaceGP(
          std::vector<float>(15, 0.0f), {},
          where == Where::Triangles ? std::vector<int>{0, index, 2} : std::vector<int>{0, 1, 2});
      if (where == Where::Strip) face->AddStrip({0, 1, 2, index});
      if (where == Where::Fan) face->AddFan({index, 1, 2});
      int count = -7;
      std::vector<int> offsets{42};
      EXPECT_EQ(QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, count, offsets), E_INVALIDARG);
      EXPECT_EQ(count, -7);
      EXPECT_EQ(offsets, std::vector<int>{42});
      face->Release();
    }
}

TEST(QOR3DFaceGPEditHelper, AnswersAndEditsByTheFaceAndRepresentationState) {
  QOR3DFaceGP* face = new QOR3DFaceGP({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 2});
  QORSurfacicRep* rep = new QORSurfacicRep;
  QOR3DCustomRep* other = new QOR3DCustomRep;
  rep->AddGP(face);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(face, rep), QOR3DFaceGPEditHelper::EditionImpossible);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(face, other), QOR3DFaceGPEditHelper::EditionImpossible);
  rep->SetEditMode(1);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(face, rep), QOR3DFaceGPEditHelper::EditionPossible);
  face->SetVertexBufferReadOnly(true);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(face, rep),
            QOR3DFaceGPEditHelper::EditionAfterVBEdition);
  other->AddGP(face);
  EXPECT_EQ(QOR3DFaceGPEditHelper::IsEditionPossible(face, rep),
            QOR3DFaceGPEditHelper::EditionAfterDuplication);

  const float st[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  {
    QOR3DFaceGPEditHelper helper;
    EXPECT_EQ(helper.SetTextureCoordinates(st, 3), E_UNEXPECTED);
    ASSERT_EQ(helper.Reset(face, rep), S_OK);
    EXPECT_EQ(helper.SetTextureCoordinates(st, 3), E_FAIL);  // read-only buffer
    ASSERT_EQ(helper.ResetExtended(face, rep, QOR3DFaceGPEditHelper::ReplaceByDuplicateIfMultiAggreg), S_OK);
    QOR3DFaceGP* copy = helper.GetFace();
    EXPECT_NE(copy, face);
    EXPECT_EQ(rep->GetGP(0), copy);
    EXPECT_EQ(face->GetAggregationCount(), 1);
    ASSERT_EQ(helper.SetTextureCoordinates(st, 3), S_OK);
    EXPECT_EQ(copy->GetTextureCoordinates(), std::vector<float>(st, st + 9));
    EXPECT_TRUE(face->GetTextureCoordinates().empty());
  }
  rep->Release();
  other->Release();
  face->Release();
}

// The representation answers which primitives it holds by an index kept
// with its list: a primitive held in several places is replaced place by
// place, first place first, and is held until its last place is taken.
TEST(QOR3DCustomRep, KnowsWhatItHoldsPlaceByPlace) {
  QOR3DFaceGP* a = new QOR3DFaceGP({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 2});
  QOR3DFaceGP* b = new QOR3DFaceGP({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 2});
  QOR3DFaceGP* c = new QOR3DFaceGP({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 2});
  QOR3DCustomRep* rep = new QOR3DCustomRep;
  for (QORGraphicPrimitive* gp : std::vector<QORGraphicPrimitive*>{a, nullptr, b, a, a})
    ASSERT_EQ(rep->AddGP(gp), S_OK);
  EXPECT_TRUE(rep->HoldsGP(a));
  EXPECT_TRUE(rep->HoldsGP(b));
  EXPECT_FALSE(rep->HoldsGP(c));
  EXPECT_FALSE(rep->HoldsGP(nullptr));
  EXPECT_EQ(a->GetAggregationCount(), 3);
  EXPECT_EQ(rep->ReplaceGP(c, b), E_INVALIDARG);  // c is not held

  const struct {
    QORGraphicPrimitive *gp, *replacement;
    std::vector<QORGraphicPrimitive*> after;
    bool holdsA;
  } steps[] = {
      {a, c, {c, nullptr, b, a, a}, true}, {a, b, {c, nullptr, b, b, a}, true},
      {b, a, {c, nullptr, a, b, a}, true}, {a, a, {c, nullptr, a, b, a}, true},
      {a, c, {c, nullptr, c, b, a}, true}, {a, b, {c, nullptr, c, b, b}, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    ASSERT_EQ(rep->ReplaceGP(steps[i].gp, steps[i].replacement), S_OK);
    std::vector<QORGraphicPrimitive*> held;
    for (int k = 0; k < rep->GetGPCount(); ++k) held.push_back(rep->GetGP(k));
    EXPECT_EQ(held, steps[i].after);
    EXPECT_EQ(rep->HoldsGP(a), steps[i].holdsA);
    EXPECT_TRUE(rep->HoldsGP(b) && rep->HoldsGP(c));
  }
  EXPECT_EQ(rep->ReplaceGP(a, c), E_INVALIDARG);
  EXPECT_EQ(a->GetAggregationCount(), 0);
  EXPECT_EQ(b->GetAggregationCount(), 2);
  EXPECT_EQ(c->GetAggregationCount(), 2);
  rep->Release();
  EXPECT_EQ(b->GetAggregationCount(), 0);
  a->Release();
  b->Release();
  c->Release();
}

TEST(QORMathTransformation, ExpressesPointsInAnAxisSystem) {
  const QORMathAxis axis({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(axis.IsValid());
  QORMathTransformation toAxis;
  ASSERT_TRUE(axis.GetTransformationInto(toAxis));
  const QORMathPoint local = toAxis * QORMathPoint(1, 5, 7);
  EXPECT_NEAR(local.GetX(), 3, 1e-12);
  EXPECT_NEAR(local.GetY(), 0, 1e-12);
  EXPECT_NEAR(local.GetZ(), 4, 1e-12);
  const QORMathAxis degenerate({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  EXPECT_FALSE(degenerate.IsValid());
  const QORMathTransformation before = QORMathTransformation::FromCoef({2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 1});
  QORMathTransformation untouched = before;
  EXPECT_FALSE(degenerate.GetTransformationInto(untouched));
  EXPECT_EQ(untouched.GetCoef(), before.GetCoef());
}
