// The direction-giving operations: direction of, normal to, tangent to and
// cross product, computed on bodies of the modeler through the vector
// values that name them.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <memory>

#include "LumoCSGenUXAlternativeChooser.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "QORGeometryOCCT.h"

namespace {

void ExpectNear(const QORMathVector& v, double x, double y, double z) {
  EXPECT_NEAR(v.GetX(), x, 1e-9);
  EXPECT_NEAR(v.GetY(), y, 1e-9);
  EXPECT_NEAR(v.GetZ(), z, 1e-9);
}

// The line of a straight wire: its start point and unit direction.
bool WireLine(const QORBody_var& body, QORMathPoint& start, QORMathDirection& direction) {
  if (!body) return false;
  const TopoDS_Shape& shape = body->Data()->shape;
  TopExp_Explorer edges(shape, TopAbs_EDGE);
  if (!edges.More()) return false;
  const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
  double first = 0, last = 0;
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
  gp_Pnt a = curve->Value(first), b = curve->Value(last);
  if (edge.Orientation() == TopAbs_REVERSED) std::swap(a, b);
  start = QORMathPoint(a.X(), a.Y(), a.Z());
  const gp_Vec d(a, b);
  direction = QORMathDirection(d.X() / d.Magnitude(), d.Y() / d.Magnitude(), d.Z() / d.Magnitude());
  return true;
}

class LumoCSGenUXDirectionSemantics : public SemanticsFeatureTest {
 protected:
  // Loads one vector output "d" whose value is the operation of type with
  // parameters.
  HRESULT LoadOperation(const char* type, const char* parameters, const char* valueType = "vector") {
    const std::string text = std::string(R"({"outputs":[{"name":"d","value":{"type":")") + valueType +
                             R"(","parameters":)" + R"({"operation":")" + type + R"(","parameters":)" +
                             parameters + "}}}]}";
    return Feature().Load(text);
  }
  LumoCSGenUXVectorSemanticsProcessor* Vector(LumoCSGenUXSemanticsProcessorManager& manager) {
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    EXPECT_EQ(manager.GetProcessor(Feature().Output("d"), processor), S_OK);
    return dynamic_cast<LumoCSGenUXVectorSemanticsProcessor*>(processor);
  }
  // The processor of the output's operation.
  LumoCSGenUXOperationSemanticsProcessor* Operation(LumoCSGenUXSemanticsProcessorManager& manager) {
    auto* output = dynamic_cast<LumoCSGenUXStructureSemanticsObject*>(Feature().Output("d"));
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    if (!output || FAILED(output->GetOperationAttribute(child)) ||
        FAILED(manager.GetProcessor(dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(child), processor)))
      return nullptr;
    return dynamic_cast<LumoCSGenUXOperationSemanticsProcessor*>(processor);
  }

  // Whether the output kept an operation (a failed operation is not kept).
  bool HasOperation() {
    auto* output = dynamic_cast<LumoCSGenUXStructureSemanticsObject*>(Feature().Output("d"));
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    return output && SUCCEEDED(output->GetOperationAttribute(child)) && child;
  }

  QORBody_var Body(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  QORBody_var Edge(const gp_Pnt& a, const gp_Pnt& b, bool reversed = false) {
    TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(a, b).Edge();
    if (reversed) edge.Reverse();
    return Body(edge);
  }
  // A square face of side 2 centred on centre in the plane of normal.
  TopoDS_Shape FaceShape(const gp_Pnt& centre, const gp_Dir& normal, bool reversed = false) {
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(centre, normal), -1, 1, -1, 1).Face();
    if (reversed) face.Reverse();
    return face;
  }
  TopoDS_Shape CircleShape(double radius) {
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius)).Edge();
  }
  QORBody_var Vertex(double x, double y, double z) {
    return Body(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)));
  }
};

TEST_F(LumoCSGenUXDirectionSemantics, DirectionOfLinesAndPlanes) {
  TopoDS_Compound circleAndFace;
  BRep_Builder builder;
  builder.MakeCompound(circleAndFace);
  builder.Add(circleAndFace, CircleShape(2));
  builder.Add(circleAndFace, FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1)));
  struct Row {
    const char* name;
    QORBody_var body;
    HRESULT result;
    QORMathVector direction;
    QORMathPoint start;  // where the wire starts
  };
  const Row rows[] = {
      {"edge", Edge(gp_Pnt(1, 1, 0), gp_Pnt(1, 5, 0)), S_OK, {0, 1, 0}, {1, 1, 0}},
      // Reversed: the other way, from the same line origin.
      {"reversed edge", Edge(gp_Pnt(1, 1, 0), gp_Pnt(1, 5, 0), true), S_OK, {0, -1, 0}, {1, 1, 0}},
      {"face", Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1))), S_OK, {0, 0, 1}, {0, 0, 2}},
      {"reversed face", Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1), true)), S_OK, {0, 0, -1}, {0, 0, 2}},
      // The circle comes first and is not straight: no second try with the face.
      {"circle and face", Body(circleAndFace), E_FAIL, {}, {}},
      {"no input", nullptr, E_FAIL, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    ASSERT_EQ(LoadOperation("directionOf", R"({"geometry":{"input":"g"}})"), S_OK);
    if (row.body) Feature().bodies["g"] = row.body;
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    std::vector<double> value;
    ASSERT_NE(Vector(manager), nullptr);
    EXPECT_EQ(Vector(manager)->GetVector(value, manager), row.result);
    LumoCSGenUXOperationSemanticsProcessor* operation = Operation(manager);
    ASSERT_NE(operation, nullptr);
    QORBody_var wire;
    EXPECT_EQ(operation->GetBody(wire, manager), row.result);
    if (row.result != S_OK) continue;
    ASSERT_EQ(value.size(), 3u);
    ExpectNear(QORMathVector(value[0], value[1], value[2]), row.direction.GetX(), row.direction.GetY(),
               row.direction.GetZ());
    QORMathPoint start;
    QORMathDirection along;
    ASSERT_TRUE(WireLine(wire, start, along));
    ExpectNear(QORMathVector(start.GetX(), start.GetY(), start.GetZ()), row.start.GetX(), row.start.GetY(),
               row.start.GetZ());
    ExpectNear(along, row.direction.GetX(), row.direction.GetY(), row.direction.GetZ());
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, DirectionOfWithoutFactoryHasADirectionButNoBody) {
  ASSERT_EQ(LoadOperation("directionOf", R"({"geometry":{"input":"g"}})"), S_OK);
  Feature().bodies["g"] = Edge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 3));
  static_cast<FakeContainer*>(Feature().container.get())->factory = nullptr;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  QORMathDirection direction;
  ASSERT_EQ(Operation(manager)->GetDirection(direction, manager), S_OK);
  ExpectNear(direction, 0, 0, 1);
  QORBody_var wire;
  EXPECT_EQ(Operation(manager)->GetBody(wire, manager), E_FAIL);
  EXPECT_FALSE(wire);
}

TEST_F(LumoCSGenUXDirectionSemantics, NormalAndTangentLinesAtAPoint) {
  struct Row {
    const char* name;
    const char* type;
    QORBody_var support;
    QORBody_var point;
    HRESULT result;
    QORMathVector direction;
  };
  const Row rows[] = {
      {"normal to a face",
       "normalTo",
       Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1))),
       Vertex(0.5, 0.5, 2),
       S_OK,
       {0, 0, 1}},
      {"normal to a turned face",
       "normalTo",
       Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1), true)),
       Vertex(0.5, 0.5, 2),
       S_OK,
       {0, 0, -1}},
      // The principal normal of a circle points to its centre.
      {"normal to a circle", "normalTo", Body(CircleShape(2)), Vertex(2, 0, 0), S_OK, {-1, 0, 0}},
      {"tangent to an edge",
       "tangentTo",
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)),
       Vertex(1, 0, 0),
       S_OK,
       {1, 0, 0}},
      {"tangent to a reversed edge",
       "tangentTo",
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), true),
       Vertex(1, 0, 0),
       S_OK,
       {-1, 0, 0}},
      {"tangent to a circle", "tangentTo", Body(CircleShape(2)), Vertex(2, 0, 0), S_OK, {0, 1, 0}},
      // Modeler errors: no answer and no body.
      {"normal to a straight edge",
       "normalTo",
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)),
       Vertex(1, 0, 0),
       E_FAIL,
       {}},
      {"tangent to a face",
       "tangentTo",
       Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1))),
       Vertex(0.5, 0.5, 2),
       E_FAIL,
       {}},
      {"point off the support",
       "normalTo",
       Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1))),
       Vertex(5, 5, 5),
       E_FAIL,
       {}},
      {"no point body", "normalTo", Body(FaceShape(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1))), nullptr, E_FAIL, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    ASSERT_EQ(LoadOperation(row.type, R"({"geometry":{"input":"s"},"point":{"input":"p"}})"), S_OK);
    Feature().bodies["s"] = row.support;
    if (row.point) Feature().bodies["p"] = row.point;
    const int held = factory_->GetNbHeldObjects();
    const int bodies = factory_->GetNbBodies();
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    std::vector<double> value;
    EXPECT_EQ(Vector(manager)->GetVector(value, manager), row.result);
    QORBody_var line;
    EXPECT_EQ(Operation(manager)->GetBody(line, manager), row.result);
    EXPECT_EQ(factory_->GetNbHeldObjects(), held);
    // A failed line leaves no body in the factory; a made one is there.
    EXPECT_EQ(factory_->GetNbBodies(), bodies + (row.result == S_OK ? 1 : 0));
    if (row.result != S_OK) {
      EXPECT_FALSE(line);
      continue;
    }
    ASSERT_EQ(value.size(), 3u);
    ExpectNear(QORMathVector(value[0], value[1], value[2]), row.direction.GetX(), row.direction.GetY(),
               row.direction.GetZ());
    // The line passes through the point and ends there, 10 long.
    QORMathPoint start;
    QORMathDirection along;
    ASSERT_TRUE(WireLine(line, start, along));
    ExpectNear(along, row.direction.GetX(), row.direction.GetY(), row.direction.GetZ());
    QORMathPoint point;
    ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(row.point, point), S_OK);
    ExpectNear(QORMathVector(start.GetX() + 10 * along.GetX() - point.GetX(),
                             start.GetY() + 10 * along.GetY() - point.GetY(),
                             start.GetZ() + 10 * along.GetZ() - point.GetZ()),
               0, 0, 0);
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, NormalAndTangentNeedGeometryAndPoint) {
  const char* rows[] = {R"({"geometry":{"input":"s"}})", R"({"point":{"input":"p"}})", R"({})"};
  SetUp();
  ASSERT_EQ(LoadOperation("normalTo", R"({"geometry":{"input":"s"},"point":{"input":"p"}})"), S_OK);
  EXPECT_TRUE(HasOperation());
  for (const char* type : {"normalTo", "tangentTo"})
    for (const char* parameters : rows) {
      SCOPED_TRACE(std::string(type) + parameters);
      SetUp();
      LoadOperation(type, parameters);
      EXPECT_FALSE(HasOperation());
    }
}

TEST_F(LumoCSGenUXDirectionSemantics, CrossProductIsUnit) {
  const double k = 1 / std::sqrt(54.0);
  struct Row {
    const char* parameters;
    HRESULT result;
    QORMathVector direction;
  };
  const Row rows[] = {
      {R"({"firstVector":[1,0,0],"secondVector":[0,1,0]})", S_OK, {0, 0, 1}},
      {R"({"firstVector":[0,2,0],"secondVector":[3,0,0]})", S_OK, {0, 0, -1}},
      {R"({"firstVector":[1,2,3],"secondVector":[4,5,6]})", S_OK, {-3 * k, 6 * k, -3 * k}},
      // Parallel vectors: no normal, the default axis.
      {R"({"firstVector":[1,1,0],"secondVector":[2,2,0]})", S_OK, {1, 0, 0}},
      {R"({"firstVector":{"input":"a"},"secondVector":{"input":"b"}})", S_OK, {0, 1, 0}},
      {R"({"firstVector":{"input":"a"},"secondVector":{"input":"missing"}})", E_FAIL, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parameters);
    SetUp();
    ASSERT_EQ(LoadOperation("crossProduct", row.parameters), S_OK);
    Feature().vectors["a"] = {0, 0, 1};
    Feature().vectors["b"] = {1, 0, 0};
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    std::vector<double> value;
    EXPECT_EQ(Vector(manager)->GetVector(value, manager), row.result);
    QORBody_var body;
    EXPECT_EQ(Operation(manager)->GetBody(body, manager), E_FAIL);
    if (row.result != S_OK) continue;
    ASSERT_EQ(value.size(), 3u);
    ExpectNear(QORMathVector(value[0], value[1], value[2]), row.direction.GetX(), row.direction.GetY(),
               row.direction.GetZ());
  }
  for (const char* parameters : {R"({"firstVector":[1,0,0]})", R"({"secondVector":[1,0,0]})"}) {
    SCOPED_TRACE(parameters);
    SetUp();
    LoadOperation("crossProduct", parameters);
    EXPECT_FALSE(HasOperation());
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, ExtractionParseReadsKinds) {
  struct Row {
    const char* parameters;
    bool kept;
    int mode;
  };
  const Row rows[] = {
      {R"({"geometry":{"input":"g"},"point":"center"})", true, 1},
      {R"({"geometry":{"input":"g"},"point":"origin","direction":"bogus"})", true, 1},
      {R"({"geometry":{"input":"g"},"direction":"U"})", true, 2},
      {R"({"geometry":{"input":"g"},"point":"middle","direction":"tangent"})", true, 3},
      {R"({"geometry":{"input":"g"},"point":"bogus"})", false, 0},
      {R"({"geometry":{"input":"g"}})", false, 0},
      {R"({"point":"center"})", false, 0},
      {R"({"geometry":{"input":"g"},"point":"nowhere"})", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parameters);
    SetUp();
    LoadOperation("extraction", row.parameters);
    ASSERT_EQ(HasOperation(), row.kept);
    if (!row.kept) continue;
    auto* output = dynamic_cast<LumoCSGenUXStructureSemanticsObject*>(Feature().Output("d"));
    LumoCSGenUXBaseSemanticsObject* operation = nullptr;
    ASSERT_EQ(output->GetOperationAttribute(operation), S_OK);
    int mode = 0;
    EXPECT_EQ(operation->GetMode(mode), S_OK);
    EXPECT_EQ(mode, row.mode);
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, ExtractionOfPlaneDirectionsAndTangents) {
  // A square face of side 2 at z = 2 whose first direction is x.
  auto face = [&](bool reversed) {
    TopoDS_Shape shape = BRepBuilderAPI_MakeFace(
                             gp_Pln(gp_Ax3(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))), -1, 1, -1, 1)
                             .Face();
    if (reversed) shape.Reverse();
    return Body(shape);
  };
  struct Row {
    const char* name;
    const char* parameters;
    QORBody_var geometry;
    HRESULT direction;  // the vector's result; S_OK gives along
    HRESULT body;
    QORMathVector along;
    QORMathPoint start;
  };
  const char* u = R"({"geometry":{"input":"g"},"direction":"U"})";
  const char* v = R"({"geometry":{"input":"g"},"direction":"V"})";
  const char* tangent = R"({"geometry":{"input":"g"},"point":"middle","direction":"tangent"})";
  const Row rows[] = {
      {"U of a face", u, face(false), S_OK, S_OK, {1, 0, 0}, {0, 0, 2}},
      {"V of a face", v, face(false), S_OK, S_OK, {0, 1, 0}, {0, 0, 2}},
      // Turned over: n' = -z, V = n' x U = -y, U = V x n' = x.
      {"U of a turned face", u, face(true), S_OK, S_OK, {1, 0, 0}, {0, 0, 2}},
      {"V of a turned face", v, face(true), S_OK, S_OK, {0, -1, 0}, {0, 0, 2}},
      {"U of an edge", u, Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)), E_FAIL, E_FAIL, {}, {}},
      // A plane's tangent: no direction; the wire takes the default axis.
      {"tangent alone",
       R"({"geometry":{"input":"g"},"direction":"tangent"})",
       face(false),
       E_FAIL,
       S_OK,
       {1, 0, 0},
       {0, 0, 2}},
      // The tangent at the middle: only a body, no direction.
      {"tangent of an edge",
       tangent,
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)),
       E_FAIL,
       S_OK,
       {1, 0, 0},
       {2, 0, 0}},
      {"tangent of a reversed edge",
       tangent,
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), true),
       E_FAIL,
       S_OK,
       {-1, 0, 0},
       {2, 0, 0}},
      {"a direction needs the middle",
       R"({"geometry":{"input":"g"},"point":"center","direction":"U"})",
       Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)),
       E_FAIL,
       E_FAIL,
       {},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    ASSERT_EQ(LoadOperation("extraction", row.parameters), S_OK);
    ASSERT_TRUE(HasOperation());
    Feature().bodies["g"] = row.geometry;
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    std::vector<double> value;
    EXPECT_EQ(Vector(manager)->GetVector(value, manager), row.direction);
    if (row.direction == S_OK) {
      ASSERT_EQ(value.size(), 3u);
      ExpectNear(QORMathVector(value[0], value[1], value[2]), row.along.GetX(), row.along.GetY(),
                 row.along.GetZ());
    }
    QORBody_var wire;
    EXPECT_EQ(Operation(manager)->GetBody(wire, manager), row.body);
    if (row.body != S_OK) continue;
    QORMathPoint start;
    QORMathDirection along;
    ASSERT_TRUE(WireLine(wire, start, along));
    ExpectNear(QORMathVector(start.GetX(), start.GetY(), start.GetZ()), row.start.GetX(), row.start.GetY(),
               row.start.GetZ());
    ExpectNear(along, row.along.GetX(), row.along.GetY(), row.along.GetZ());
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, ExtractionOfPointsMakesOneVertexBodies) {
  struct Row {
    const char* kind;
    QORBody_var geometry;
    QORMathPoint expected;
  };
  const Row rows[] = {
      {"center", Body(FaceShape(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1))), {1, 2, 3}},
      {"middle", Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)), {2, 0, 0}},
      {"origin", Body(FaceShape(gp_Pnt(5, 6, 7), gp_Dir(0, 1, 0))), {5, 6, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    SetUp();
    const std::string parameters = std::string(R"({"geometry":{"input":"g"},"point":")") + row.kind + R"("})";
    ASSERT_EQ(LoadOperation("extraction", parameters.c_str(), "point"), S_OK);
    ASSERT_TRUE(HasOperation());
    Feature().bodies["g"] = row.geometry;
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    QORBody_var point;
    ASSERT_EQ(Operation(manager)->GetBody(point, manager), S_OK);
    int counts[4] = {0, 0, 0, 0};
    point->GetCellsNumber(counts[0], counts[1], counts[2], counts[3]);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    QORMathPoint centre;
    ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(point, centre), S_OK);
    ExpectNear(QORMathVector(centre.GetX(), centre.GetY(), centre.GetZ()), row.expected.GetX(),
               row.expected.GetY(), row.expected.GetZ());
    QORMathDirection direction;
    EXPECT_EQ(Operation(manager)->GetDirection(direction, manager), E_FAIL);
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, DivisionKeepsTheSideOfItsPolarity) {
  const char* division = R"({"geometry":{"input":"g"},"profile":{"input":"p"},"polarity":{"input":"pol"}})";
  struct Row {
    const char* name;
    QORBody_var geometry;
    QORBody_var profile;
    QORMathPoint sideTrue;   // centre of the side kept for true
    QORMathPoint sideFalse;  // and for false
  };
  const Row rows[] = {
      // Side 1 of a wire is the part joined to its start.
      {"wire by a point", Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)), Vertex(1, 0, 0), {0.5, 0, 0}, {2.5, 0, 0}},
      // Side 1 of a shell is where the profile's normal (x) points.
      {"shell by a plane",
       Body(FaceShape(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))),
       Body(FaceShape(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0))),
       {0.5, 0, 0},
       {-0.5, 0, 0}},
  };
  for (const Row& row : rows) {
    for (const bool polarity : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (polarity ? " true" : " false"));
      SetUp();
      ASSERT_EQ(LoadOperation("division", division, "geometry"), S_OK);
      ASSERT_TRUE(HasOperation());
      Feature().bodies["g"] = row.geometry;
      Feature().bodies["p"] = row.profile;
      Feature().booleans["pol"] = polarity;
      LumoCSGenUXSemanticsProcessorManager manager(feature_);
      QORBody_var kept;
      ASSERT_EQ(Operation(manager)->GetBody(kept, manager), S_OK);
      QORMathPoint centre;
      ASSERT_EQ(LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(kept, centre), S_OK);
      const QORMathPoint& expected = polarity ? row.sideTrue : row.sideFalse;
      ExpectNear(QORMathVector(centre.GetX(), centre.GetY(), centre.GetZ()), expected.GetX(), expected.GetY(),
                 expected.GetZ());

      // The chooser: one position per side, false first, on the polarity.
      auto* output = dynamic_cast<LumoCSGenUXStructureSemanticsObject*>(Feature().Output("d"));
      LumoCSGenUXBaseSemanticsObject* operation = nullptr;
      ASSERT_EQ(output->GetOperationAttribute(operation), S_OK);
      std::vector<LumoCSGenUXBaseManipulator*> out;
      operation->BuildManipulators(manager, {}, out);
      ASSERT_EQ(out.size(), 1u);
      std::unique_ptr<LumoCSGenUXBaseManipulator> owned(out[0]);
      auto* chooser = dynamic_cast<LumoCSGenUXAlternativeChooser*>(owned.get());
      ASSERT_NE(chooser, nullptr);
      LumoCSGenUXAlternativeChooser::Positions positions;
      chooser->GetPositions(positions);
      const LumoCSGenUXAlternativeChooser::Positions sides = {
          {row.sideFalse.GetX(), row.sideFalse.GetY(), row.sideFalse.GetZ()},
          {row.sideTrue.GetX(), row.sideTrue.GetY(), row.sideTrue.GetZ()}};
      ASSERT_EQ(positions.size(), 2u);
      for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(positions[i][k], sides[i][k], 1e-9);
      std::vector<QORUnicodeString> manipulated, related;
      chooser->GetManipulatedInputNames(manipulated);
      chooser->GetRelatedInputNames(related);
      EXPECT_EQ(manipulated, std::vector<QORUnicodeString>{"pol"});
      EXPECT_EQ(related, (std::vector<QORUnicodeString>{"g", "p"}));
      QORUnicodeString dataType;
      chooser->GetDataType(dataType);
      EXPECT_EQ(dataType, QORUnicodeString("Boolean"));
      unsigned char hidden = 1;
      chooser->GetIsHidden(hidden);
      EXPECT_EQ(hidden, 0);
    }
  }
}

TEST_F(LumoCSGenUXDirectionSemantics, DivisionWithoutASideOrPolarity) {
  const char* full = R"({"geometry":{"input":"g"},"profile":{"input":"p"},"polarity":{"input":"pol"}})";
  const QORBody_var wire = Edge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0));
  struct Row {
    const char* name;
    const char* parameters;
    QORBody_var geometry;
    QORBody_var profile;
    int mode;
    bool chooser;
  };
  const Row rows[] = {
      // The sides cannot be made: a hidden chooser without positions.
      {"profile off the wire", full, wire, Vertex(9, 9, 9), 1, true},
      // A volume is split by surfaces only.
      {"volume by a curve", full, Body(BRepPrimAPI_MakeBox(2, 2, 2).Shape()),
       Edge(gp_Pnt(1, 1, -1), gp_Pnt(1, 1, 3)), 1, true},
      {"no polarity", R"({"geometry":{"input":"g"},"profile":{"input":"p"}})", wire, Vertex(1, 0, 0), 1,
       false},
      {"three numbers", R"({"geometry":{"input":"g"},"numbers":[1,2,3]})", wire, Vertex(1, 0, 0), 2, false},
      {"two numbers and a profile", R"({"geometry":{"input":"g"},"numbers":[1,2],"profile":{"input":"p"}})",
       wire, Vertex(1, 0, 0), 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    ASSERT_EQ(LoadOperation("division", row.parameters, "geometry"), S_OK);
    ASSERT_TRUE(HasOperation());
    Feature().bodies["g"] = row.geometry;
    Feature().bodies["p"] = row.profile;
    Feature().booleans["pol"] = true;
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    QORBody_var kept;
    EXPECT_EQ(Operation(manager)->GetBody(kept, manager), E_FAIL);
    auto* output = dynamic_cast<LumoCSGenUXStructureSemanticsObject*>(Feature().Output("d"));
    LumoCSGenUXBaseSemanticsObject* operation = nullptr;
    ASSERT_EQ(output->GetOperationAttribute(operation), S_OK);
    int mode = 0;
    EXPECT_EQ(operation->GetMode(mode), S_OK);
    EXPECT_EQ(mode, row.mode);
    std::vector<LumoCSGenUXBaseManipulator*> out;
    operation->BuildManipulators(manager, {}, out);
    ASSERT_EQ(out.size(), row.chooser ? 1u : 0u);
    if (!row.chooser) continue;
    std::unique_ptr<LumoCSGenUXBaseManipulator> owned(out[0]);
    auto* chooser = dynamic_cast<LumoCSGenUXAlternativeChooser*>(owned.get());
    ASSERT_NE(chooser, nullptr);
    LumoCSGenUXAlternativeChooser::Positions positions;
    chooser->GetPositions(positions);
    EXPECT_TRUE(positions.empty());
    unsigned char hidden = 0;
    chooser->GetIsHidden(hidden);
    EXPECT_EQ(hidden, 1);
  }
}

}  // namespace
