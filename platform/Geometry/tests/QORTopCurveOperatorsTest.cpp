// The curve operators and the transformation of the modeler on real shapes,
// checked against closed forms: segment limits, arcs and their lengths,
// projections onto faces and curves, rotations, pieces of curves between
// parameters, geodesics on planes, cylinders and spheres; and the factory's
// hold on the bodies made in it.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <limits>

#include "DvrTkCompatCtx.h"
#include "QORGeometryOCCT.h"
#include "QOROwned.h"
#include "QORTopCurveOperators.h"

namespace {

using qortest::Owned;

// With the default density the mass of linear properties is the total length of the edges. The
// handle is dereferenced, so callers check the body first.
double LengthOf(const QORBody_var& body) {
  GProp_GProps properties;
  BRepGProp::LinearProperties(body->Data()->shape, properties);
  return properties.Mass();
}

// The first and last points of the body's single edge, as the edge runs.
void EndsOf(const QORBody_var& body, gp_Pnt& first, gp_Pnt& last) {
  TopExp_Explorer edges(body->Data()->shape, TopAbs_EDGE);
  // An assertion like this returns from this helper only, and needs it to return void. The caller
  // goes on with whatever points it passed in.
  ASSERT_TRUE(edges.More());
  const TopoDS_Edge edge = TopoDS::Edge(edges.Current());
  TopoDS_Vertex a, b;
  // The last argument makes OpenCASCADE respect the edge's orientation, so a reversed edge gives
  // its ends swapped. The check of a reversed piece of a circle depends on it.
  TopExp::Vertices(edge, a, b, true);
  first = BRep_Tool::Pnt(a);
  last = BRep_Tool::Pnt(b);
}

void ExpectNear(const gp_Pnt& p, double x, double y, double z, double eps = 1e-7) {
  EXPECT_NEAR(p.X(), x, eps);
  EXPECT_NEAR(p.Y(), y, eps);
  EXPECT_NEAR(p.Z(), z, eps);
}

// The fixture gives each test its own factory and the helpers that build operands in it and run
// operators on them.
class QORTopCurveOperators : public testing::Test {
 protected:
  QORBody_var Make(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  QORBody_var Point(double x, double y, double z) {
    return Make(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
  }
  // The face is a finite square of 100 by 100 around the origin. Points to be projected have to
  // fall within 50 of it, while the circle operator takes just its plane and accepts radii far
  // larger than the face.
  QORBody_var Plane(const gp_Pnt& origin, const gp_Dir& normal) {
    return Make(BRepBuilderAPI_MakeFace(gp_Pln(origin, normal), -50, 50, -50, 50).Face());
  }
  // Runs the operator and gives its result; null when the modeler failed.
  template <class Op>
  QORBody_var RunIt(Op* op) {
    // The operator is handed to Owned before the null check, so every way out of this helper
    // passes through it, failures included.
    Owned<Op> owned(op);
    // A creation function that refused and an operator that failed in Run both end as a null body.
    // Tests that need to tell them apart assert the operator before calling this.
    if (!op) return nullptr;
    QORBody_var body;
    // Run and GetResult share one guarded call, so a modeler error from either gives null.
    // Exceptions of other types are not caught here and fail the test.
    if (!DvrTkCompatCtx::Run([&] {
          op->Run();
          body = op->GetResult();
        }))
      return nullptr;
    return body;
  }

  QORGeoFactory_var factory_ = QORGeoFactory::Create(0.001);
  QORTopData data_;
};

// Limits are distances from the first point towards the second. Without them the segment spans
// both points; with -2 and 13 it reaches past them on both sides.
TEST_F(QORTopCurveOperators, SegmentFromTwoPointsBetweenItsLimits) {
  struct Row {
    const char* name;
    bool limits;
    double start, end;
    double fromX, toX;
  };
  const Row rows[] = {
      {"whole", false, 0, 0, 0, 10}, {"2 and 7", true, 2, 7, 2, 7}, {"beyond", true, -2, 13, -2, 13}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The handles of both point bodies are temporaries that end with this statement, before Run.
    // The bodies live on because the factory holds what is made in it.
    QORTopLineFromPoints* op = QORPGMCreateTopLineOperatorFromPoints(
        factory_.get(), &data_, Point(0, 0, 0).get(), Point(10, 0, 0).get());
    ASSERT_TRUE(op);
    // Limits have to be set between creation and Run, since RunIt also fetches the result.
    if (row.limits) {
      op->SetStartLimit(row.start);
      op->SetEndLimit(row.end);
    }
    const QORBody_var segment = RunIt(op);
    ASSERT_TRUE(segment);
    gp_Pnt a, b;
    EndsOf(segment, a, b);
    ExpectNear(a, row.fromX, 0, 0);
    ExpectNear(b, row.toX, 0, 0);
  }
  // Two equal points give no direction. The operator is still made or refused freely here; what
  // counts is that no body comes out.
  QORTopLineFromPoints* same = QORPGMCreateTopLineOperatorFromPoints(
      factory_.get(), &data_, Point(1, 1, 1).get(), Point(1, 1, 1).get());
  EXPECT_FALSE(RunIt(same));
  EXPECT_EQ(QORPGMCreateTopLineOperatorFromPoints(factory_.get(), &data_, nullptr, Point(0, 0, 0).get()),
            nullptr);
}

// Ends beyond what the factory's resolution can hold make no segment, as
// they make no vertex and no circle (ends at 1e15 were accepted); far ends
// within reach still do. The factory's own lines follow the same reach.
TEST_F(QORTopCurveOperators, SegmentOutOfReachIsRefused) {
  // The limit is read from the factory's tolerance, not written down, and the rows at half of it
  // and at 1.01 times it close in on it from both sides.
  const double reach = factory_->GetTolerance().GetReach();
  struct Row {
    const char* name;
    double startX, endX;
    bool limits;
    double endLimit;
    bool made;
  };
  // One end out of range is enough for a refusal, whichever it is: the row starting at 1e12 ends
  // at 1. A limit counts like an end, even when both given points are near.
  const Row rows[] = {
      {"ends at 1e6", 0, 1e6, false, 0, true},
      {"ends at 1e15", 0, 1e15, false, 0, false},
      {"ends at -1e15 and 1e15", -1e15, 1e15, false, 0, false},
      {"start at 1e12", 1e12, 1, false, 0, false},
      {"end limit at 1e15", 0, 10, true, 1e15, false},
      {"end limit at half the reach", 0, 10, true, reach / 2, true},
      {"end limit past the reach", 0, 10, true, reach * 1.01, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QORTopLineFromPoints* op = QORPGMCreateTopLineOperatorFromPoints(
        factory_.get(), &data_, Point(row.startX, 0, 0).get(), Point(row.endX, 0, 0).get());
    ASSERT_TRUE(op);
    if (row.limits) op->SetEndLimit(row.endLimit);
    const QORBody_var segment = RunIt(op);
    EXPECT_EQ(static_cast<bool>(segment), row.made);
    if (segment) {
      gp_Pnt a, b;
      EndsOf(segment, a, b);
      ExpectNear(a, row.startX, 0, 0);
      // The allowed error grows with the coordinate, 1e-12 of it, because the spacing of doubles
      // does too: an end at 1e6 may be off by 1e-6, and a fixed 1e-7 would be too strict further
      // out.
      ExpectNear(b, row.limits ? row.endLimit : row.endX, 0, 0, std::abs(b.X()) * 1e-12);
    }
    // The factory's own CreateLine takes two end points and no limits, so only the rows without
    // limits can be put to both and must get the same answer.
    if (!row.limits) {
      const QORBody_var line =
          factory_->CreateLine(QORMathPoint(row.startX, 0, 0), QORMathPoint(row.endX, 0, 0));
      EXPECT_EQ(static_cast<bool>(line), row.made);
    }
  }

  // The line normal to a face through one of its points, as long as asked.
  const QORBody_var face = Plane(gp_Pnt(0, 0, 0), gp::DZ());
  const QORIBasicBodyFactory_var basic = factory_->GetBasicBodyFactory();
  ASSERT_TRUE(basic);
  // The negative length shows that the size is checked and not just the value: -1e15 is below any
  // upper bound.
  const struct {
    double length;
    bool made;
  } normals[] = {{2, true}, {reach / 2, true}, {1e15, false}, {-1e15, false}};
  for (const auto& row : normals) {
    SCOPED_TRACE(row.length);
    // The arguments are copies, so the row still has the length that was asked for when the result
    // is measured.
    double start = 0, end = 0, length = row.length;
    QORBody_var line;
    // The return value is left out on purpose of the check: a throw and a null return both leave
    // line empty, and either counts as a refusal.
    DvrTkCompatCtx::Run([&] {
      line = basic->CreateLine(&data_, 0, 1, Point(0, 0, 0).get(), nullptr, nullptr, face.get(), start, end,
                               length, 1, 0, nullptr);
    });
    EXPECT_EQ(static_cast<bool>(line), row.made);
    if (line) {
      EXPECT_NEAR(LengthOf(line), row.length, row.length * 1e-12);
    }
  }
}

// The support is the plane z = 0 and the centre is given 5 above it. Brought down to (1, 2, 0),
// radius 3 puts angle 0 at (4, 2, 0) and a quarter turn at (1, 5, 0), with length 3 * pi / 2.
TEST_F(QORTopCurveOperators, QuarterArcOfRadiusThreeHasItsLength) {
  const QORBody_var support = Plane(gp_Pnt(0, 0, 0), gp::DZ());
  QORTopCircleCenterRadius* op =
      QORPGMCreateTopCircleCenterRadius(factory_.get(), &data_, Point(1, 2, 5).get(), support.get(), 3);
  ASSERT_TRUE(op);
  // Angles are in radians and must be set before Run. If neither is set, as for the second circle
  // below, the result is the full turn: 2 * pi * 2 = 4 * pi.
  op->SetStartAngle(0);
  op->SetEndAngle(M_PI / 2);
  const QORBody_var arc = RunIt(op);
  ASSERT_TRUE(arc);
  EXPECT_NEAR(LengthOf(arc), 3 * M_PI / 2, 1e-9);
  gp_Pnt a, b;
  EndsOf(arc, a, b);
  ExpectNear(a, 4, 2, 0);  // the centre is brought into the plane
  ExpectNear(b, 1, 5, 0);

  QORTopCircleCenterRadius* full =
      QORPGMCreateTopCircleCenterRadius(factory_.get(), &data_, Point(0, 0, 0).get(), support.get(), 2);
  const QORBody_var circle = RunIt(full);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(LengthOf(circle), 4 * M_PI, 1e-9);

  // A support that is no plane, and a radius that is none.
  const QORBody_var edge = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
  EXPECT_FALSE(
      RunIt(QORPGMCreateTopCircleCenterRadius(factory_.get(), &data_, Point(0, 0, 0).get(), edge.get(), 2)));
  EXPECT_FALSE(RunIt(
      QORPGMCreateTopCircleCenterRadius(factory_.get(), &data_, Point(0, 0, 0).get(), support.get(), 0)));
}

// A radius or centre beyond what the factory's resolution can hold, or not
// finite, makes no circle; large ones within reach still do.
TEST_F(QORTopCurveOperators, CircleOutOfReachIsRefused) {
  // This face reaches just 50 from the origin, yet the rows at 1e6 succeed: the support gives the
  // plane and does not bound the circle.
  const QORBody_var support = Plane(gp_Pnt(0, 0, 0), gp::DZ());
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    double x, radius;
    bool made;
  };
  // Not-a-number needs rows of its own because it compares false with everything, so a test of the
  // form "larger than the reach" alone would let it through.
  const Row rows[] = {{"radius 1e6", 0, 1e6, true},           {"centre at 1e6", 1e6, 2, true},
                      {"radius 1e300", 0, 1e300, false},      {"radius 1e15", 0, 1e15, false},
                      {"infinite radius", 0, inf, false},     {"radius not a number", 0, nan, false},
                      {"centre not a number", nan, 2, false}, {"centre at 1e300", 1e300, 2, false},
                      {"infinite centre", -inf, 2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORBody_var circle = RunIt(QORPGMCreateTopCircleCenterRadius(
        factory_.get(), &data_, Point(row.x, 0, 0).get(), support.get(), row.radius));
    EXPECT_EQ(static_cast<bool>(circle), row.made);
    if (circle) {
      // Dividing by the expected length makes the error relative, so radius 2 and radius 1e6 are
      // held to the same nine digits.
      EXPECT_NEAR(LengthOf(circle) / (2 * M_PI * row.radius), 1, 1e-9);
    }
  }
}

// Projection onto a face and onto a curve. The last argument stays null in all cases, and the
// results are then the nearest ones: along the normal for the face, at a right angle for the line.
TEST_F(QORTopCurveOperators, ProjectionOfAPointOntoAFaceIsItsFoot) {
  const QORBody_var face = Plane(gp_Pnt(0, 0, 2), gp::DZ());
  const QORBody_var foot =
      RunIt(QORDvrCreateTopProject(factory_.get(), &data_, Point(3, -4, 9).get(), face.get(), nullptr));
  ASSERT_TRUE(foot);
  TopExp_Explorer vertex(foot->Data()->shape, TopAbs_VERTEX);
  ASSERT_TRUE(vertex.More());
  // The foot keeps x and y and takes the height of the plane: (3, -4, 9) becomes (3, -4, 2).
  ExpectNear(BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())), 3, -4, 2);

  // A segment above the face lands under itself, along the normals.
  const QORBody_var above = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 7), gp_Pnt(5, 0, 7)).Edge());
  const QORBody_var shadow =
      RunIt(QORDvrCreateTopProject(factory_.get(), &data_, above.get(), face.get(), nullptr));
  ASSERT_TRUE(shadow);
  // The segment is parallel to the face, so its image keeps the length 5. With the heights below
  // this pins down the result without asking which end comes first.
  EXPECT_NEAR(LengthOf(shadow), 5, 1e-7);
  gp_Pnt a, b;
  EndsOf(shadow, a, b);
  EXPECT_NEAR(a.Z(), 2, 1e-7);
  EXPECT_NEAR(b.Z(), 2, 1e-7);

  // Onto a curve: the nearest point of the curve.
  const QORBody_var line = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
  const QORBody_var onLine =
      RunIt(QORDvrCreateTopProject(factory_.get(), &data_, Point(4, 3, 0).get(), line.get(), nullptr));
  ASSERT_TRUE(onLine);
  ExpectNear(BRep_Tool::Pnt(TopoDS::Vertex(TopExp_Explorer(onLine->Data()->shape, TopAbs_VERTEX).Current())),
             4, 0, 0);
}

// Taken from the axis at (1, 0, 0), the ends lie 1 and 2 along x; a quarter turn puts them 1 and 2
// along y, at (1, 1, 0) and (1, 2, 0).
TEST_F(QORTopCurveOperators, RotatedEdgeLandsWhereExpected) {
  const QORBody_var edge = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(2, 0, 0), gp_Pnt(3, 0, 0)).Edge());
  QORDynTransformation* op = QORPGMCreateDynTransformation(factory_.get(), &data_, edge.get());
  ASSERT_TRUE(op);
  // A quarter turn around the vertical line through (1, 0, 0).
  op->SetTransformation(
      QORMathTransformation(M_PI / 2, QORMathLine(QORMathPoint(1, 0, 0), QORMathVector(0, 0, 1))));
  // Asks for the result as a new body; the operand's first end is read again below to show that it
  // has not moved.
  op->SetNewBodyMode(1);
  const QORBody_var rotated = RunIt(op);
  ASSERT_TRUE(rotated);
  gp_Pnt a, b;
  EndsOf(rotated, a, b);
  ExpectNear(a, 1, 1, 0);
  ExpectNear(b, 1, 2, 0);
  // The operand stays where it was.
  EndsOf(edge, a, b);
  ExpectNear(a, 2, 0, 0);

  // A stretch deforms; a singular map is refused.
  QORDynTransformation* stretch = QORPGMCreateDynTransformation(factory_.get(), &data_, edge.get());
  stretch->SetTransformation(QORMathTransformation(
      QORMath3x3Matrix(QORMathVector(2, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)),
      QORMathVector()));
  const QORBody_var longer = RunIt(stretch);
  ASSERT_TRUE(longer);
  // The matrix doubles x, so the edge from 2 to 3 becomes one from 4 to 6 with length 2. A rigid
  // motion could not change the length.
  EXPECT_NEAR(LengthOf(longer), 2, 1e-7);
  // The third column is zero, so the determinant is zero. The edge lies in z = 0 and would come
  // out unharmed, which shows that the map itself is refused and not what it does to this shape.
  QORDynTransformation* flat = QORPGMCreateDynTransformation(factory_.get(), &data_, edge.get());
  flat->SetTransformation(QORMathTransformation(
      QORMath3x3Matrix(QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 0)),
      QORMathVector()));
  EXPECT_FALSE(RunIt(flat));
}

// A transformation of a body within reach may carry it beyond: the result is
// refused as a segment or a circle out of reach is (chained rotations gave
// bodies at 3.7e306).
TEST_F(QORTopCurveOperators, TransformationOutOfReachIsRefused) {
  const double reach = factory_->GetTolerance().GetReach();
  // Half a turn about a vertical axis at a sends x to 2a - x. This makes the landing place of each
  // row easy to work out.
  const auto halfTurnAbout = [](double x) {
    return QORMathTransformation(M_PI, QORMathLine(QORMathPoint(x, 0, 0), QORMathVector(0, 0, 1)));
  };
  const auto stretch = [](double k) {
    return QORMathTransformation(
        QORMath3x3Matrix(QORMathVector(k, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)),
        QORMathVector());
  };
  // All operands start within reach; only the results differ. An edge at 0.2 of the reach turned
  // about -0.2 lands near -0.6, while one at 0.6 turned about -0.6 lands near -1.8. The stretches
  // take 100 to 1e8 and to 1e14.
  const struct {
    const char* what;
    double x;  // of the edge from (x, 0, 0) to (x + 1, 0, 0)
    QORMathTransformation transformation;
    bool made;
  } rows[] = {
      {"half a turn about a far axis, within reach", 0.2 * reach, halfTurnAbout(-0.2 * reach), true},
      {"half a turn about a far axis, beyond reach", 0.6 * reach, halfTurnAbout(-0.6 * reach), false},
      {"a stretch within reach", 100, stretch(1e6), true},
      {"a stretch beyond reach", 100, stretch(1e12), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QORBody_var edge =
        Make(BRepBuilderAPI_MakeEdge(gp_Pnt(row.x, 0, 0), gp_Pnt(row.x + 1, 0, 0)).Edge());
    QORDynTransformation* op = QORPGMCreateDynTransformation(factory_.get(), &data_, edge.get());
    ASSERT_TRUE(op);
    op->SetTransformation(row.transformation);
    const QORBody_var moved = RunIt(op);
    EXPECT_EQ(static_cast<bool>(moved), row.made);
  }
}

// Works as a chain: nearest points give parameters on the circle, the circle is cloned, and pieces
// of the clone are cut between those parameters.
TEST_F(QORTopCurveOperators, PieceOfACircleBetweenTwoProjectedPoints) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 2);
  const QORBody_var support = Make(BRepBuilderAPI_MakeEdge(circle).Edge());
  QORPointOnCurve_var feet[2];
  // Both points are off the circle and out of its plane. Their nearest points are (2, 0, 0) and
  // (0, 2, 0), at parameters 0 and pi / 2.
  const double points[2][3] = {{5, 0, 1}, {0, 7, -1}};
  for (int i = 0; i < 2; ++i) {
    // The operator ends with each pass of the loop, while the point on the curve is kept in feet
    // and used long after it.
    Owned<QORDistanceMinBodyBody> distance(QORPGMCreateDistanceMinBodyBody(
        factory_.get(), &data_, Point(points[i][0], points[i][1], points[i][2]).get(), support.get()));
    ASSERT_TRUE(distance);
    ASSERT_TRUE(DvrTkCompatCtx::Run([&] { distance->Run(); }));
    // Index 1 is the second body, the support. It can be asked for only after Run.
    feet[i] = distance->GetPointOnCurve(1);
    ASSERT_TRUE(feet[i]);
    EXPECT_FALSE(distance->GetPointOnCurve(0));  // the point body has no curve
  }
  EXPECT_NEAR(feet[0]->GetParam().GetParam(), 0, 1e-7);
  EXPECT_NEAR(feet[1]->GetParam().GetParam(), M_PI / 2, 1e-7);
  Owned<QORCloneManager> clones(QORCreateCloneManager(factory_.get(), 1));
  // The count is taken after the clone manager exists, so the rise by one comes from the cloned
  // curve alone.
  const int held = factory_->GetNbHeldObjects();
  const QORCurve_var copy(clones->Clone(feet[0]->GetCurve().get()).get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), feet[0]->GetCurve().get());
  EXPECT_EQ(factory_->GetNbHeldObjects(), held + 1);
  // The same call with 2 in place of 1 gives no clone, so the number decides whether geometry is
  // copied.
  EXPECT_FALSE(Owned<QORCloneManager>(QORCreateCloneManager(factory_.get(), 2))->Clone(copy.get()));

  struct Row {
    const char* name;
    double from, to;
    short orientation;
    double length;
    double firstX, firstY;
  };
  // On radius 2 a quarter turn has length pi. Reversing keeps that arc and swaps its ends. With
  // the parameters exchanged, the end 0 comes before the start pi / 2, so the piece runs on past
  // the full turn: three quarters, length 3 * pi.
  const Row rows[] = {
      {"forward", feet[0]->GetParam().GetParam(), feet[1]->GetParam().GetParam(), 1, M_PI, 2, 0},
      {"reversed", feet[0]->GetParam().GetParam(), feet[1]->GetParam().GetParam(), -1, M_PI, 0, 2},
      {"the long way", feet[1]->GetParam().GetParam(), feet[0]->GetParam().GetParam(), 1, 3 * M_PI, 0, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The piece is cut from the clone, not from the curve the parameters were found on; this works
    // because the copy keeps the parameters.
    const QORBody_var piece = RunIt(QORDvrCreateTopWire(factory_.get(), &data_, copy.get(),
                                                        QORCrvLimits(row.from, row.to), row.orientation));
    ASSERT_TRUE(piece);
    EXPECT_NEAR(LengthOf(piece), row.length, 1e-7);
    gp_Pnt a, b;
    EndsOf(piece, a, b);
    ExpectNear(a, row.firstX, row.firstY, 0);
  }
}

// Limits many periods out land on the same arc as their remainders, in one
// step; limits so far out that the period's rounding loses the point, or not
// finite, are refused.
TEST_F(QORTopCurveOperators, PieceOfACircleFarOutOfItsPeriod) {
  const double r = 2;
  const QORBody_var support =
      Make(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), r)).Edge());
  QORListPtrQORCell edges;
  // The list is read from 1, so the single edge is edges[1] although Size() is 1.
  support->GetAllCells(edges, 1);
  ASSERT_EQ(edges.Size(), 1);
  const QORCurve_var circle = QOREdge_var(edges[1])->GetCurve(nullptr);
  ASSERT_TRUE(circle);
  struct Row {
    const char* name;
    double from, to;
    bool made;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // At 1e10 neighbouring doubles are about 2e-6 apart, so a point on the circle is still well
  // defined. At 1e17 they are 16 apart, more than two whole turns, and the parameter no longer
  // says where on the circle it is.
  const Row rows[] = {{"1e10 onwards a quarter", 1e10, 1e10 + M_PI / 2, true},
                      {"-1e10 onwards a quarter", -1e10, -1e10 + M_PI / 2, true},
                      {"ends 1e9 periods apart", 1.0, 1.0 + M_PI / 2 + 2 * M_PI * 1e9, true},
                      {"1e300", 1e300, 1e300 + 1, false},
                      {"-1e300 to 0", -1e300, 0, false},
                      {"1e17", 1e17, 1e17 + 16, false},
                      {"infinite", 0, inf, false},
                      {"not a number", std::nan(""), 1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORBody_var piece =
        RunIt(QORDvrCreateTopWire(factory_.get(), &data_, circle.get(), QORCrvLimits(row.from, row.to), 1));
    // Refused rows stop here, before the remainders, which mean nothing for an infinite or
    // undefined limit.
    if (!row.made) {
      EXPECT_FALSE(piece);
      continue;
    }
    ASSERT_TRUE(piece);
    // The remainders, worked out in wider arithmetic.
    const long double period = 2 * 3.14159265358979323846264338327950288L;
    // fmod keeps the sign of its first argument, so a remainder from -1e10 is negative and one
    // period is added to bring it into a single turn.
    long double a = std::fmod(static_cast<long double>(row.from), period);
    if (a < 0) a += period;
    long double b = std::fmod(static_cast<long double>(row.to), period);
    if (b < 0) b += period;
    // The arc runs forward from a to b, so an end at or before the start belongs to the next turn.
    // For the row a billion periods apart the remainders are 1 and 1 + pi / 2, still a quarter
    // turn.
    if (b <= a) b += period;
    // The tolerance is wider than elsewhere because limits near 1e10 are themselves rounded by
    // about 1e-6, which radius 2 doubles.
    EXPECT_NEAR(LengthOf(piece), static_cast<double>(r * (b - a)), 1e-5);
    gp_Pnt first, last;
    EndsOf(piece, first, last);
    ExpectNear(first, static_cast<double>(r * std::cos(a)), static_cast<double>(r * std::sin(a)), 0, 1e-5);
    ExpectNear(last, static_cast<double>(r * std::cos(b)), static_cast<double>(r * std::sin(b)), 0, 1e-5);
  }
}

// The points differ by 3 and 4 within the plane z = 1, so the straight line between them is 5
// long.
TEST_F(QORTopCurveOperators, GeodesicIsTheSegmentOnAPlane) {
  const QORBody_var face = Plane(gp_Pnt(0, 0, 1), gp::DZ());
  const QORBody_var geodesic = RunIt(QORPGMCreateTopGeodesicPtPt(factory_.get(), &data_, Point(1, 1, 1).get(),
                                                                 Point(4, 5, 1).get(), face.get()));
  ASSERT_TRUE(geodesic);
  EXPECT_NEAR(LengthOf(geodesic), 5, 1e-12);
  // Points off the support are refused.
  EXPECT_FALSE(RunIt(QORPGMCreateTopGeodesicPtPt(factory_.get(), &data_, Point(1, 1, 1).get(),
                                                 Point(4, 5, 3).get(), face.get())));
}

// Every point of the edge lies on the surface of face.
void ExpectOnSurface(const QORBody_var& curve, const TopoDS_Shape& support) {
  // The first face of the support and the first edge of the curve are taken, so both bodies should
  // have a single one that matters.
  const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(support, TopAbs_FACE).Current());
  // This is the whole underlying surface without the face's borders. A curve that leaves the face
  // but stays on its surface passes, which is why the partial cylinder test measures against the
  // face instead.
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  const BRepAdaptor_Curve adaptor(TopoDS::Edge(TopExp_Explorer(curve->Data()->shape, TopAbs_EDGE).Current()));
  // 21 samples evenly spaced in the parameter, with both ends included.
  for (int i = 0; i <= 20; ++i) {
    const double t = adaptor.FirstParameter() + i * (adaptor.LastParameter() - adaptor.FirstParameter()) / 20;
    GeomAPI_ProjectPointOnSurf projection(adaptor.Value(t), surface);
    // The lowest distance exists only if the projection found a point, so this has to stop the
    // helper first.
    ASSERT_GE(projection.NbPoints(), 1);
    EXPECT_LT(projection.LowerDistance(), 1e-5);  // the 3D curve is built to 1e-5
  }
}

TEST_F(QORTopCurveOperators, GeodesicOnACylinderIsItsHelix) {
  // Radius 2 along z: from angle 0 at height 0 to angle 3/4 pi at height 3.
  const double r = 2, angle = 0.75 * M_PI, height = 3;
  // The cylinder stands from z = 0 to 10, and the end points at z = 1 and z = 4 lie well inside
  // its lateral face.
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), r, 10).Shape();
  // The lateral face.
  TopoDS_Shape lateral;
  // The solid also has two flat ends, so the lateral face is picked by its surface type and not by
  // its place in the order of faces.
  for (TopExp_Explorer it(cylinder, TopAbs_FACE); it.More(); it.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder) lateral = it.Current();
  ASSERT_FALSE(lateral.IsNull());
  const QORBody_var support = Make(lateral);
  const QORBody_var helix = RunIt(QORPGMCreateTopGeodesicPtPt(
      factory_.get(), &data_, Point(r, 0, 1).get(),
      Point(r * std::cos(angle), r * std::sin(angle), 1 + height).get(), support.get()));
  ASSERT_TRUE(helix);
  // Unrolled, the cylinder is flat and the helix a straight line: 2 * 0.75 * pi = 4.712 across and
  // 3 up give about 5.586.
  const double expected = std::hypot(r * angle, height);
  EXPECT_NEAR(LengthOf(helix) / expected, 1, 1e-3);
  EXPECT_NEAR(LengthOf(helix) / expected, 1, 1e-5);  // the documented tolerance
  ExpectOnSurface(helix, lateral);
  gp_Pnt a, b;
  EndsOf(helix, a, b);
  ExpectNear(a, r, 0, 1, 1e-6);
  ExpectNear(b, r * std::cos(angle), r * std::sin(angle), 1 + height, 1e-6);
  // Half-way along the helix: half the angle at half the height.
  const BRepAdaptor_Curve adaptor(TopoDS::Edge(TopExp_Explorer(helix->Data()->shape, TopAbs_EDGE).Current()));
  // The middle parameter gives the middle of the helix only if the parameter advances evenly along
  // it, so this also checks how the curve is laid out. The point expected is at angle 3/8 pi and z
  // = 2.5.
  const gp_Pnt middle = adaptor.Value((adaptor.FirstParameter() + adaptor.LastParameter()) / 2);
  ExpectNear(middle, r * std::cos(angle / 2), r * std::sin(angle / 2), 1 + height / 2, 1e-4);
}

// The support is the whole sphere body, not a single face taken out of it as in the cylinder test.
TEST_F(QORTopCurveOperators, GeodesicOnASphereIsAGreatCircleArc) {
  const double r = 3;
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp::Origin(), r).Shape();
  const QORBody_var support = Make(sphere);
  struct Row {
    const char* name;
    double lat1, lon1, lat2, lon2;
  };
  // Latitudes and longitudes are in radians. Along the equator the result can be checked by hand:
  // 3 * (1.2 - 0.1) = 3.3.
  const Row rows[] = {{"across meridians", 0.2, 0.3, 0.9, 1.6},
                      {"along the equator", 0, 0.1, 0, 1.2},
                      {"south to north", -0.7, -0.4, 0.5, 0.8}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const gp_Pnt p(r * std::cos(row.lat1) * std::cos(row.lon1), r * std::cos(row.lat1) * std::sin(row.lon1),
                   r * std::sin(row.lat1));
    const gp_Pnt q(r * std::cos(row.lat2) * std::cos(row.lon2), r * std::cos(row.lat2) * std::sin(row.lon2),
                   r * std::sin(row.lat2));
    const QORBody_var arc =
        RunIt(QORPGMCreateTopGeodesicPtPt(factory_.get(), &data_, Point(p.X(), p.Y(), p.Z()).get(),
                                          Point(q.X(), q.Y(), q.Z()).get(), support.get()));
    ASSERT_TRUE(arc);
    // The scalar product over r * r is the cosine of the angle between the ends seen from the
    // centre. acos gives the angle below pi, hence the shorter of the two arcs of the great
    // circle.
    const double expected = r * std::acos(gp_Vec(p.XYZ()).Dot(gp_Vec(q.XYZ())) / (r * r));
    EXPECT_NEAR(LengthOf(arc) / expected, 1, 1e-3);
    EXPECT_NEAR(LengthOf(arc) / expected, 1, 1e-5);
    ExpectOnSurface(arc, sphere);
    // A great circle lies in the plane through the centre and both ends.
    const gp_Vec normal = gp_Vec(p.XYZ()).Crossed(gp_Vec(q.XYZ())).Normalized();
    const BRepAdaptor_Curve adaptor(TopoDS::Edge(TopExp_Explorer(arc->Data()->shape, TopAbs_EDGE).Current()));
    for (int i = 0; i <= 10; ++i) {
      const gp_Pnt x = adaptor.Value(adaptor.FirstParameter() +
                                     i * (adaptor.LastParameter() - adaptor.FirstParameter()) / 10);
      // The normal has length 1, so the product is the distance of the sample from the plane in
      // the units of the model.
      EXPECT_NEAR(gp_Vec(x.XYZ()).Dot(normal), 0, 1e-5);
    }
  }
}

// Through a pole and from a pole, where the sphere's parameters are
// singular, the geodesic is still the great circle arc.
TEST_F(QORTopCurveOperators, GeodesicThroughAndFromASpherePole) {
  const double r = 3;
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp::Origin(), r).Shape();
  const QORBody_var support = Make(sphere);
  // Turns latitude and longitude into a point. The poles themselves are written out as points in
  // the rows, since any longitude would describe them.
  const auto at = [&](double lat, double lon) {
    return gp_Pnt(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat));
  };
  struct Row {
    const char* name;
    gp_Pnt p, q;
  };
  // Longitudes half a turn apart put the pole on the shortest way: from latitude 0.5 to 0.7 the
  // angle is pi - 1.2, a length of about 5.825. In the last row the longitudes differ by 3, a
  // little under pi, so the arc passes close to the pole without meeting it.
  const Row rows[] = {{"over the north pole", at(0.5, 0.3), at(0.7, 0.3 + M_PI)},
                      {"under the south pole", at(-1.2, 2), at(-0.1, 2 - M_PI)},
                      {"from the north pole", gp_Pnt(0, 0, r), at(0.3, 1)},
                      {"to the south pole", at(0.4, -2.5), gp_Pnt(0, 0, -r)},
                      {"beside the pole", at(0.6, 0), at(0.6, 3)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORBody_var arc = RunIt(
        QORPGMCreateTopGeodesicPtPt(factory_.get(), &data_, Point(row.p.X(), row.p.Y(), row.p.Z()).get(),
                                    Point(row.q.X(), row.q.Y(), row.q.Z()).get(), support.get()));
    ASSERT_TRUE(arc);
    const double expected = r * std::acos(gp_Vec(row.p.XYZ()).Dot(gp_Vec(row.q.XYZ())) / (r * r));
    EXPECT_NEAR(LengthOf(arc) / expected, 1, 1e-5);
    ExpectOnSurface(arc, sphere);
    gp_Pnt a, b;
    // The ends are compared in order, p first, so an arc running from q to p would fail even with
    // the right length.
    EndsOf(arc, a, b);
    ExpectNear(a, row.p.X(), row.p.Y(), row.p.Z(), 1e-6);
    ExpectNear(b, row.q.X(), row.q.Y(), row.q.Z(), 1e-6);
    // In the plane of the great circle through the centre and both ends.
    const gp_Vec normal = gp_Vec(row.p.XYZ()).Crossed(gp_Vec(row.q.XYZ())).Normalized();
    const BRepAdaptor_Curve adaptor(TopoDS::Edge(TopExp_Explorer(arc->Data()->shape, TopAbs_EDGE).Current()));
    // 41 samples, against 11 in the plain sphere test, follow the arc more closely where it passes
    // the pole.
    for (int i = 0; i <= 40; ++i) {
      const gp_Pnt x = adaptor.Value(adaptor.FirstParameter() +
                                     i * (adaptor.LastParameter() - adaptor.FirstParameter()) / 40);
      EXPECT_NEAR(gp_Vec(x.XYZ()).Dot(normal), 0, 1e-5);
    }
  }
}

// On a face that covers three quarters of a cylinder the geodesic goes
// round the face, not across the missing quarter.
TEST_F(QORTopCurveOperators, GeodesicStaysOnAPartialCylinder) {
  // The cylinder is swept over 1.5 * pi only, which leaves a gap of a quarter turn in its lateral
  // face.
  const double r = 2, height = 3;
  const TopoDS_Shape cylinder =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), r, 10, 1.5 * M_PI).Shape();
  TopoDS_Shape lateral;
  for (TopExp_Explorer it(cylinder, TopAbs_FACE); it.More(); it.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder) lateral = it.Current();
  ASSERT_FALSE(lateral.IsNull());
  const QORBody_var support = Make(lateral);
  struct Row {
    const char* name;
    double from, to;
  };
  // In the first two rows the way round the face turns through about 4.31 rad, while the way
  // across the gap would need just 1.97. The shorter one leaves the face, so the longer one is
  // expected.
  const Row rows[] = {{"from near its start to near its end", 0.2, 1.5 * M_PI - 0.2},
                      {"from near its end to near its start", 1.5 * M_PI - 0.3, 0.1},
                      {"within the face", 1.0, 2.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORBody_var helix = RunIt(QORPGMCreateTopGeodesicPtPt(
        factory_.get(), &data_, Point(r * std::cos(row.from), r * std::sin(row.from), 1).get(),
        Point(r * std::cos(row.to), r * std::sin(row.to), 1 + height).get(), support.get()));
    ASSERT_TRUE(helix);
    // The angle is used in full and not reduced to the shorter turn; the absolute value covers the
    // row that runs backwards. For the first row this is hypot(8.62, 3), about 9.13.
    EXPECT_NEAR(LengthOf(helix) / std::hypot(r * std::abs(row.to - row.from), height), 1, 1e-5);
    // Every point of it on the face itself.
    const BRepAdaptor_Curve adaptor(
        TopoDS::Edge(TopExp_Explorer(helix->Data()->shape, TopAbs_EDGE).Current()));
    for (int i = 0; i <= 40; ++i) {
      const gp_Pnt x = adaptor.Value(adaptor.FirstParameter() +
                                     i * (adaptor.LastParameter() - adaptor.FirstParameter()) / 40);
      // The distance goes to the bounded face. A curve across the gap would still lie on the
      // endless cylinder surface, and a projection onto that surface would not notice.
      BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(x).Vertex(), lateral);
      ASSERT_TRUE(distance.IsDone());
      EXPECT_LT(distance.Value(), 1e-5) << i;
    }
  }
}

// The factory's hold on a body is independent of the handles outside and ends with Remove.
TEST_F(QORTopCurveOperators, FactoryHoldsItsBodiesUntilRemoved) {
  // Later counts are compared with this one, so the test does not depend on the factory being
  // empty.
  const int before = factory_->GetNbBodies();
  QORBody_var body = Point(1, 2, 3);
  ASSERT_TRUE(body);
  EXPECT_EQ(factory_->GetNbBodies(), before + 1);
  EXPECT_TRUE(factory_->HoldsBody(body.get()));
  QORBody* raw = body.get();
  // A second handle is taken before the first is dropped, so the pointer stays valid for the
  // questions that follow, even after the factory has removed the body.
  const QORBody_var again(raw);
  body = nullptr;
  // The factory still holds the body made in it.
  EXPECT_TRUE(factory_->HoldsBody(again.get()));
  EXPECT_EQ(factory_->Remove(again.get(), 0), S_OK);
  EXPECT_FALSE(factory_->HoldsBody(again.get()));
  // The removal gives back exactly the one place the body took.
  EXPECT_EQ(factory_->GetNbBodies(), before);
  // Removed once: a second removal finds nothing.
  EXPECT_EQ(factory_->Remove(again.get(), 0), E_FAIL);
  // A body of another factory is not this one's to remove.
  const QORGeoFactory_var other = QORGeoFactory::Create(0.001);
  // The other factory has the same tolerance, so the refusal below can only rest on which factory
  // made the body.
  const QORBody_var stranger = QORMakeBody(other.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex());
  EXPECT_EQ(factory_->Remove(stranger.get(), 0), E_FAIL);
  // The failed removal must not touch the body's own factory, which still holds it.
  EXPECT_TRUE(other->HoldsBody(stranger.get()));
}

}  // namespace
