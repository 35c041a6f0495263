// The geometry services on bodies that OpenCASCADE builds (a box, planar
// faces, line edges, vertices), against centres, normals and directions
// worked out by hand.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <string>

#include "LumoCSGenUXGeometryServices.h"
#include "OvnParameters.h"
#include "QORGeometryOCCT.h"
#include "QORIBRepAccess.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"
#include "QORPathElement.h"
#include "QORTolerance.h"
#include "QORTopData.h"

#include "QORMathExpect.h"

namespace {

constexpr double kEps = 1e-9;

using qortest::ExpectPoint;
using qortest::ExpectVector;

// A selected B-rep element: a body, and one of its cells or none.
class TestBRepAccess : public QORIBRepAccess {
 public:
  // Both handles are taken by value and moved into the members, so the element keeps its body and
  // cell alive for as long as a path refers to it. A null cell stands for a selection of the whole
  // body.
  TestBRepAccess(QORBody_var body, QORCell_var cell) : body_(std::move(body)), cell_(std::move(cell)) {}
  QORCell_var GetSelectingCell() override { return cell_; }
  QORBody_var GetBody() override { return body_; }

 protected:
  // The result travels as void*, so it must be cast to the QORIBRepAccess part of the object
  // before it is returned: the caller reads the pointer as that type. Other identifiers go on to
  // the base class.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIBRepAccess) return static_cast<QORIBRepAccess*>(this);
    return QORIBRepAccess::QueryOwnInterface(iid);
  }

 private:
  QORBody_var body_;
  QORCell_var cell_;
};

// Any object of the path that is neither a body nor a B-rep element.
class Other : public QORBaseUnknown {};

// A path of a root object and then leaf, each with a reference of the path.
QORPathElement_var PathTo(QORBaseUnknown* leaf) {
  // The new object starts with a reference of its creator and the handle adds one of its own.
  // Releasing the first leaves the handle as sole owner, so the path goes away with the last copy
  // of the handle.
  QORPathElement* raw = new QORPathElement;
  QORPathElement_var path(raw);
  raw->Release();
  // The root comes first, so a leaf has to be found behind an object that offers neither body nor
  // cell. With a null leaf the path holds the root alone, which gives the tests a path without any
  // geometry.
  QORBaseUnknown* root = new Other;
  path->AddChildElement(root);
  root->Release();
  if (leaf) path->AddChildElement(leaf);
  return path;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty factory. The
// helpers wrap an OpenCASCADE shape into a body of that factory, which keeps the expected
// coordinates easy to work out from the arguments.
class LumoCSGenUXGeometryServicesTest : public testing::Test {
 protected:
  QORBody_var Make(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  // Runs from corner (1,1,1) to (3,5,7), so its centre is (2,3,4). The three different side
  // lengths make swapped coordinates show up.
  QORBody_var Box() { return Make(BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 2, 4, 6).Shape()); }
  QORBody_var Segment(const gp_Pnt& a, const gp_Pnt& b) { return Make(BRepBuilderAPI_MakeEdge(a, b).Edge()); }
  QORBody_var Point(double x, double y, double z) {
    return Make(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
  }
  // The square [0, side]² of the plane z = height, normal +z.
  static TopoDS_Face Square(double height, double side) {
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, height), gp::DZ()), 0, side, 0, side).Face();
  }

  QORGeoFactory_var factory_ = QORGeoFactory::Create(0.001);
};

// A box answers 2 here although it holds a volume, while GetHigherDimensionFromBody answers 3 for
// the same box. Callers that must tell solids from surfaces need the latter.
TEST_F(LumoCSGenUXGeometryServicesTest, DimensionOfBodiesAnswersVolumesAsSurfaces) {
  const struct {
    const char* what;
    QORBody_var body;
    short dimension;
  } rows[] = {
      {"vertex", Point(1, 2, 3), 0},
      {"line edge", Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)), 1},
      {"planar face", Make(Square(0, 1)), 2},
      {"box", Box(), 2},
      {"null body", nullptr, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Preset to a value that no row expects, so the -1 of the null body is known to be written by
    // the call and not left over.
    short dimension = 42;
    LumoCSGenUXGeometryServices::GetDimensionFromBody(row.body, dimension);
    EXPECT_EQ(dimension, row.dimension);
  }
}

// The dimension is both input and output, and the result is the larger of the two: a floor of 3
// stays 3 over an edge, and 0 becomes 2 over a face. A null body leaves the floor alone and still
// answers S_OK.
TEST_F(LumoCSGenUXGeometryServicesTest, HigherDimensionOnlyRaisesTheCallersFloor) {
  const struct {
    const char* what;
    QORBody_var body;
    short initial;
    short expected;
  } rows[] = {
      {"curves under a floor of 3", Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)), 3, 3},
      {"box from unknown", Box(), -1, 3},
      {"face from a point", Make(Square(0, 1)), 0, 2},
      {"null body", nullptr, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    short dimension = row.initial;
    EXPECT_EQ(LumoCSGenUXGeometryServices::GetHigherDimensionFromBody(row.body, dimension), S_OK);
    EXPECT_EQ(dimension, row.expected);
  }
}

// The compound has a face at z = 0, an edge at z = 5 and a face at z = 2, in that order. Dimension
// 2 matches the first and the third, and the result must be the third, despite the word First in
// the method names.
TEST_F(LumoCSGenUXGeometryServicesTest, FirstGeometryComesFromTheLastMatchingDomain) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  builder.Add(compound, Square(0, 1));
  builder.Add(compound, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 5), gp_Pnt(1, 0, 5)).Edge());
  // Reversed as well as moved, so the chosen domain can be recognised by its orientation of -1 in
  // addition to its height.
  builder.Add(compound, Square(2, 1).Reversed());
  const QORBody_var body = Make(compound);

  QORGeometry_var geometry;
  short orientation = 0;
  ASSERT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 2, geometry, orientation), S_OK);
  // Building a plane handle from the geometry asks the object for that interface; the handle stays
  // empty when the geometry is of another kind, which the next line checks.
  const QORPlane_var plane(geometry.get());
  ASSERT_TRUE(plane);
  ExpectPoint(plane->GetMathPlane().GetOrigin(), 0, 0, 2);  // domain 3, not domain 1
  EXPECT_EQ(orientation, -1);

  QORCell_var cell;
  // The outputs are cleared between the two calls, otherwise the second one could pass with the
  // results of the first.
  geometry = nullptr;
  orientation = 0;
  ASSERT_EQ(
      LumoCSGenUXGeometryServices::GetFirstCellAndGeometryInDomains(body, 2, cell, geometry, orientation),
      S_OK);
  ASSERT_TRUE(QORFace_var(cell.get()));
  QORMathPoint centre;
  ASSERT_EQ(cell->GetPoint(centre), S_OK);
  // The middle of the unit square at height 2, which proves that the returned cell belongs to the
  // same domain as the geometry.
  ExpectPoint(centre, 0.5, 0.5, 2);
  EXPECT_EQ(orientation, -1);

  // No domain of that dimension, or no body: nothing is written.
  QORGeometry_var untouched;
  orientation = 7;
  // The faces and the edge do have vertices, but none forms a domain of its own, so dimension 0
  // finds nothing.
  EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 0, untouched, orientation), E_FAIL);
  EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometry(nullptr, 2, untouched, orientation), E_FAIL);
  EXPECT_EQ(
      LumoCSGenUXGeometryServices::GetFirstCellAndGeometryInDomains(nullptr, 2, cell, untouched, orientation),
      E_FAIL);
  EXPECT_FALSE(untouched);
  // The 7 set before the three failing calls is still there, so a caller may keep an earlier
  // result when E_FAIL comes back.
  EXPECT_EQ(orientation, 7);
}

// The two lookups differ when a cell has no definite side. GetFirstGeometry multiplies the cell's
// 2 by the geometry's 1 and returns 2, whereas GetFirstCellAndGeometryInDomains ignores the cell's
// 2 and returns 1. Code that uses the orientation as a sign must expect the 2.
TEST_F(LumoCSGenUXGeometryServicesTest, UnknownCellOrientationIsOnlyMultipliedByGetFirstGeometry) {
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  // An internal face is neither forward nor reversed in its shell, which is how the unknown
  // orientation is produced.
  builder.Add(shell, Square(0, 1).Oriented(TopAbs_INTERNAL));
  const QORBody_var body = Make(shell);

  QORGeometry_var geometry;
  short orientation = 0;
  ASSERT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 2, geometry, orientation), S_OK);
  EXPECT_EQ(orientation, 2);  // 2 x 1
  QORCell_var cell;
  ASSERT_EQ(
      LumoCSGenUXGeometryServices::GetFirstCellAndGeometryInDomains(body, 2, cell, geometry, orientation),
      S_OK);
  EXPECT_EQ(orientation, 1);  // the geometry's own
}

// The result is a plain handle without an error code, so a missing dimension and a null body look
// alike to the caller: both give an empty handle, as a lone vertex does when asked for an edge.
TEST_F(LumoCSGenUXGeometryServicesTest, FirstCellOfADimension) {
  const QORBody_var box = Box();
  const QORCell_var vertex = LumoCSGenUXGeometryServices::GetFirstCellFromBody(box, 0);
  ASSERT_TRUE(QORVertex_var(vertex.get()));
  EXPECT_TRUE(QORVolume_var(LumoCSGenUXGeometryServices::GetFirstCellFromBody(box, 3).get()));
  EXPECT_FALSE(LumoCSGenUXGeometryServices::GetFirstCellFromBody(Point(0, 0, 0), 1));
  EXPECT_FALSE(LumoCSGenUXGeometryServices::GetFirstCellFromBody(nullptr, 0));
}

// The way to the centre depends on the body: the point of a vertex, the middle of an edge, here
// (4,2,0) / 2 = (2,1,0), the middle of a face, the gravity centre of a box. A plane without limits
// has no middle, so the origin of its axes, (5,6,7), is used.
TEST_F(LumoCSGenUXGeometryServicesTest, DimensionalCentreOfEachKindOfBody) {
  const struct {
    const char* what;
    QORBody_var body;
    double x, y, z;
  } rows[] = {
      {"vertex", Point(1, 2, 3), 1, 2, 3},
      {"line edge", Segment(gp_Pnt(0, 0, 0), gp_Pnt(4, 2, 0)), 2, 1, 0},
      {"planar face", Make(Square(1, 2)), 1, 1, 1},
      {"box (gravity centre)", Box(), 2, 3, 4},
      {"face without limits",
       Make(BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(5, 6, 7), gp::DZ(), gp::DX()))).Face()), 5, 6, 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QORBody_var body = row.body;
    // Negative coordinates occur in no row, so a call that returned S_OK without writing would
    // fail the comparison.
    QORMathPoint centre(-1, -1, -1);
    ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(body, centre), S_OK);
    ExpectPoint(centre, row.x, row.y, row.z);
  }
  QORBody_var null;
  QORMathPoint centre(-1, -1, -1);
  EXPECT_EQ(LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(null, centre), E_FAIL);
  BRep_Builder builder;
  TopoDS_Compound empty;
  builder.MakeCompound(empty);
  QORBody_var nothing = Make(empty);
  // A body without any cell fails just like a null one, and the check below shows that neither
  // touches the centre.
  EXPECT_EQ(LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(nothing, centre), E_FAIL);
  ExpectPoint(centre, -1, -1, -1);
}

TEST_F(LumoCSGenUXGeometryServicesTest, GravityCentreOfBodies) {
  QORMathPoint centre;
  ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(Point(7, 8, 9), centre), S_OK);
  ExpectPoint(centre, 7, 8, 9);
  ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(Box(), centre), S_OK);
  ExpectPoint(centre, 2, 3, 4);
  const TopoDS_Wire corner =
      BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0)).Wire();  // two equal legs
  ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(Make(corner), centre), S_OK);
  // The legs have their middles at (1,0,0) and (2,1,0) and equal length 2, so the weighted mean is
  // (1.5, 0.5, 0). Averaging the three corners would give x = 4/3 instead.
  ExpectPoint(centre, 1.5, 0.5, 0);

  BRep_Builder builder;
  TopoDS_Compound empty;
  builder.MakeCompound(empty);
  centre = QORMathPoint(-1, -1, -1);
  EXPECT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(Make(empty), centre), E_FAIL);
  EXPECT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(nullptr, centre), E_FAIL);
  ExpectPoint(centre, -1, -1, -1);
}

// The direction is the normal for a face and the tangent for an edge. A vertex has neither, and
// both methods then answer S_OK with the direction as it was, so the code alone does not tell
// whether a direction was found.
TEST_F(LumoCSGenUXGeometryServicesTest, FirstCellCentreAndDirection) {
  const struct {
    const char* what;
    QORBody_var body;
    double x, y, z;     // point
    double nx, ny, nz;  // direction (untouched for a vertex)
  } rows[] = {
      {"planar face", Make(Square(3, 2)), 1, 1, 3, 0, 0, 1},
      {"line edge", Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 6, 0)), 0, 3, 0, 0, 1, 0},
      {"vertex", Point(4, 5, 6), 4, 5, 6, 9, 9, 9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QORMathPoint point;
    // Not a unit vector on purpose: no computed direction can equal (9,9,9), so finding it
    // afterwards proves that nothing was written.
    QORMathDirection direction(9, 9, 9);
    ASSERT_EQ(LumoCSGenUXGeometryServices::GetFirstCellCenterAndNormal(row.body, point, direction), S_OK);
    ExpectPoint(point, row.x, row.y, row.z);
    ExpectVector(direction, row.nx, row.ny, row.nz);
    QORMathDirection only(9, 9, 9);
    ASSERT_EQ(LumoCSGenUXGeometryServices::GetMathDirectionFromBody(row.body, only), S_OK);
    ExpectVector(only, row.nx, row.ny, row.nz);
  }
  QORMathPoint point;
  QORMathDirection direction;
  EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstCellCenterAndNormal(nullptr, point, direction), E_FAIL);
}

// For a box the centre is set but the normal keeps its (9,9,9), again with S_OK: a volume has no
// single normal.
TEST_F(LumoCSGenUXGeometryServicesTest, FirstGeometryCentreOfAVolumeIsItsGravityCentre) {
  QORMathPoint centre;
  QORMathDirection normal(9, 9, 9);
  ASSERT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(Box(), centre, normal), S_OK);
  ExpectPoint(centre, 2, 3, 4);
  ExpectVector(normal, 9, 9, 9);

  // A face lying reversed in its body: the normal follows the body's side.
  ASSERT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(Make(Square(1, 2).Reversed()),
                                                                         centre, normal),
            S_OK);
  ExpectPoint(centre, 1, 1, 1);
  // The plane underneath still has its normal along +z; the -1 of the reversed face turns it to
  // (0,0,-1).
  ExpectVector(normal, 0, 0, -1);
  EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(nullptr, centre, normal), E_FAIL);
}

// The vertex body is built by way of a point object in the factory. That point has to be removed
// again before the call returns, or each call would leave one more object behind.
TEST_F(LumoCSGenUXGeometryServicesTest, BodyFromAPointLeavesNothingInTheFactory) {
  QORTopData data(nullptr);
  QORBody_var body;
  ASSERT_EQ(
      LumoCSGenUXGeometryServices::CreateBodyFromMathPoint(factory_, &data, QORMathPoint(1, -2, 3), body),
      S_OK);
  ASSERT_TRUE(body);
  EXPECT_EQ(factory_->GetNbHeldObjects(), 0);  // the temporary point is gone
  int v = 0, e = 0, f = 0, s = 0;
  body->GetCellsNumber(v, e, f, s);
  EXPECT_EQ(v, 1);
  QORMathPoint centre;
  ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(body, centre), S_OK);
  ExpectPoint(centre, 1, -2, 3);

  QORBody_var untouched;
  QORGeoFactory_var none;
  // Both the topology data and the factory are required; without either the call fails and leaves
  // the body handle empty.
  EXPECT_EQ(
      LumoCSGenUXGeometryServices::CreateBodyFromMathPoint(factory_, nullptr, QORMathPoint(), untouched),
      E_FAIL);
  EXPECT_EQ(LumoCSGenUXGeometryServices::CreateBodyFromMathPoint(none, &data, QORMathPoint(), untouched),
            E_FAIL);
  EXPECT_FALSE(untouched);
}

// The flag and the return code agree here: a line gives 1 with S_OK, an arc gives 0 with E_FAIL.
// The line is written just in the first case.
TEST_F(LumoCSGenUXGeometryServicesTest, LinearCurveGivesItsLine) {
  unsigned char linear = 9;
  QORMathLine line;
  const QORBody_var segment = Segment(gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 7));
  ASSERT_EQ(LumoCSGenUXGeometryServices::IsALinearCurve(factory_, segment, linear, &line, nullptr), S_OK);
  EXPECT_EQ(linear, 1);
  ExpectPoint(line.GetOrigin(), 1, 2, 3);
  ExpectVector(line.GetDirection(), 0, 0, 1);

  linear = 9;
  // The line argument is optional: with a null pointer the call still answers whether the curve is
  // straight.
  EXPECT_EQ(LumoCSGenUXGeometryServices::IsALinearCurve(factory_, segment, linear, nullptr, nullptr), S_OK);
  EXPECT_EQ(linear, 1);

  // An arc of the unit circle from 0 to 1 radian: one edge like the segment, but curved, so the
  // refusal is due to the shape and not to the number of cells.
  const QORBody_var arc =
      Make(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(gp::XOY(), 1), 0, 1, true).Value()).Edge());
  QORMathLine untouched(QORMathPoint(5, 5, 5), QORMathVector(0, 1, 0));
  EXPECT_EQ(LumoCSGenUXGeometryServices::IsALinearCurve(factory_, arc, linear, &untouched, nullptr), E_FAIL);
  EXPECT_EQ(linear, 0);
  ExpectPoint(untouched.GetOrigin(), 5, 5, 5);
}

// Turning a plane over negates its second direction and its normal together, and keeps origin and
// first direction. The axes stay right-handed: (1,0,0) x (0,-1,0) = (0,0,-1). Negating the normal
// alone would break that.
TEST_F(LumoCSGenUXGeometryServicesTest, PlanarSurfaceIsTurnedOverWhenItsFaceIsReversed) {
  unsigned char planar = 9;
  QORMathPlane plane;
  ASSERT_EQ(
      LumoCSGenUXGeometryServices::IsAPlanarSurface(factory_, Make(Square(2, 1)), planar, plane, nullptr),
      S_OK);
  EXPECT_EQ(planar, 1);
  ExpectPoint(plane.GetOrigin(), 0, 0, 2);
  ExpectVector(plane.GetFirstDirection(), 1, 0, 0);
  ExpectVector(plane.GetSecondDirection(), 0, 1, 0);
  ExpectVector(plane.GetNormal(), 0, 0, 1);

  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  builder.Add(shell, Square(2, 1).Reversed());
  ASSERT_EQ(LumoCSGenUXGeometryServices::IsAPlanarSurface(factory_, Make(shell), planar, plane, nullptr),
            S_OK);
  EXPECT_EQ(planar, 1);
  ExpectPoint(plane.GetOrigin(), 0, 0, 2);
  ExpectVector(plane.GetFirstDirection(), 1, 0, 0);
  ExpectVector(plane.GetSecondDirection(), 0, -1, 0);
  ExpectVector(plane.GetNormal(), 0, 0, -1);

  planar = 9;
  EXPECT_EQ(LumoCSGenUXGeometryServices::IsAPlanarSurface(nullptr, Make(shell), planar, plane, nullptr),
            E_FAIL);
  // The flag was 9 before the call, so it is cleared even when the factory is missing; a caller
  // that reads just the flag gets "not planar".
  EXPECT_EQ(planar, 0);
  EXPECT_EQ(LumoCSGenUXGeometryServices::IsAPlanarSurface(factory_, nullptr, planar, plane, nullptr), E_FAIL);

  // A box is no planar shell.
  EXPECT_EQ(LumoCSGenUXGeometryServices::IsAPlanarSurface(factory_, Box(), planar, plane, nullptr), S_OK);
  // A body that is not planar is an ordinary answer with S_OK, unlike IsALinearCurve, which
  // reports a curved edge with E_FAIL.
  EXPECT_EQ(planar, 0);
}

// The answer is in the status, not in the return code: 1 for the closed planar square, 2 for the
// straight edge, 0 for a wire that leaves its plane and for a null body. Testing for S_OK tells a
// caller nothing here.
TEST_F(LumoCSGenUXGeometryServicesTest, PlanarWireStatusIsAlwaysAnsweredWithSOk) {
  const struct {
    const char* what;
    QORBody_var body;
    int status;
  } rows[] = {
      {"closed square",
       Make(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 1), gp_Pnt(2, 0, 1), gp_Pnt(2, 2, 1), gp_Pnt(0, 2, 1),
                                       true)
                .Wire()),
       1},
      {"line edge", Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)), 2},
      {"skew wire",
       Make(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 1))
                .Wire()),
       0},
      {"null body", nullptr, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QORMathPlane plane;
    int status = 42;
    EXPECT_EQ(LumoCSGenUXGeometryServices::IsAPlanarWire(factory_, row.body, plane, status, 0, 0, nullptr),
              S_OK);
    EXPECT_EQ(status, row.status);
  }
}

// The path is searched for a cell, which may be an element of the path or be offered by a B-rep
// access. Dimension, type name and tag are then written together, or none of them is.
TEST_F(LumoCSGenUXGeometryServicesTest, BRepDimensionOfASelection) {
  const QORBody_var box = Box();
  QORListPtrQORCell edges;
  box->GetAllCells(edges, 1);
  QORCell_var edge(edges[1]);
  QORListPtrQORCell faces;
  box->GetAllCells(faces, 2);
  QORCell_var face(faces[1]);

  // Returns the element as the general object a path takes. The creator's reference is released
  // once the handle has its own, so the element lives as long as the handles and paths that hold
  // it.
  auto access = [](QORBody_var body, QORCell_var cell) {
    QORBaseUnknown* made = new TestBRepAccess(std::move(body), std::move(cell));
    QORBaseUnknown_var handle(made);
    made->Release();
    return handle;
  };
  const QORBaseUnknown_var edgeAccess = access(box, edge);
  const QORBaseUnknown_var bodyAccess = access(box, nullptr);
  const struct {
    const char* what;
    QORPathElement_var path;
    short dimension;
    const char* type;
    std::string tag;
  } rows[] = {
      {"B-rep element of an edge", PathTo(edgeAccess.get()), 1, "Edge",
       std::to_string(edge->GetPersistentTag())},
      {"face cell itself", PathTo(face.get()), 2, "Face", std::to_string(face->GetPersistentTag())},
      {"B-rep element of a whole body", PathTo(bodyAccess.get()), -7, "untouched", "untouched"},
      {"no cell on the path", PathTo(nullptr), -7, "untouched", "untouched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The presets are the sole sign of "nothing found", because the call answers S_OK in each row;
    // callers have to initialise the three outputs themselves.
    short dimension = -7;
    QORUnicodeString type("untouched"), tag("untouched");
    EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstBRepDimension(row.path.get(), dimension, type, tag), S_OK);
    EXPECT_EQ(dimension, row.dimension);
    EXPECT_EQ(std::string(type.ConvertToChar()), row.type);
    // The tag is the cell's persistent tag written as decimal text.
    EXPECT_EQ(std::string(tag.ConvertToChar()), row.tag);
  }
  short dimension = -7;
  QORUnicodeString type, tag;
  EXPECT_EQ(LumoCSGenUXGeometryServices::GetFirstBRepDimension(nullptr, dimension, type, tag), S_OK);
  EXPECT_EQ(dimension, -7);
}

// One path is tried for each kind of leaf: an access to the whole box, an access to one vertex of
// it, the body itself and an unrelated object. Neither method returns a code, so the outputs are
// what a caller has to go by.
TEST_F(LumoCSGenUXGeometryServicesTest, BodyAndGravityCentreBehindASelectionPath) {
  const QORBody_var box = Box();
  QORListPtrQORCell vertices;
  box->GetAllCells(vertices, 0);
  QORCell_var vertex(vertices[1]);
  QORMathPoint vertexPoint;
  ASSERT_EQ(vertex->GetPoint(vertexPoint), S_OK);

  QORBaseUnknown* made = new TestBRepAccess(box, nullptr);
  const QORBaseUnknown_var wholeBody(made);
  made->Release();
  made = new TestBRepAccess(box, vertex);
  const QORBaseUnknown_var oneVertex(made);
  made->Release();
  QORBaseUnknown* other = new Other;
  const QORBaseUnknown_var otherObject(other);
  other->Release();

  // Starts as another body, so the comparison below proves that the call replaced it.
  QORBody_var body = Point(0, 0, 0);
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(PathTo(wholeBody.get()).get(), body);
  // Pointer equality: the path hands out the very body that was selected, not a copy.
  EXPECT_EQ(body.get(), box.get());
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(PathTo(box.get()).get(), body);
  EXPECT_EQ(body.get(), box.get());
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(PathTo(otherObject.get()).get(), body);
  // The box from the call before must not survive: a path without body clears the handle instead
  // of leaving it.
  EXPECT_FALSE(body);
  // Filled again, so the null path also has something to clear.
  body = box;
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(nullptr, body);
  EXPECT_FALSE(body);

  QORMathPoint centre(-1, -1, -1);
  // The temporary path handle lives until the end of the full statement, long enough for the
  // reference passed here. Keeping that reference any longer would leave it dangling.
  LumoCSGenUXGeometryServices::ComputeGravityCenter(*PathTo(wholeBody.get()).get(), centre);
  ExpectPoint(centre, 2, 3, 4);
  LumoCSGenUXGeometryServices::ComputeGravityCenter(*PathTo(oneVertex.get()).get(), centre);
  // With a cell in the selection the centre is that of the vertex, not the (2,3,4) of the body it
  // belongs to.
  ExpectPoint(centre, vertexPoint.GetX(), vertexPoint.GetY(), vertexPoint.GetZ());
  centre = QORMathPoint(-1, -1, -1);
  LumoCSGenUXGeometryServices::ComputeGravityCenter(*PathTo(otherObject.get()).get(), centre);
  // Unlike the body handle, the centre is left as it was when the path leads to no geometry.
  ExpectPoint(centre, -1, -1, -1);
}

// The addresses are compared, since the result is a reference: without a context node it must be
// the shared default object itself, not an equal copy.
TEST_F(LumoCSGenUXGeometryServicesTest, ToleranceWithoutContextNodeIsTheDefault) {
  Ovn::Parameters request;
  EXPECT_EQ(&LumoCSGenUXGeometryServices::GetTolerance(request), &QORGetDefaultTolerance());
}

}  // namespace
