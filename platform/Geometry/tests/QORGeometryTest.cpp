// The geometric modeler over OpenCASCADE shapes, checked against values
// worked out by hand: cell counts and tags, domains and orientations, centres
// of gravity, evaluations, distances and the shape utilities.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <set>
#include <stdexcept>

#include "DvrTkCompatCtx.h"
#include "QORDvrTransaction.h"
#include "QORGSMUtilitiesBody.h"
#include "QORGeometryOCCT.h"
#include "QORTopOperators.h"

#include "QORMathExpect.h"
#include "QOROwned.h"

namespace {

// Absolute tolerance for values that are exact by hand up to rounding, such as areas, volumes and
// plane positions. The distance and split tests use looser bounds of their own, 1e-7 and 1e-6.
constexpr double kEps = 1e-9;

using qortest::ExpectPoint;
using qortest::ExpectVector;

using qortest::Owned;

// Gtest builds a new fixture for each test, so the factory starts empty every time; the check that
// one created point makes the held count 1 depends on that.
class QORGeometryTest : public testing::Test {
 protected:
  // Bodies are made inside factory_, which keeps its own hold on them, so a test may drop the
  // handle and still use a body an operator refers to.
  QORBody_var Make(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  QORBody_var Box(double dx, double dy, double dz) { return Make(BRepPrimAPI_MakeBox(dx, dy, dz).Shape()); }
  QORBody_var Segment(const gp_Pnt& a, const gp_Pnt& b) { return Make(BRepBuilderAPI_MakeEdge(a, b).Edge()); }
  // The bounds 0 to side are parameters measured from the plane's origin, so a corner sits at (0,
  // 0, z), not the centre. Square(1, 2) therefore has its centre at (1, 1, 1).
  static TopoDS_Face Square(double z, double side) {
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp::DZ()), 0, side, 0, side).Face();
  }

  // The argument is the length tolerance, read back in a later test: ends 0.0001 apart count as
  // one point, since that is below 0.001.
  QORGeoFactory_var factory_ = QORGeoFactory::Create(0.001);
};

// Counts, domains and tags of a box, and the two ways of numbering used by the modeler: domains
// and cell lists start at 1, the cell table starts at 0.
TEST_F(QORGeometryTest, BoxTopologyHasItsCellsDomainAndTags) {
  const QORBody_var box = Box(1, 2, 3);
  ASSERT_TRUE(box);
  int v = 0, e = 0, f = 0, s = 0;
  // Shared cells count once. Six faces with four edges each give 24 edge uses, but every edge
  // borders two faces, so 12 edges remain.
  box->GetCellsNumber(v, e, f, s);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(e, 12);
  EXPECT_EQ(f, 6);
  EXPECT_EQ(s, 1);
  int dimension = 0, homogeneous = 0;
  box->GetDimension(dimension, homogeneous);
  EXPECT_EQ(dimension, 3);
  EXPECT_EQ(homogeneous, 1);
  // The solid is the single domain, numbered 1; the numbers on either side of the valid range, 0
  // and 2, give a null handle and do not throw.
  ASSERT_EQ(box->GetNbDomains(), 1);
  EXPECT_EQ(box->GetDomain(1)->GetLowDimension(), 3);
  EXPECT_FALSE(box->GetDomain(0));
  EXPECT_FALSE(box->GetDomain(2));

  // The caller owns the table. Its 27 entries are 8 vertices, 12 edges, 6 faces and 1 volume, at
  // indices 0 to 26.
  const std::unique_ptr<QORCellHashTable> table = box->GetCellTable();
  ASSERT_EQ(table->Size(), 27);
  // A set drops duplicates, so a size of 27 proves that no two cells share a tag; the smallest
  // being 1 shows that 0 is not used as a tag here.
  std::set<int> tags;
  for (int i = 0; i < table->Size(); ++i) tags.insert(table->Get(i)->GetPersistentTag());
  EXPECT_EQ(tags.size(), 27u);
  EXPECT_EQ(*tags.begin(), 1);
  EXPECT_EQ(table->Get(0)->GetDimension(), 0);  // vertices first
  EXPECT_EQ(table->Get(26)->GetDimension(), 3);
  EXPECT_EQ(table->Get(27), nullptr);

  QORListPtrQORCell faces;
  // Unlike the table, this list is read from 1: Size() is 6, slot 0 yields null and faces[1] is
  // the first face.
  box->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 6);
  EXPECT_EQ(faces[0], nullptr);
  EXPECT_TRUE(QORFace_var(faces[1]));
  EXPECT_FALSE(QOREdge_var(faces[1]));  // another kind gives a null handle
  EXPECT_TRUE(QORCell_var(faces[1]));
}

// Each shape added directly to the compound becomes a domain, in the order of adding: face, edge,
// reversed face, vertex, hence the dimensions 2, 1, 2, 0.
TEST_F(QORGeometryTest, DomainsComeOutOfCompoundsInOrderWithTheirOrientation) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  builder.Add(compound, Square(0, 1));
  builder.Add(compound, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 5), gp_Pnt(1, 0, 5)).Edge());
  builder.Add(compound, Square(2, 1).Reversed());
  builder.Add(compound, BRepBuilderAPI_MakeVertex(gp_Pnt(7, 8, 9)).Vertex());
  const QORBody_var body = Make(compound);
  ASSERT_EQ(body->GetNbDomains(), 4);
  const int expected[] = {2, 1, 2, 0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(body->GetDomain(i)->GetLowDimension(), expected[i - 1]) << i;
  // homogeneous starts at 1 so that reading 0 proves it was written. The body's dimension is the
  // highest among its domains, here 2 from the faces, and mixed dimensions make it not
  // homogeneous.
  int dimension = 0, homogeneous = 1;
  body->GetDimension(dimension, homogeneous);
  EXPECT_EQ(dimension, 2);
  EXPECT_EQ(homogeneous, 0);

  // Zero is neither of the two senses, so a call that left the variable alone would fail the
  // checks below.
  short orientation = 0;
  // Domain 3 holds the square that was reversed when added, so its face is reported with -1, while
  // the untouched square in domain 1 gives 1.
  ASSERT_TRUE(body->GetDomain(3)->GetCell(1, &orientation));
  EXPECT_EQ(orientation, -1);
  ASSERT_TRUE(body->GetDomain(1)->GetCell(1, &orientation));
  EXPECT_EQ(orientation, 1);
  // The domain of a lone face has one cell, so number 2 is past its end and gives null.
  EXPECT_FALSE(body->GetDomain(1)->GetCell(2, &orientation));

  // The geometry keeps the cell's sense; the domain carries the reversal.
  QORGeometry_var geometry;
  short product = 1;
  // Dimension 2 is asked for, and domains 1 and 3 both match. The origin at z = 0 and the product
  // 1 show that domain 1 was taken; domain 3 would give z = 2.
  ASSERT_EQ(QORGSMUtilitiesBody::GetFirstGeometry(body.get(), 2, geometry, product), S_OK);
  EXPECT_EQ(product, 1);  // the first matching domain
  ExpectPoint(QORPlane_var(geometry.get())->GetMathPlane().GetOrigin(), 0, 0, 0);
}

// Type tests by name and by handle conversion, then the values the geometry reports back, then a
// spline that has to be recognised as a polyline.
TEST_F(QORGeometryTest, GeometryKindsAnswerTheirTypeTests) {
  const QORPoint_var point = factory_->CreateCartesianPoint(QORMathPoint(1, 2, 3));
  // The direction has length 2 and is normalised to (0, 1, 0). The line's parameter is therefore a
  // true length: parameter 3 from (1, 0, 0) gives (1, 3, 0), not (1, 6, 0).
  const QORLine_var line = factory_->CreateLine(QORMathPoint(1, 0, 0), QORMathDirection(0, 2, 0));
  const QORPlane_var plane =
      factory_->CreatePlane(QORMathPlane(QORMathPoint(0, 0, 4), QORMathVector(0, 0, 1)));
  ASSERT_TRUE(point && line && plane);
  // A zero vector cannot be normalised, so there is no line to make and the handle is null.
  EXPECT_FALSE(factory_->CreateLine(QORMathPoint(), QORMathDirection(0, 0, 0)));

  // The rows borrow raw pointers from the handles above, which must outlive the loop.
  const struct {
    const char* what;
    QORGeometry* geometry;
    const char* yes;
    const char* no;
  } rows[] = {
      {"point", point.get(), "QORPoint", "QORCurve"},
      {"line", line.get(), "QORCurve", "QORSurface"},
      {"plane", plane.get(), "QORPlane", "QORLine"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The name may be the object's own, as for the point and the plane, or that of a base, as for
    // the line asked about QORCurve.
    EXPECT_TRUE(row.geometry->IsATypeOf(row.yes));
    EXPECT_TRUE(row.geometry->IsATypeOf("QORGeometry"));
    EXPECT_FALSE(row.geometry->IsATypeOf(row.no));
    // A null name is accepted as a question and answered with false.
    EXPECT_FALSE(row.geometry->IsATypeOf(nullptr));
  }
  // Converting a handle is itself a type test: a plane does not become a line and leaves the
  // handle null, but it does convert to the wider surface kind.
  EXPECT_FALSE(QORLine_var(plane.get()));
  EXPECT_TRUE(QORSurface_var(plane.get()));

  ExpectPoint(point->GetMathPoint(), 1, 2, 3);
  ExpectPoint(line->GetOrigin(), 1, 0, 0);
  ExpectVector(line->GetDirection(), 0, 1, 0);
  QORCrvEvalLocal local;
  ASSERT_EQ(line->Eval(QORCrvParam(3), QORCrvEvalCommand::EvalFirstDerivative, local), S_OK);
  ExpectPoint(local.GetPoint(), 1, 3, 0);
  ExpectVector(local.GetFirstDerivative(), 0, 1, 0);
  ExpectVector(plane->GetMathPlane().GetNormal(), 0, 0, 1);
  ExpectPoint(plane->GetMathPlane().GetOrigin(), 0, 0, 4);

  // A curve of straight segments is a polyline of its vertex points.
  TColgp_Array1OfPnt poles(1, 3);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(1, 1, 0);
  poles(3) = gp_Pnt(2, 0, 0);
  TColStd_Array1OfReal knots(1, 3);
  knots(1) = 0;
  knots(2) = 1;
  knots(3) = 2;
  // OpenCASCADE requires the multiplicities of an open spline to add up to poles + degree + 1,
  // here 3 + 1 + 1 = 5 = 2 + 1 + 2. The end value 2, degree + 1, makes the curve start and end on
  // its outer poles.
  TColStd_Array1OfInteger multiplicities(1, 3);
  multiplicities(1) = 2;
  multiplicities(2) = 1;
  multiplicities(3) = 2;
  const QORGeometry_var polyline = QORMakeGeometry(new Geom_BSplineCurve(poles, knots, multiplicities, 1));
  ASSERT_TRUE(polyline);
  EXPECT_EQ(polyline->GetTypeId(), 0x9100003);
  std::vector<QORMathPoint> points;
  QORPolyCurve_var(polyline.get())->GetPolylinePoints(points);
  // With degree 1 the curve passes through its poles, so the polyline has three points and the
  // middle one, at index 1, is the pole (1, 1, 0).
  ASSERT_EQ(points.size(), 3u);
  ExpectPoint(points[1], 1, 1, 0);
}

// The factory's hold and the caller's handle are separate references: removing an object ends the
// first and leaves the second valid.
TEST_F(QORGeometryTest, FactoryHoldsWhatItMadeUntilRemoved) {
  const QORPoint_var point = factory_->CreateCartesianPoint(QORMathPoint(1, 2, 3));
  EXPECT_EQ(factory_->GetNbHeldObjects(), 1);
  EXPECT_EQ(factory_->Remove(point.get(), 1), S_OK);
  EXPECT_EQ(factory_->GetNbHeldObjects(), 0);
  // The point still exists, but the factory has already let go of it, so a second removal fails
  // just as removing null does.
  EXPECT_EQ(factory_->Remove(point.get(), 1), E_FAIL);
  EXPECT_EQ(factory_->Remove(nullptr, 0), E_FAIL);
  ExpectPoint(point->GetMathPoint(), 1, 2, 3);  // the caller's reference still holds it

  // A tolerance has to be above zero; otherwise no factory is made and the handle is null.
  EXPECT_FALSE(QORGeoFactory::Create(0));
  EXPECT_FALSE(QORGeoFactory::Create(-1));
  EXPECT_DOUBLE_EQ(factory_->GetTolerance().EpsgForLengthTest(), 0.001);
  EXPECT_DOUBLE_EQ(QORGetDefaultTolerance().EpsgForLengthTest(), 0.001);

  const QORIBasicBodyFactory_var basic = factory_->GetBasicBodyFactory();
  ASSERT_TRUE(basic);
  // The body made through the basic factory belongs to the geometry factory it came from, so
  // GetFactory leads back to factory_ and Remove on factory_ accepts the body.
  const QORBody_var line = basic->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(0, 0, 2));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetFactory().get(), factory_.get());
  EXPECT_EQ(factory_->Remove(line.get(), 0), S_OK);
  // The ends are 0.0001 apart, under the tolerance of 0.001, so they count as the same point and
  // no line is made.
  EXPECT_FALSE(basic->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(0, 0, 0.0001)));
}

// The order the operators need: create, Run, then GetResult. A null point is refused at creation,
// and the result stays null until Run has been called.
TEST_F(QORGeometryTest, VertexOperatorMakesAOneVertexBody) {
  const QORPoint_var point = factory_->CreateCartesianPoint(QORMathPoint(4, 5, 6));
  QORTopData data(nullptr);
  EXPECT_EQ(QORPGMCreateVertexOperator(factory_.get(), &data, nullptr), nullptr);
  const Owned<QORTopVertex> op(QORPGMCreateVertexOperator(factory_.get(), &data, point.get()));
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->GetResult());
  op->Run();
  const QORBody_var body = op->GetResult();
  ASSERT_TRUE(body);
  int v = 0, e = 0, f = 0, s = 0;
  body->GetCellsNumber(v, e, f, s);
  // The sum of all four counts being 1, together with the point read from entry 0 below, shows
  // that the body is a single vertex and nothing else.
  EXPECT_EQ(v + e + f + s, 1);
  QORMathPoint at;
  // The table is a temporary destroyed at the end of this statement, so the point is copied into a
  // variable and no cell pointer is kept.
  ASSERT_EQ(body->GetCellTable()->Get(0)->GetPoint(at), S_OK);
  ExpectPoint(at, 4, 5, 6);
}

// A centre of gravity for bodies of dimension 3, 2, 1 and 0. The box from the origin gives half
// its sides, and the two points give their mean: (0, 0, 0) and (2, 4, 6) average to (1, 2, 3).
TEST_F(QORGeometryTest, MassPropertiesGiveCentresOfEachDimension) {
  BRep_Builder builder;
  TopoDS_Compound twoPoints;
  builder.MakeCompound(twoPoints);
  builder.Add(twoPoints, BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex());
  builder.Add(twoPoints, BRepBuilderAPI_MakeVertex(gp_Pnt(2, 4, 6)).Vertex());
  const struct {
    const char* what;
    QORBody_var body;
    double x, y, z;
  } rows[] = {
      {"box", Box(1, 2, 3), 0.5, 1, 1.5},
      {"square", Make(Square(1, 2)), 1, 1, 1},
      {"segment", Segment(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)), 2, 0, 0},
      {"two points", Make(twoPoints), 1, 2, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Owned<QORDynMassProperties3D> properties(QORPGMDynCreateMassProperties3D(row.body.get()));
    ASSERT_TRUE(properties);
    ExpectPoint(properties->GetCenterOfGravity(), row.x, row.y, row.z);
  }
  // The volume is 1 * 2 * 3 = 6 and the area 2 * (1*2 + 2*3 + 1*3) = 22.
  const Owned<QORDynMassProperties3D> box(QORPGMDynCreateMassProperties3D(Box(1, 2, 3).get()));
  EXPECT_NEAR(box->GetVolume(), 6, kEps);
  EXPECT_NEAR(box->GetWetArea(), 22, kEps);

  // A compound without members has nothing to take a centre of, which is thrown as a modeler
  // error; a null body instead gives a null result without a throw.
  TopoDS_Compound empty;
  builder.MakeCompound(empty);
  const QORBody_var nothing = Make(empty);
  EXPECT_THROW(QORPGMDynCreateMassProperties3D(nothing.get()), QORModelerError);
  EXPECT_EQ(QORPGMDynCreateMassProperties3D(nullptr), nullptr);
}

// Evaluation on edges and faces, with parameters given as fractions of the limits or left out.
TEST_F(QORGeometryTest, ToolkitEvaluatesCellsWhereAsked) {
  const Owned<QORTopMathEvalToolKit> toolkit(QORPGMCreateTopMathEvalToolKit(factory_.get()));
  ASSERT_TRUE(toolkit);
  EXPECT_EQ(QORPGMCreateTopMathEvalToolKit(nullptr), nullptr);

  const QORBody_var segment = Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0));
  QORListPtrQORCell edges;
  segment->GetAllCells(edges, 1);
  const QOREdge_var edge(edges[1]);
  QORMathPoint point;
  QORMathDirection tangent;
  // 0.25 is a fraction of the edge, not a length: a quarter of 4 along y gives (0, 1, 0).
  toolkit->EvalPointAndTangent(edge.get(), 0.25, point, tangent);
  ExpectPoint(point, 0, 1, 0);
  ExpectVector(tangent, 0, 1, 0);

  const QORBody_var square = Make(Square(3, 2));
  QORListPtrQORCell faces;
  square->GetAllCells(faces, 2);
  const QORFace_var face(faces[1]);
  // The limits are dereferenced just below, so the test must stop here if there are none.
  ASSERT_NE(face->GetSurLimits(), nullptr);
  QORSurParam parameter;
  // Fractions again, one for each direction: 0.5 of 2 gives x = 1 and 0.25 of 2 gives y = 0.5, on
  // the plane z = 3.
  parameter.SetParam(0.5, 0.25, *face->GetSurLimits());
  QORMathDirection normal;
  toolkit->EvalPointAndNormal(face.get(), &parameter, point, normal);
  ExpectPoint(point, 1, 0.5, 3);
  ExpectVector(normal, 0, 0, 1);
  toolkit->EvalPoint(face.get(), nullptr, point);  // the middle of the face
  ExpectPoint(point, 1, 1, 3);

  // An unlimited plane has no limits: its parameter origin stands for it.
  const QORBody_var infinite =
      Make(BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(5, 6, 7), gp::DX(), gp::DY()))).Face());
  // The list still holds the square's face. The call has to refill it and not append, because
  // faces[1] is then read as the unlimited face.
  infinite->GetAllCells(faces, 2);
  const QORFace_var unlimited(faces[1]);
  EXPECT_EQ(unlimited->GetSurLimits(), nullptr);
  toolkit->EvalPointAndNormal(unlimited.get(), nullptr, point, normal);
  ExpectPoint(point, 5, 6, 7);
  // The second argument of gp_Ax3 is the main direction, so the normal is the x axis; the third
  // one sets the plane's own x direction.
  ExpectVector(normal, 1, 0, 0);

  // The cast picks the vertex overload. A null cell is an error at evaluation and throws, whereas
  // the creation functions return null.
  EXPECT_THROW(toolkit->EvalPoint(static_cast<const QORVertex*>(nullptr), point), QORModelerError);
}

// The point (3, 4, 0) is 4 away from the edge along y = 0 and 1 away from the edge along y = 5, so
// the answer has to come from the second domain, at (3, 5, 0).
TEST_F(QORGeometryTest, DistanceFindsNearestPointsAndTheirDomain) {
  BRep_Builder builder;
  TopoDS_Compound two;
  builder.MakeCompound(two);
  builder.Add(two, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
  builder.Add(two, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 5, 0), gp_Pnt(10, 5, 0)).Edge());
  const QORBody_var support = Make(two);
  const QORPoint_var at = factory_->CreateCartesianPoint(QORMathPoint(3, 4, 0));
  QORTopData data;
  const Owned<QORTopVertex> vertex(QORPGMCreateVertexOperator(factory_.get(), &data, at.get()));
  vertex->Run();
  const QORBody_var point = vertex->GetResult();

  const Owned<QORDistanceBodyBody> op(
      QORPGMCreateDistanceBodyBodyOp(factory_.get(), &data, point.get(), support.get()));
  ASSERT_TRUE(op);
  // Before Run there is no distance to give, and the call reports E_FAIL.
  double distance = -1;
  EXPECT_EQ(op->GetDistance(distance), E_FAIL);
  op->Run();
  ASSERT_EQ(op->GetDistance(distance), S_OK);
  EXPECT_NEAR(distance, 1, 1e-7);
  QORMathPoint onPoint, onSupport;
  ASSERT_EQ(op->GetPoints(onPoint, onSupport), S_OK);
  ExpectPoint(onSupport, 3, 5, 0);
  // The first argument picks the operand: 0 is the first body given at creation, the point, and 1
  // is the support.
  EXPECT_FALSE(op->IsNearestOnDomain(1, support->GetDomain(1).get()));
  EXPECT_TRUE(op->IsNearestOnDomain(1, support->GetDomain(2).get()));
  const QORCell_var nearest = op->GetNearestCell(1);
  ASSERT_TRUE(nearest);
  // The foot at x = 3 lies inside the edge, which runs from 0 to 10, so the nearest cell is the
  // edge itself and not one of its end vertices.
  EXPECT_EQ(nearest->GetDimension(), 1);
  EXPECT_TRUE(support->GetDomain(2)->Owns(nearest.get()));
}

// Three builders in turn: a skin cut from a plane by limits, a wire joined from segments, and
// points laid along a curve.
TEST_F(QORGeometryTest, SkinWireAndTessellatorMakeWhatTheyAreGiven) {
  const QORPlane_var plane = factory_->CreatePlane(QORMathPlane());
  QORTopData data;
  // The limits give both low values first and then both high ones, so the skin is 2 by 3 with area
  // 6. With (0, 0, 0, 3) the first direction has no width, and the result is null.
  const QORBody_var skin = QORPGMCreateSkin(factory_.get(), &data, plane.get(), QORSurLimits(0, 0, 2, 3));
  ASSERT_TRUE(skin);
  const Owned<QORDynMassProperties3D> area(QORPGMDynCreateMassProperties3D(skin.get()));
  EXPECT_NEAR(area->GetWetArea(), 6, kEps);
  EXPECT_FALSE(QORPGMCreateSkin(factory_.get(), &data, plane.get(), QORSurLimits(0, 0, 0, 3)));

  const QORBody_var first = Segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
  const QORBody_var second = Segment(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0));
  const QORBody_var far = Segment(gp_Pnt(5, 5, 5), gp_Pnt(6, 5, 5));
  const QORBody_var wire = QORPGMCreateWire(factory_.get(), &data, {first.get(), second.get()});
  ASSERT_TRUE(wire);
  EXPECT_EQ(wire->GetNbDomains(), 1);
  // Both segments meet at (1, 0, 0), so they join into one domain that uses two edges.
  EXPECT_EQ(wire->GetDomain(1)->GetNbCellUses(), 2);
  // The far segment touches nothing. The failure is a thrown modeler error, which the context
  // turns into false.
  const bool ended = DvrTkCompatCtx::Run([&] {
    QORPGMCreateWire(factory_.get(), &data, {first.get(), far.get()});
  });
  EXPECT_FALSE(ended);

  const Handle(Geom_Curve) arc(GC_MakeArcOfCircle(gp_Circ(gp::XOY(), 10), 0, M_PI / 2, true).Value());
  const QORCurve_var curve(QORMakeGeometry(arc).get());
  const Owned<QORCurveTessellator> tessellator(QORDvrCreateCurveTessellator(0.01, 0.1));
  std::vector<QORMathPoint> points;
  QORCrvLimits limits;
  curve->GetLimits(limits);
  ASSERT_EQ(tessellator->Tessellate(curve.get(), limits, points), S_OK);
  // The quarter turn is about 1.571 rad, so steps under 0.1 rad take at least 16 of them; ten
  // points is a loose floor that leaves the exact spacing open.
  ASSERT_GE(points.size(), 10u);  // a quarter turn in steps under 0.1 rad
  for (const QORMathPoint& p : points) EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 10, 1e-9);
  ExpectPoint(points.front(), 10, 0, 0);
  // An interval from 1 to 1 has no length and is refused. The points of the earlier run are still
  // in the vector, so the empty check shows that a failed call clears its output.
  EXPECT_EQ(tessellator->Tessellate(curve.get(), QORCrvLimits(1, 1), points), E_FAIL);
  EXPECT_TRUE(points.empty());
}

// Run returns true when the function ends normally and false when it throws a modeler error; any
// other exception passes through to the caller, so programming errors are not hidden.
TEST_F(QORGeometryTest, ErrorContextCatchesOnlyModelerErrors) {
  EXPECT_TRUE(DvrTkCompatCtx::Run([] {}));
  EXPECT_FALSE(DvrTkCompatCtx::Run([] { throw QORModelerError("x"); }));
  EXPECT_THROW(DvrTkCompatCtx::Run([] { throw std::logic_error("y"); }), std::logic_error);
}

// A body counts as linear when its edges all lie on one line, however many there are: the wire
// from z = 0 through 2 to 5 passes, while a corner, an arc and a face do not.
TEST_F(QORGeometryTest, LinearCurveTestFollowsTheBodysEdges) {
  const struct {
    const char* what;
    TopoDS_Shape shape;
    unsigned char linear;
  } rows[] = {
      {"one segment", BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 5)).Edge(), 1},
      {"two collinear segments",
       BRepBuilderAPI_MakePolygon(gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 2), gp_Pnt(1, 1, 5)).Wire(), 1},
      {"a corner", BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Wire(), 0},
      {"an arc",
       BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(gp::XOY(), 1), 0, 1, true).Value()).Edge(), 0},
      {"a face", Square(0, 1), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QORBody_var body = Make(row.shape);
    QORMathLine line;
    EXPECT_EQ(QORGSMUtilitiesBody::IsALinearCurve(factory_.get(), body.get(), &line, nullptr), row.linear);
    // The line is read only for linear rows. Both of them start at (1, 1, 0), and the direction
    // comes back with length 1 although the body is 5 long.
    if (row.linear) {
      ExpectPoint(line.GetOrigin(), 1, 1, 0);
      ExpectVector(line.GetDirection(), 0, 0, 1);
    }
  }
  // A null body is answered with 0; the line argument may be null as well.
  EXPECT_EQ(QORGSMUtilitiesBody::IsALinearCurve(factory_.get(), nullptr, nullptr, nullptr), 0);
}

TEST_F(QORGeometryTest, PlanarShellAndPlanarWireTests) {
  BRep_Builder builder;
  TopoDS_Shell bent;
  builder.MakeShell(bent);
  // The two faces lie in the planes z = 0 and x = 0 and are added without a shared edge, since the
  // test asks about their planes and not about how they are joined.
  builder.Add(bent, Square(0, 1));
  builder.Add(bent, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DX()), 0, 1, 0, 1).Face());
  const struct {
    const char* what;
    TopoDS_Shape shape;
    HRESULT hr;
    unsigned char planar;
  } shells[] = {
      {"a square", Square(2, 1), S_OK, 1},
      {"two faces at a right angle", bent, S_OK, 0},
      {"a segment", BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), E_FAIL, 0},
  };
  for (const auto& row : shells) {
    SCOPED_TRACE(row.what);
    // The value 7 is neither answer, so the check below proves that planar is written even when
    // the call returns E_FAIL.
    unsigned char planar = 7;
    QORMathPlane plane;
    EXPECT_EQ(QORGSMUtilitiesBody::IsBodyAPlanarShell(factory_.get(), nullptr, Make(row.shape).get(), planar,
                                                      plane),
              row.hr);
    EXPECT_EQ(planar, row.planar);
    if (planar) {
      ExpectPoint(plane.GetOrigin(), 0, 0, 2);
      ExpectVector(plane.GetNormal(), 0, 0, 1);
    }
  }

  // The status tells three cases apart: 1 for a wire that fixes a plane, 2 for a straight wire,
  // which lies in many planes, and 0 for a wire that leaves its plane or a body that is no wire.
  const struct {
    const char* what;
    TopoDS_Shape shape;
    int status;
  } wires[] = {
      {"a closed square",
       BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 1), gp_Pnt(2, 0, 1), gp_Pnt(2, 2, 1), gp_Pnt(0, 2, 1), true)
           .Wire(),
       1},
      {"a straight wire",
       BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1), gp_Pnt(2, 2, 2)).Wire(), 2},
      {"a skew wire",
       BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 1)).Wire(),
       0},
      {"a face", Square(0, 1), 0},
  };
  for (const auto& row : wires) {
    SCOPED_TRACE(row.what);
    // The starting plane is wrong in both origin and normal, so a call that reported 1 without
    // setting it would fail below.
    QORMathPlane plane(QORMathPoint(9, 9, 9), QORMathVector(1, 0, 0));
    EXPECT_EQ(QORGSMUtilitiesBody::IsAPlanarWire(factory_.get(), Make(row.shape).get(), plane, 0, 0, nullptr),
              row.status);
    if (row.status == 1) {
      EXPECT_NEAR(plane.GetOrigin().GetZ(), 1, kEps);
      // The plane's normal may point to either side and its origin may be any point at z = 1, so
      // only z is compared, and the normal by its absolute value.
      EXPECT_NEAR(std::fabs(plane.GetNormal().GetZ()), 1, kEps);
    }
  }
}

// What stands for centre and normal depends on the cell: the face gives its normal with the
// reversal applied, the segment its midpoint and its direction, the vertex just its position.
TEST_F(QORGeometryTest, FirstCellCenterAndNormalTakesFacesFirstInTheirSense) {
  QORMathPoint point;
  QORMathDirection normal(9, 9, 9);
  ASSERT_EQ(
      QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(Make(Square(1, 2).Reversed()).get(), point, normal),
      S_OK);
  ExpectPoint(point, 1, 1, 1);
  ExpectVector(normal, 0, 0, -1);
  ASSERT_EQ(QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 2)).get(),
                                                             point, normal),
            S_OK);
  ExpectPoint(point, 0, 0, 1);
  ExpectVector(normal, 0, 0, 1);
  // The preset has to come back unchanged: a vertex has no direction, so the call succeeds and
  // leaves the normal alone.
  normal = QORMathDirection(9, 9, 9);
  ASSERT_EQ(QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(
                Make(BRepBuilderAPI_MakeVertex(gp_Pnt(3, 2, 1)).Vertex()).get(), point, normal),
            S_OK);
  ExpectPoint(point, 3, 2, 1);
  ExpectVector(normal, 9, 9, 9);
  EXPECT_EQ(QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(nullptr, point, normal), E_FAIL);
}

// The code given at creation picks the part to keep. It is 1 or 4 for wires and shells but 1 or 2
// for volumes, so the codes of one kind cannot be used for the other.
TEST_F(QORGeometryTest, SplitsKeepTheAskedSide) {
  const QORBody_var segment = Segment(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0));
  const QORBody_var point = Make(BRepBuilderAPI_MakeVertex(gp_Pnt(1, 0, 0)).Vertex());
  const QORBody_var square = Make(Square(0, 2));
  const QORBody_var cutX =
      Make(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0.5, 0, 0), gp::DX()), -5, 5, -5, 5).Face());
  const QORBody_var box = Box(2, 2, 2);
  const QORBody_var cutZ =
      Make(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.5), gp::DZ()), -5, 5, -5, 5).Face());
  QORTopData data;
  enum Measure { Length, Area, Volume };
  // The segment of 4 cut at x = 1 leaves 1 or 3. The square of side 2 cut at x = 0.5 leaves 1.5 *
  // 2 = 3 on the normal side and 1 on the other. The box cut at z = 0.5 leaves 1.5 * 4 = 6 or 2.
  const struct {
    const char* what;
    QORTopSplit* op;
    Measure measure;
    double expected;
  } rows[] = {
      {"wire, start side", QORPGMCreateTopNewSplitWire(factory_.get(), &data, segment.get(), point.get(), 1),
       Length, 1},
      {"wire, far side", QORPGMCreateTopNewSplitWire(factory_.get(), &data, segment.get(), point.get(), 4),
       Length, 3},
      {"shell, normal side", QORPGMCreateTopSplitShell(factory_.get(), &data, square.get(), cutX.get(), 1, 1),
       Area, 3},
      {"shell, other side", QORPGMCreateTopSplitShell(factory_.get(), &data, square.get(), cutX.get(), 4, 1),
       Area, 1},
      {"volume, normal side", QORPGMDynCreateSplit(factory_.get(), box.get(), 1, nullptr), Volume, 6},
      {"volume, other side", QORPGMDynCreateSplit(factory_.get(), box.get(), 2, nullptr), Volume, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Owned<QORTopSplit> op(row.op);
    ASSERT_TRUE(op);
    // The volume split is created without its cutting body, which has to be set before Run;
    // without it Run throws, as the last check of this test shows.
    if (row.measure == Volume) op->SetSplittingBody(cutZ.get());
    op->Run();
    const QORBody_var result = op->GetResult();
    ASSERT_TRUE(result);
    const Owned<QORDynMassProperties3D> properties(QORPGMDynCreateMassProperties3D(result.get()));
    const double measured = row.measure == Length ? properties->GetLength()
                            : row.measure == Area ? properties->GetWetArea()
                                                  : properties->GetVolume();
    EXPECT_NEAR(measured, row.expected, 1e-6);
  }

  // A code outside the operator's own pair gives null at creation: 2 for a wire, 3 for a volume.
  EXPECT_EQ(QORPGMCreateTopNewSplitWire(factory_.get(), &data, segment.get(), point.get(), 2), nullptr);
  EXPECT_EQ(QORPGMDynCreateSplit(factory_.get(), box.get(), 3, nullptr), nullptr);
  const Owned<QORTopSplit> apart(
      QORPGMCreateTopNewSplitWire(factory_.get(), &data, segment.get(),
                                  Make(BRepBuilderAPI_MakeVertex(gp_Pnt(9, 9, 9)).Vertex()).get(), 1));
  // The cutting vertex is not on the segment. This comes out in Run, as a thrown modeler error.
  EXPECT_THROW(apart->Run(), QORModelerError);
  const Owned<QORTopSplit> noTool(QORPGMDynCreateSplit(factory_.get(), box.get(), 1, nullptr));
  EXPECT_THROW(noTool->Run(), QORModelerError);
}

// An interrupt function for the transaction: returning true asks the running operator to stop.
bool StopNow() { return true; }

TEST_F(QORGeometryTest, OperatorRunTransactionStopsOperatorsWhenAsked) {
  EXPECT_EQ(QORDvrOperatorRunTransaction::Create(nullptr), nullptr);
  // The counters are static members shared by the whole process, so the test needs them to be zero
  // before it starts.
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 0);
  const QORPoint_var at = factory_->CreateCartesianPoint(QORMathPoint(1, 1, 1));
  QORTopData data;
  {
    // The surrounding block sets the transaction's lifetime: it is registered from here on and
    // taken off the static records when the pointer goes out of scope, before the zero checks
    // below.
    std::unique_ptr<QORDvrOperatorRunTransaction> transaction(
        QORDvrOperatorRunTransaction::Create(factory_.get()));
    ASSERT_TRUE(transaction);
    EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 1);
    // The same bit appears in the mask of active kinds and serves as the key for finding the
    // transaction.
    EXPECT_NE(QORDvrTransaction::_AllKindOfTransactions & 0x4000, 0);
    EXPECT_EQ(QORDvrTransaction::TrueSearch(0x4000, false), transaction.get());

    const Owned<QORTopVertex> runs(QORPGMCreateVertexOperator(factory_.get(), &data, at.get()));
    runs->Run();  // no interrupt function yet
    EXPECT_TRUE(runs->GetResult());

    transaction->SetInterruptFunction(&StopNow);
    const Owned<QORTopVertex> stopped(QORPGMCreateVertexOperator(factory_.get(), &data, at.get()));
    // A stopped operator throws and leaves no result behind, so it cannot be mistaken for a
    // finished one.
    EXPECT_THROW(stopped->Run(), QORModelerError);
    EXPECT_FALSE(stopped->GetResult());
    const QORBody_var box = Box(1, 1, 1);
    const Owned<QORDistanceBodyBody> distance(
        QORPGMCreateDistanceBodyBodyOp(factory_.get(), &data, box.get(), runs->GetResult().get()));
    // The stop also reaches a different operator on the same factory. The result of the first
    // operator, made before the interrupt was set, is still there to serve as its operand.
    EXPECT_FALSE(DvrTkCompatCtx::Run([&] { distance->Run(); }));
  }
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 0);
  EXPECT_EQ(QORDvrTransaction::_AllKindOfTransactions, 0);
  EXPECT_EQ(QORDvrTransaction::TrueSearch(0x4000, false), nullptr);
  // With the transaction gone its interrupt function no longer applies, and the same factory runs
  // operators to the end again.
  const Owned<QORTopVertex> again(QORPGMCreateVertexOperator(factory_.get(), &data, at.get()));
  again->Run();
  EXPECT_TRUE(again->GetResult());
}

}  // namespace
