// The geometry and point kinds: their parse, the geometry processor's
// values computed on bodies of the modeler, and the point's handles.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Pln.hxx>
#include <memory>

#include "LumoCSGenUXAxisSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXPlaneSemanticsObject.h"
#include "LumoCSGenUXPointOnSupportManipulator.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXRobotManipulator.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "QORGeometryOCCT.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// Works on points as well as on directions, since all it needs is GetX, GetY and GetZ. The
// tolerance is absolute, so a direction must already have unit length to match: a normal left at
// (0,0,2) fails against (0,0,1).
template <class P>
void ExpectPoint(const P& point, double x, double y, double z) {
  EXPECT_NEAR(point.GetX(), x, 1e-9);
  EXPECT_NEAR(point.GetY(), y, 1e-9);
  EXPECT_NEAR(point.GetZ(), z, 1e-9);
}

// The handles of one output. Its number children place none of their own,
// which makes the whole build report a failure; only the handles count.
std::vector<LumoCSGenUXBaseManipulator*> Build(LumoCSGenUXComputableSemanticsObject* output,
                                               LumoCSGenUXSemanticsProcessorManager& manager) {
  std::vector<LumoCSGenUXBaseManipulator*> out;
  // A non-fatal check, because this helper returns a value and ASSERT macros need a void function.
  // The null test on the next line is therefore still needed, and a null output ends as an empty
  // list.
  EXPECT_NE(output, nullptr);
  if (output) output->BuildManipulators(manager, {}, out);
  return out;
}

// Deletes the handles a build hands out.
struct Handles {
  // The list owns its handles. Each list must belong to a single Handles object, because a copy
  // would delete the same pointers again. Pointers taken out of it, such as the robot cast further
  // down, end with the scope of the object.
  std::vector<LumoCSGenUXBaseManipulator*> list;
  // Runs on an early return too, so a fatal assertion after a build still releases the handles.
  ~Handles() {
    for (LumoCSGenUXBaseManipulator* handle : list) delete handle;
  }
};

// A point object created by name, as the parser creates one, parsed from text.
HRESULT ParsePoint(const char* text, QORBaseUnknown_var& holder, LumoCSGenUXPointSemanticsObject*& point) {
  // The object belongs to holder and point is only another view of it, so the caller has to keep
  // holder in scope for as long as it uses point.
  holder.attach(QORCreateExternalObject("LumoCSGenUXPointSemanticsObject"));
  point = dynamic_cast<LumoCSGenUXPointSemanticsObject*>(holder.get());
  // Both early exits have codes of their own. A row that expects E_FAIL therefore can't pass
  // because of a mistyped JSON text or a class name that is not registered: the failure has to
  // come from the object's own Parse.
  if (!point) return E_NOINTERFACE;
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(text))) return E_INVALIDARG;
  LumoCSGenUXSemanticsParser parser;
  return point->Parse(stream, parser);
}

// Shared steps of the tests that work on a feature: load the outputs from JSON, put bodies,
// numbers or paths under the names the JSON uses as inputs, create a processor manager on
// feature_, then ask the processor of an output by the output's name. An input name left out of
// those maps stands for an input without a selection.
class LumoCSGenUXGeometrySemantics : public SemanticsFeatureTest {
 protected:
  // Gives null when the output has no processor or one of another type. Callers don't delete the
  // result, and asking again for the same name with the same manager is how the tests reach state
  // the processor keeps between calls.
  template <class T>
  T* ProcessorOf(LumoCSGenUXSemanticsProcessorManager& manager, const char* name) {
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    EXPECT_EQ(manager.GetProcessor(Feature().Output(name), processor), S_OK) << name;
    return dynamic_cast<T*>(processor);
  }
  // Also used on an output of type point, so the point processor has to remain a kind of geometry
  // processor for the cast to succeed.
  LumoCSGenUXGeometrySemanticsProcessor* Geometry(LumoCSGenUXSemanticsProcessorManager& manager,
                                                  const char* name) {
    return ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, name);
  }

  // A square face of side 2 centred on centre in the plane of normal.
  QORBody_var Face(const gp_Pnt& centre, const gp_Dir& normal, bool reversed = false) {
    // The bounds are parameters measured from the plane's location, which is centre. The square
    // therefore runs from -1 to 1 on both sides of it and its centre of gravity is centre itself.
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(centre, normal), -1, 1, -1, 1).Face();
    // Reverse flips the orientation flag of the face and leaves its surface as it was. A processor
    // that reads the normal from the surface alone would miss it.
    if (reversed) face.Reverse();
    return QORMakeBody(factory_.get(), face);
  }
  // The order of a and b is the direction of the edge, which the mesh point test depends on.
  TopoDS_Edge Edge(const gp_Pnt& a, const gp_Pnt& b) { return BRepBuilderAPI_MakeEdge(a, b).Edge(); }
};

// The order tried is input, then position, length, lengths, ratio and ratios. The forms after
// position also need a support. A text that matches no form fails and leaves the mode at 0.
TEST_F(LumoCSGenUXGeometrySemantics, PointParseChoosesTheFirstMatchingForm) {
  struct Row {
    const char* text;
    HRESULT result;
    // 0 stands for a parse that fails, and GetMode is then expected to fail too.
    int mode;
    const char* stored;  // the attribute the form stores
    // Position wins before the support is looked at, so the second row has a support in its text
    // and none in the object.
    bool supportRead;
  };
  // Rows three to six each drop the key that won in the row before. With length, lengths and ratio
  // present, length wins with mode 10; without length, lengths wins with mode 7; then ratio with 9
  // and ratios with 8. A pair with three entries, or a position with two, fails instead of being
  // cut or filled up.
  const Row rows[] = {
      {R"({"position":[1,2,3]})", S_OK, 6, "position", false},
      {R"({"position":[1,2,3],"support":{"input":"s"}})", S_OK, 6, "position", false},
      {R"({"length":5,"lengths":[1,2],"ratio":1,"support":{"input":"s"}})", S_OK, 10, "length", true},
      {R"({"lengths":[1,2],"ratio":1,"ratios":[1,2],"support":{"input":"s"}})", S_OK, 7, "lengths", true},
      {R"({"ratio":1,"ratios":[1,2],"support":{"input":"s"}})", S_OK, 9, "ratio", true},
      {R"({"ratios":[{"input":"u"},{"input":"v"}],"support":{"input":"s"}})", S_OK, 8, "ratios", true},
      {R"({"input":"p","position":[1,2,3]})", S_OK, 1, nullptr, false},
      {R"({"lengths":[1,2,3],"support":{"input":"s"}})", E_FAIL, 0, nullptr, false},
      {R"({"position":[1,2]})", E_FAIL, 0, nullptr, false},
      {R"({"ratio":1})", E_FAIL, 0, nullptr, false},  // no support
      {R"({"support":{"input":"s"}})", E_FAIL, 0, nullptr, false},
      {R"({"value":{"position":[0,0,0]},"defaultValue":{"position":[1,1,1]}})", S_OK, 3, "defaultValue",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Created anew for each row, so attributes stored by one text can't satisfy the checks of the
    // next.
    QORBaseUnknown_var holder;
    LumoCSGenUXPointSemanticsObject* fresh = nullptr;
    EXPECT_EQ(ParsePoint(row.text, holder, fresh), row.result);
    // Fatal, because the lines below go through the pointer. A failed parse still leaves an object
    // here, so this stops the test only when creation itself failed.
    ASSERT_NE(fresh, nullptr);
    int mode = 0;
    EXPECT_EQ(fresh->GetMode(mode), row.mode ? S_OK : E_FAIL);
    EXPECT_EQ(mode, row.mode);
    if (row.stored) {
      EXPECT_TRUE(fresh->AttributeExists(row.stored));
    }
    // After a failed parse the support may or may not have been stored, and the test leaves that
    // open.
    if (row.result == S_OK) {
      EXPECT_EQ(fresh->AttributeExists("support"), row.supportRead);
    }
  }
}

// A reference alone is not enough: it needs an origin, an orientation or isInfinite beside it to
// give mode 4. An input wins over all of these.
TEST_F(LumoCSGenUXGeometrySemantics, GeometryOwnParametersNeedAReferenceAndOneMore) {
  struct Row {
    const char* parameters;
    int mode;
    // Tells whether the attribute was read, not what it holds. An orientation of false therefore
    // still counts as present.
    bool hasOrigin;
    bool hasOrientation;
  };
  // The third row passes on isInfinite with both flags false. In the last row the input gives mode
  // 1 and the origin beside it is left unread, so hasOrigin is false although the text has one.
  const Row rows[] = {
      {R"({"reference":{"input":"f"},"origin":{"input":"o"}})", 4, true, false},
      {R"({"reference":{"input":"f"},"orientation":false})", 4, false, true},
      {R"({"reference":{"input":"f"},"isInfinite":true})", 4, false, false},
      {R"({"reference":{"input":"f"}})", 0, false, false},
      {R"({"origin":{"input":"o"}})", 0, false, false},
      {R"({"input":"f","origin":{"input":"o"}})", 1, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parameters);
    QORBaseUnknown_var holder;
    holder.attach(QORCreateExternalObject("LumoCSGenUXGeometrySemanticsObject"));
    auto* geometry = dynamic_cast<LumoCSGenUXGeometrySemanticsObject*>(holder.get());
    ASSERT_NE(geometry, nullptr);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.parameters)));
    LumoCSGenUXSemanticsParser parser;
    // The expected mode also decides the expected result: 0 means that the parse fails.
    EXPECT_EQ(geometry->Parse(stream, parser), row.mode ? S_OK : E_FAIL);
    int mode = 0;
    // The result is not looked at here. The mode starts at 0, which is what the failing rows
    // expect to find afterwards.
    geometry->GetMode(mode);
    EXPECT_EQ(mode, row.mode);
    EXPECT_EQ(geometry->HasOrigin(), row.hasOrigin);
    EXPECT_EQ(geometry->HasOrientation(), row.hasOrientation);
  }

  QORBaseUnknown_var holder;
  holder.attach(QORCreateExternalObject("LumoCSGenUXGeometrySemanticsObject"));
  std::vector<QORUnicodeString> types;
  // The cast needs no check of its own, since the loop above has already asserted that this name
  // creates an object of this class.
  EXPECT_EQ(static_cast<LumoCSGenUXGeometrySemanticsObject*>(holder.get())->GetCompatibleTypes(types), S_OK);
  // Compared as a whole list, so a change in the order of the types fails as much as a missing
  // one.
  EXPECT_EQ(types, (std::vector<QORUnicodeString>{"point", "curve", "line", "circle", "conic", "polygon",
                                                  "spiral", "surface", "volume", "axis", "plane"}));
}

TEST_F(LumoCSGenUXGeometrySemantics, ParseSpecificGeometryHandsOutTheKindOfItsKey) {
  LumoCSGenUXSemanticsParser parser;
  JSON::JIStream stream;
  // The spline key comes first and yields nothing, yet the result is the point: a key without a
  // geometry is passed over and the search goes on.
  ASSERT_TRUE(stream.Parse(QORUnicodeString(R"({"spline":{},"point":{"position":[1,2,3]}})")));
  LumoCSGenUXGeometrySemanticsObject* out = nullptr;
  ASSERT_EQ(parser.ParseSpecificGeometry(stream, out), S_OK);
  QORBaseUnknown_var holder;
  // The parser hands the new object to the caller, and the holder takes charge of it before the
  // first check that could fail.
  holder.attach(out);
  EXPECT_NE(dynamic_cast<LumoCSGenUXPointSemanticsObject*>(out), nullptr);

  struct Row {
    const char* text;
    HRESULT result;
  };
  // S_FALSE counts as success for SUCCEEDED, so a caller has to compare with S_OK or look at the
  // pointer to know that it received a geometry. A point that does not parse ends as S_FALSE,
  // while an offset that does not parse is reported as E_FAIL.
  for (const Row& row : {Row{R"({"nothing":{}})", S_FALSE}, Row{R"({"point":{"position":[1]}})", S_FALSE},
                         // An offset that does not parse fails; a kind without a class is not there.
                         Row{R"({"offset":{}})", E_FAIL}, Row{R"({"ellipse":{}})", S_FALSE}}) {
    SCOPED_TRACE(row.text);
    JSON::JIStream other;
    ASSERT_TRUE(other.Parse(QORUnicodeString(row.text)));
    LumoCSGenUXGeometrySemanticsObject* none = nullptr;
    EXPECT_EQ(parser.ParseSpecificGeometry(other, none), row.result);
    // The pointer stays null for both kinds of result, so there is nothing to release on these
    // paths.
    EXPECT_EQ(none, nullptr);
  }
}

// Follows the body through an input, a variable, a default value and a reference. The first three
// and a reference that is not planar hand back an existing body; a planar reference with an origin
// gives a new one.
TEST_F(LumoCSGenUXGeometrySemantics, BodiesComeFromEveryMode) {
  ASSERT_EQ(
      Feature().Load(R"({"variables":[{"name":"v","value":{"type":"geometry","parameters":{"input":"edge"}}}],
      "outputs":[
        {"name":"input","value":{"type":"geometry","parameters":{"input":"edge"}}},
        {"name":"variable","value":{"type":"geometry","parameters":{"variable":"v"}}},
        {"name":"fallback","value":{"type":"point","parameters":{"value":{"input":"none"},"defaultValue":{"input":"vertex"}}}},
        {"name":"notPlanar","value":{"type":"geometry","parameters":{"reference":{"input":"edge"},"origin":{"input":"vertex"}}}},
        {"name":"moved","value":{"type":"geometry","parameters":{"reference":{"input":"face"},"origin":{"input":"vertex"}}}},
        {"name":"missing","value":{"type":"geometry","parameters":{"input":"none"}}},
        {"name":"byPosition","value":{"type":"point","parameters":{"position":[1,2,3]}}}]})"),
      S_OK);
  const QORBody_var edge = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(4, 0, 0));
  // Vertex1 is the start of the edge, (5,6,7). The second point is there only because an edge
  // needs two different ends.
  const QORBody_var vertex =
      QORMakeBody(factory_.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(5, 6, 7), gp_Pnt(5, 6, 9)).Vertex1());
  ASSERT_TRUE(edge && vertex);
  // Nothing is stored under the name none. That makes the output missing fail, and makes fallback
  // leave its value for its default.
  Feature().bodies["edge"] = edge;
  Feature().bodies["vertex"] = vertex;
  Feature().bodies["face"] = Face(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  QORBody_var body;
  EXPECT_EQ(Geometry(manager, "input")->GetBody(body, manager), S_OK);
  // Compared by pointer: the processor passes on the very body of the input, not an equal copy.
  EXPECT_EQ(body.get(), edge.get());
  EXPECT_EQ(Geometry(manager, "variable")->GetBody(body, manager), S_OK);
  EXPECT_EQ(body.get(), edge.get());
  EXPECT_EQ(Geometry(manager, "fallback")->GetBody(body, manager), S_OK);
  EXPECT_EQ(body.get(), vertex.get());
  EXPECT_EQ(Geometry(manager, "notPlanar")->GetBody(body, manager), S_OK);
  // An edge has no plane to move to the origin, so the reference itself comes back unchanged.
  EXPECT_EQ(body.get(), edge.get());

  // A planar reference gives a new skin on its plane through the origin.
  EXPECT_EQ(Geometry(manager, "moved")->GetBody(body, manager), S_OK);
  ASSERT_TRUE(body);
  QORMathPlane plane;
  ASSERT_EQ(Geometry(manager, "moved")->GetPlane(plane, manager), S_OK);
  // The reference lies at z = 0 and the vertex at z = 7, so the moved plane is at z = 7. Only z is
  // compared, which leaves open where in the plane its origin lies.
  EXPECT_NEAR(plane.GetOrigin().GetZ(), 7.0, 1e-9);
  ExpectPoint(plane.GetNormal(), 0, 0, 1);

  // The origin projected on the reference: the nearest point of the edge.
  QORMathPoint point;
  // The vertex (5,6,7) has its foot at x = 5 on the unlimited line, but the edge ends at x = 4.
  // The result is clipped to that end, (4,0,0).
  EXPECT_EQ(Geometry(manager, "notPlanar")->GetPoint(point, manager), S_OK);
  ExpectPoint(point, 4, 0, 0);

  // Filled beforehand, so that the checks can show that a failing GetBody leaves the caller's
  // variable as it was.
  QORBody_var untouched = edge;
  EXPECT_EQ(Geometry(manager, "missing")->GetBody(untouched, manager), E_FAIL);
  EXPECT_EQ(untouched.get(), edge.get());
  // A point by coordinates has no body of its own.
  EXPECT_EQ(
      ProcessorOf<LumoCSGenUXPointSemanticsProcessor>(manager, "byPosition")->GetBody(untouched, manager),
      E_FAIL);
}

// The same queries on a face, a turned face, a straight line and a polyline, with an input that
// has no body as the last case.
TEST_F(LumoCSGenUXGeometrySemantics, PlanesPointsAndCentresOfInputs) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"face","value":{"type":"geometry","parameters":{"input":"face"}}},
        {"name":"reversed","value":{"type":"geometry","parameters":{"input":"reversed"}}},
        {"name":"line","value":{"type":"geometry","parameters":{"input":"line"}}},
        {"name":"arc","value":{"type":"geometry","parameters":{"input":"arc"}}},
        {"name":"box","value":{"type":"geometry","parameters":{"input":"box"}}}]})"),
            S_OK);
  Feature().bodies["face"] = Face(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1));
  // The same square as the one above with its orientation turned, so a difference in the results
  // can come only from the orientation flag.
  Feature().bodies["reversed"] = Face(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1), true);
  Feature().bodies["line"] = factory_->CreateLine(QORMathPoint(1, 1, 0), QORMathPoint(1, 5, 0));
  // A polyline of two edges: not straight, so its point is the start of the curve.
  BRepBuilderAPI_MakeWire wire(Edge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)),
                               Edge(gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0)));
  Feature().bodies["arc"] = QORMakeBody(factory_.get(), wire.Wire());
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  bool planar = false;
  QORMathPlane plane;
  QORMathPoint point;
  ASSERT_EQ(Geometry(manager, "face")->IsPlanar(planar, manager), S_OK);
  EXPECT_TRUE(planar);
  // This plane is compared with the turned one further down, so it must not be written again
  // before then.
  ASSERT_EQ(Geometry(manager, "face")->GetPlane(plane, manager), S_OK);
  ExpectPoint(plane.GetNormal(), 0, 0, 1);
  ASSERT_EQ(Geometry(manager, "face")->GetPoint(point, manager), S_OK);
  ExpectPoint(point, 0, 0, 2);
  ASSERT_EQ(Geometry(manager, "face")->GetCenter(point, manager), S_OK);
  ExpectPoint(point, 0, 0, 2);

  // Turned over: the normal is reversed and the second direction with it.
  QORMathPlane turned;
  ASSERT_EQ(Geometry(manager, "reversed")->GetPlane(turned, manager), S_OK);
  ExpectPoint(turned.GetNormal(), 0, 0, -1);
  // Keeping the first direction while the second and the normal change sign leaves the frame
  // right-handed: with U = (1,0,0) and V = (0,1,0), U x -V = (0,0,-1). Turning the normal alone
  // would give a left-handed frame.
  ExpectPoint(turned.GetFirstDirection(), plane.GetFirstDirection().GetX(), plane.GetFirstDirection().GetY(),
              plane.GetFirstDirection().GetZ());
  ExpectPoint(turned.GetSecondDirection(), -plane.GetSecondDirection().GetX(),
              -plane.GetSecondDirection().GetY(), -plane.GetSecondDirection().GetZ());

  // Not being planar is an answer, given with S_OK and false. E_FAIL is what the query returns
  // when there is no body to judge, as in the last check of this test.
  ASSERT_EQ(Geometry(manager, "line")->IsPlanar(planar, manager), S_OK);
  EXPECT_FALSE(planar);
  EXPECT_EQ(Geometry(manager, "line")->GetPlane(plane, manager), E_FAIL);
  ASSERT_EQ(Geometry(manager, "line")->GetPoint(point, manager), S_OK);
  ExpectPoint(point, 1, 1, 0);
  ASSERT_EQ(Geometry(manager, "line")->GetCenter(point, manager), S_OK);
  // The middle of the line: y = (1 + 5) / 2 = 3.
  ExpectPoint(point, 1, 3, 0);
  ASSERT_EQ(Geometry(manager, "arc")->GetPoint(point, manager), S_OK);
  ExpectPoint(point, 0, 0, 0);
  ASSERT_EQ(Geometry(manager, "arc")->GetGravityCenter(point, manager), S_OK);
  // Both edges are 2 long, so their midpoints (1,0,0) and (2,1,0) weigh the same and the mean is
  // (1.5, 0.5, 0). This is not a point on the wire.
  ExpectPoint(point, 1.5, 0.5, 0);

  EXPECT_EQ(Geometry(manager, "box")->IsPlanar(planar, manager), E_FAIL);  // no body
}

// Mesh points come in the order of the wire, with the end shared by two edges given once. When a
// body has several wires, the origin picks the one that is used.
TEST_F(LumoCSGenUXGeometrySemantics, MeshPointsFollowTheDomainAndJoinOnce) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"wire","value":{"type":"geometry","parameters":{"input":"wire"}}},
        {"name":"near","value":{"type":"geometry","parameters":{"reference":{"input":"two"},"origin":{"input":"vertex"}}}},
        {"name":"face","value":{"type":"geometry","parameters":{"input":"face"}}}]})"),
            S_OK);
  // The middle edge runs against the wire: (2,0,0) -> (1,0,0).
  BRepBuilderAPI_MakeWire wire;
  wire.Add(Edge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)));
  wire.Add(Edge(gp_Pnt(2, 0, 0), gp_Pnt(1, 0, 0)));
  wire.Add(Edge(gp_Pnt(2, 0, 0), gp_Pnt(3, 0, 0)));
  // Add can fail when an edge does not connect, and Wire then throws. The check turns that into a
  // plain test failure.
  ASSERT_TRUE(wire.IsDone());
  Feature().bodies["wire"] = QORMakeBody(factory_.get(), wire.Wire());

  // Two separate wires; the origin lies near the second.
  TopoDS_Compound two;
  BRep_Builder builder;
  builder.MakeCompound(two);
  builder.Add(two, BRepBuilderAPI_MakeWire(Edge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))).Wire());
  builder.Add(two, BRepBuilderAPI_MakeWire(Edge(gp_Pnt(0, 5, 0), gp_Pnt(1, 5, 0))).Wire());
  Feature().bodies["two"] = QORMakeBody(factory_.get(), two);
  // (0.5,6,0) is 1 away from the wire at y = 5 and 6 away from the one at y = 0.
  Feature().bodies["vertex"] =
      QORMakeBody(factory_.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(0.5, 6, 0), gp_Pnt(9, 9, 9)).Vertex1());
  Feature().bodies["face"] = Face(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  std::vector<QORMathPoint> points;
  ASSERT_EQ(Geometry(manager, "wire")->GetMeshPoints(points, manager), S_OK);
  // Three edges have six ends, and the two inner joints are each counted once, so four points
  // remain. The size is fatal because the loop indexes the list.
  ASSERT_EQ(points.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Point i is at x = i. If the middle edge were read in its own direction, 2 would come before
    // 1 and the order would break.
    ExpectPoint(points[i], i, 0, 0);
  }

  ASSERT_EQ(Geometry(manager, "near")->GetMeshPoints(points, manager), S_OK);
  // The list still held the four points of the wire. A size of 2 shows that it is replaced, not
  // appended to, and that no point of the farther wire is in it.
  ASSERT_EQ(points.size(), 2u);
  ExpectPoint(points[0], 0, 5, 0);
  ExpectPoint(points[1], 1, 5, 0);

  // Holds one entry beforehand, so a failing call that cleared the list or added to it would
  // change the size.
  std::vector<QORMathPoint> kept = {QORMathPoint(9, 9, 9)};
  EXPECT_EQ(Geometry(manager, "face")->GetMeshPoints(kept, manager), E_FAIL);  // not a curve
  ASSERT_EQ(kept.size(), 1u);
}

// The path holds what is selected for the input. With nothing selected the call still succeeds and
// gives an empty path, and a geometry with a reference gives the path of the reference.
TEST_F(LumoCSGenUXGeometrySemantics, PathElementOfAnInputIsCachedEvenWhenTheAccessorFails) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"selected","value":{"type":"geometry","parameters":{"input":"edge"}}},
        {"name":"unselected","value":{"type":"geometry","parameters":{"input":"none"}}},
        {"name":"referenced","value":{"type":"geometry","parameters":{"reference":{"input":"edge"},"isInfinite":true}}}]})"),
            S_OK);
  const QORBody_var edge = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(1, 0, 0));
  // Paths are kept apart from bodies, and this test fills no bodies: the path has to be found
  // without one.
  Feature().paths["edge"] = edge;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  QORPathElement* path = nullptr;
  ASSERT_EQ(Geometry(manager, "selected")->GetPathElement(path, manager), S_OK);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->GetSize(), 1);
  // Elements are numbered from 1. The comparison is by identity, on the same base type on both
  // sides.
  EXPECT_EQ(path->GetElement(1).get(), static_cast<QORBaseUnknown*>(edge.get()));
  QORPathElement* again = nullptr;
  EXPECT_EQ(Geometry(manager, "selected")->GetPathElement(again, manager), S_OK);
  // The same pointer shows that the path is kept between calls and not built again. It is not the
  // caller's to delete.
  EXPECT_EQ(again, path);

  QORPathElement* empty = nullptr;
  ASSERT_EQ(Geometry(manager, "unselected")->GetPathElement(empty, manager), S_OK);
  ASSERT_NE(empty, nullptr);
  // A caller has to look at the size, since neither the result nor the pointer tells an empty
  // selection from a real one.
  EXPECT_EQ(empty->GetSize(), 0);

  QORPathElement* referenced = nullptr;
  // isInfinite is there to make the reference valid, as a reference alone does not parse. The path
  // is that of the referenced input.
  ASSERT_EQ(Geometry(manager, "referenced")->GetPathElement(referenced, manager), S_OK);
  ASSERT_NE(referenced, nullptr);
  ASSERT_EQ(referenced->GetSize(), 1);
  EXPECT_EQ(referenced->GetElement(1).get(), static_cast<QORBaseUnknown*>(edge.get()));
}

// The handle needs three different inputs to write to. Numbers in the text leave nothing to write
// to, and one input used for two coordinates can't take two values, so neither gives a handle.
TEST_F(LumoCSGenUXGeometrySemantics, PositionPlacesARobotOverThreeInputs) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"free","value":{"type":"point","parameters":{"position":[{"input":"x"},{"input":"y"},{"input":"z"}]}}},
        {"name":"twice","value":{"type":"point","parameters":{"position":[{"input":"x"},{"input":"x"},{"input":"z"}]}}},
        {"name":"fixed","value":{"type":"point","parameters":{"position":[1,2,3]}}}]})"),
            S_OK);
  Feature().numbers = {{"x", 1.5}, {"y", -2.0}, {"z", 4.0}};
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  Handles handles;
  handles.list = Build(Feature().Output("free"), manager);
  // One handle for the three coordinates together, not one for each of them.
  ASSERT_EQ(handles.list.size(), 1u);
  const ordered_json json = lumotest::SerializeJSON(*handles.list[0]);
  EXPECT_EQ(json["dataType"], "Vector");
  EXPECT_EQ(json["manipDataNames"], (ordered_json{"x", "y", "z"}));
  EXPECT_EQ(json["firstElement"], "x");
  EXPECT_EQ(json["secondElement"], "y");
  EXPECT_EQ(json["thirdElement"], "z");
  EXPECT_EQ(json["vectorRole"], "position");
  auto* robot = dynamic_cast<LumoCSGenUXRobotManipulator*>(handles.list[0]);
  ASSERT_NE(robot, nullptr);
  std::vector<double> vector;
  robot->GetVector(vector);
  EXPECT_EQ(vector, (std::vector<double>{1.5, -2.0, 4.0}));
  LumoCSGenUXRobotManipulator::Matrix matrix;
  robot->GetMatrix(matrix);
  // The first three rows are the axes, not turned, and the last row is the position. The
  // translation is in row four, not in column four, so vectors multiply this matrix from the left.
  EXPECT_EQ(matrix,
            (LumoCSGenUXRobotManipulator::Matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.5, -2, 4, 1}}));

  for (const char* output : {"twice", "fixed"}) {
    // The trace names the output, as both pass through the same check.
    SCOPED_TRACE(output);
    Handles none;
    none.list = Build(Feature().Output(output), manager);
    EXPECT_TRUE(none.list.empty());
  }
}

// Checks what the handle sends about its support: whether it is a plane, its mesh points, its
// origin and its orientation, each apart from how the point is placed on it.
TEST_F(LumoCSGenUXGeometrySemantics, PointOnSupportHandlesTakeTheSupportsGeometry) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"ratios","value":{"type":"point","parameters":{"ratios":[{"input":"u"},{"input":"v"}],"support":{"input":"face"}}}},
        {"name":"lengths","value":{"type":"point","parameters":{"lengths":[{"input":"u"},{"input":"v"}],"support":{"input":"face"}}}},
        {"name":"curved","value":{"type":"point","parameters":{"lengths":[{"input":"u"},{"input":"v"}],"support":{"input":"cylinder"}}}},
        {"name":"length","value":{"type":"point","parameters":{"length":{"input":"u"},"support":{"input":"wire"}}}},
        {"name":"lost","value":{"type":"point","parameters":{"ratio":{"input":"u"},"support":{"input":"none"}}}},
        {"name":"turned","value":{"type":"point","parameters":{"ratio":{"input":"u"},
            "support":{"reference":{"input":"face"},"orientation":false}}}}]})"),
            S_OK);
  // 0.25 and 0.75 differ, so a swap of the two values would show. The same numbers serve as ratios
  // and as lengths.
  Feature().numbers = {{"u", 0.25}, {"v", 0.75}};
  Feature().bodies["face"] = Face(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1));
  Feature().bodies["wire"] = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(2, 0, 0));
  // The side of a cylinder: a curved face.
  TopoDS_Shape side;
  // A cylinder has two flat caps and one curved side. Skipping each face on a plane leaves the
  // side.
  for (TopExp_Explorer faces(BRepPrimAPI_MakeCylinder(1, 2).Shape(), TopAbs_FACE); faces.More(); faces.Next())
    if (BRep_Tool::Surface(TopoDS::Face(faces.Current()))->DynamicType() != STANDARD_TYPE(Geom_Plane))
      side = faces.Current();
  // Without this a search that found nothing would pass an empty shape on to the body.
  ASSERT_FALSE(side.IsNull());
  Feature().bodies["cylinder"] = QORMakeBody(factory_.get(), side);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  struct Row {
    const char* output;
    const char* dataType;
    // A braced list of strings becomes a JSON array, even with a single name in it, while a braced
    // list of name and value pairs, as used for the points below, becomes an object.
    ordered_json names;
    ordered_json isos;
    ordered_json value;
    bool isAPlane;
    bool hidden;
    // Kept as JSON because it is sent as the number 0 or 1. JSON numbers and booleans never
    // compare equal, so it must not be changed to a bool like isAPlane.
    ordered_json withOrigin;
    bool orientation;
  };
  // The support is described by what it is, whatever the point is placed
  // by: a planar face by its plane, any other support by its points.
  const Row rows[] = {
      {"ratios", "Ratio", {"u", "v"}, {"U", "V"}, {0.25, 0.75}, true, false, 1, true},
      {"lengths", "Length", {"u", "v"}, {"U", "V"}, {0.25, 0.75}, true, false, 1, true},
      {"curved", "Length", {"u", "v"}, {"U", "V"}, {0.25, 0.75}, false, false, 0, true},
      {"length", "Length", {"u"}, ordered_json::array(), {0.25}, false, false, 1, true},
      // Without a body the handle is hidden; an orientation query that fails
      // counts as not turned over.
      {"lost", "Ratio", {"u"}, ordered_json::array(), {0.25}, false, true, 0, true},
      // A planar reference without an origin gives no body, but its flag.
      {"turned", "Ratio", {"u"}, ordered_json::array(), {0.25}, false, true, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.output);
    Handles handles;
    handles.list = Build(Feature().Output(row.output), manager);
    // A single handle drives both inputs of a pair: the names and values then have two entries
    // each, and the count stays at one.
    ASSERT_EQ(handles.list.size(), 1u);
    ASSERT_NE(dynamic_cast<LumoCSGenUXPointOnSupportManipulator*>(handles.list[0]), nullptr);
    // The JSON is const, so reading it by key can't add a missing entry: each key used below has
    // to be there, for the hidden handles as well.
    const ordered_json json = lumotest::SerializeJSON(*handles.list[0]);
    EXPECT_EQ(json["dataType"], row.dataType);
    EXPECT_EQ(json["manipDataNames"], row.names);
    EXPECT_EQ(json["isos"], row.isos);
    EXPECT_EQ(json["support"]["isAPlane"], row.isAPlane) << json.dump();
    EXPECT_EQ(json["support"]["withOrigin"], row.withOrigin);
    // The hidden rows still carry their names and values, so hiding is a flag on a complete handle
    // and not a reason to leave it out.
    EXPECT_EQ(json["isHidden"], row.hidden) << json.dump();
    EXPECT_EQ(json["value"], row.value);
    EXPECT_EQ(json["support"]["orientation"], row.orientation);
  }

  // The planar face's own plane, however the point is placed on it.
  for (const char* output : {"ratios", "lengths"}) {
    SCOPED_TRACE(output);
    Handles planes;
    planes.list = Build(Feature().Output(output), manager);
    ASSERT_EQ(planes.list.size(), 1u);
    // Copied, not bound to a reference, because the serialized JSON is a temporary that ends with
    // this statement.
    const ordered_json support = lumotest::SerializeJSON(*planes.list[0])["support"];
    // A plane replaces the points: a planar support sends no mesh points, and a curved one sends
    // an empty refPlane.
    EXPECT_TRUE(support["meshPoints"].empty());
    EXPECT_EQ(support["refPlane"]["origin"], (ordered_json{{"x", 0.0}, {"y", 0.0}, {"z", 1.0}}));
    EXPECT_EQ(support["refPlane"]["normal"], (ordered_json{{"x", 0.0}, {"y", 0.0}, {"z", 1.0}}));
  }
  // The curved face has no plane: it is sent as the points sampled on it,
  // as a curve is (it was sent with no point at all, nothing to move the
  // handle on). They cover the side of the cylinder: its whole turn and its
  // whole height.
  {
    Handles curved;
    curved.list = Build(Feature().Output("curved"), manager);
    ASSERT_EQ(curved.list.size(), 1u);
    const ordered_json support = lumotest::SerializeJSON(*curved.list[0])["support"];
    EXPECT_EQ(support["isAPlane"], false);
    EXPECT_EQ(support["refPlane"], ordered_json::object());
    const ordered_json& points = support["meshPoints"];
    // A lower bound only, so the density of the sampling may change as long as the side stays well
    // covered.
    ASSERT_GE(points.size(), 100u);
    // Both start outside the height range of 0 to 2, so the first point already replaces them.
    double lowest = 10, highest = -10;
    bool quadrants[4] = {false, false, false, false};
    for (const ordered_json& point : points) {
      const double x = point["x"].get<double>(), y = point["y"].get<double>(), z = point["z"].get<double>();
      // The cylinder has radius 1 about the z axis, so each sampled point has to lie at distance 1
      // from it, on the surface and not on a chord.
      EXPECT_NEAR(std::hypot(x, y), 1, 1e-9);
      lowest = std::min(lowest, z);
      highest = std::max(highest, z);
      // The sign of x gives 0 or 1 and the sign of y adds 0 or 2: (-0.6, 0.8) falls in 1 and
      // (-0.6, -0.8) in 3. Reaching all four shows that the points go round the whole turn.
      quadrants[(x >= 0 ? 0 : 1) + (y >= 0 ? 0 : 2)] = true;
    }
    EXPECT_NEAR(lowest, 0, 1e-9);
    EXPECT_NEAR(highest, 2, 1e-9);
    for (const bool reached : quadrants) EXPECT_TRUE(reached);
    // The seam is sampled once.
    for (size_t i = 0; i < points.size(); ++i)
      for (size_t j = i + 1; j < points.size(); ++j)
        ASSERT_FALSE(points[i] == points[j]) << points[i].dump();
  }

  // The wire's mesh points run along it; the face's plane is given instead.
  Handles handles;
  // A straight wire needs no points between its ends, so the two ends are its whole mesh.
  handles.list = Build(Feature().Output("length"), manager);
  ASSERT_EQ(handles.list.size(), 1u);
  const ordered_json support = lumotest::SerializeJSON(*handles.list[0])["support"];
  ASSERT_EQ(support["meshPoints"].size(), 2u);
  EXPECT_EQ(support["meshPoints"][0], (ordered_json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}));
  ASSERT_EQ(support["meshPoints"].size(), 2u);
  EXPECT_EQ(support["meshPoints"][1], (ordered_json{{"x", 2.0}, {"y", 0.0}, {"z", 0.0}}));
  // The origin sent for the wire is its start, the same as its first mesh point.
  EXPECT_EQ(support["origin"], (ordered_json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}));
}

// Reads the numbers under each point through their own processors and compares them with the text.
// The point itself is never computed, so the support needs no body here.
TEST_F(LumoCSGenUXGeometrySemantics, SingleRatioKeepsItsFraction) {
  // One ratio is read as two are: 0.5 is 0.5.
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"ratio","value":{"type":"point","parameters":{"ratio":0.5,"support":{"input":"face"}}}},
        {"name":"ratios","value":{"type":"point","parameters":{"ratios":[0.5,0.25],"support":{"input":"face"}}}},
        {"name":"length","value":{"type":"point","parameters":{"length":2.75,"support":{"input":"face"}}}}]})"),
            S_OK);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  const struct {
    const char* output;
    int mode;
    const char* key;
    // These values are exact in binary, so the comparison at the end can be for equality without a
    // tolerance.
    std::vector<double> values;
  } rows[] = {
      {"ratio", 9, "ratio", {0.5}},
      {"ratios", 8, "ratios", {0.5, 0.25}},
      {"length", 10, "length", {2.75}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.output);
    LumoCSGenUXComputableSemanticsObject* point = Feature().Output(row.output);
    ASSERT_NE(point, nullptr);
    int mode = 0;
    ASSERT_EQ(point->GetMode(mode), S_OK);
    EXPECT_EQ(mode, row.mode);
    std::vector<LumoCSGenUXBaseSemanticsObject*> numbers;
    LumoCSGenUXBaseSemanticsObject* single = nullptr;
    // ratio and length are stored as one attribute and ratios as a list. Trying the single form
    // first lets one loop serve both.
    if (SUCCEEDED(point->GetSingleAttribute(row.key, single)))
      numbers.push_back(single);
    else
      ASSERT_EQ(point->GetListAttribute(row.key, numbers), S_OK);
    std::vector<double> values;
    for (LumoCSGenUXBaseSemanticsObject* number : numbers) {
      LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
      ASSERT_EQ(manager.GetProcessor(dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(number), processor),
                S_OK);
      // No row expects -1, so a call that succeeded without writing the number would show.
      double value = -1;
      ASSERT_EQ(static_cast<LumoCSGenUXNumberSemanticsProcessor*>(processor)->GetNumber(value, manager),
                S_OK);
      values.push_back(value);
    }
    // Compares count and order as well, so two ratios that were swapped or merged into one would
    // fail.
    EXPECT_EQ(values, row.values);
  }
}

// An origin with a normal comes before an origin with two directions, and a reference needs an
// orientation or the like beside it. An input is taken without looking at the rest.
TEST_F(LumoCSGenUXGeometrySemantics, PlaneParseChoosesItsForm) {
  struct Row {
    const char* text;
    HRESULT result;
    int mode;
    const char* kept;    // an attribute that must be there afterwards
    const char* absent;  // one that must not
  };
  // The first row has both forms: the normal wins with mode 6 and directionU is left unread. In
  // the third, directionV is missing, so the parse fails, yet the origin read before that stays in
  // the object.
  const Row rows[] = {
      {R"({"origin":{"input":"o"},"normal":[0,0,1],"directionU":[1,0,0],"directionV":[0,1,0]})", S_OK, 6,
       "normal", "directionU"},
      {R"({"origin":{"input":"o"},"directionU":[1,0,0],"directionV":[0,1,0]})", S_OK, 7, "directionV",
       "normal"},
      {R"({"origin":{"input":"o"},"directionU":[1,0,0]})", E_FAIL, 0, "origin", "normal"},
      {R"({"reference":{"input":"p"},"orientation":false})", S_OK, 4, "reference", "origin"},
      {R"({"reference":{"input":"p"}})", E_FAIL, 0, nullptr, "origin"},
      {R"({"input":"p"})", S_OK, 1, nullptr, "reference"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    QORBaseUnknown_var holder;
    holder.attach(QORCreateExternalObject("LumoCSGenUXPlaneSemanticsObject"));
    auto* plane = dynamic_cast<LumoCSGenUXPlaneSemanticsObject*>(holder.get());
    ASSERT_NE(plane, nullptr);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.text)));
    LumoCSGenUXSemanticsParser parser;
    EXPECT_EQ(plane->Parse(stream, parser), row.result);
    int mode = 0;
    // A failed parse leaves the 0 set above, which is what its row expects.
    plane->GetMode(mode);
    EXPECT_EQ(mode, row.mode);
    if (row.kept) {
      EXPECT_TRUE(plane->AttributeExists(row.kept));
    }
    // Needs no null check, unlike kept, because each row names an absent attribute. A new row has
    // to do the same.
    EXPECT_FALSE(plane->AttributeExists(row.absent));
  }
}

// A plane given in place has no body among the inputs, so GetBody makes one for it: a single face
// centred on the plane's origin.
TEST_F(LumoCSGenUXGeometrySemantics, PlanesInPlaceMakeSkinsOnTheirPlane) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"normal","value":{"type":"plane","parameters":{"origin":{"input":"vertex"},"normal":[0,0,2]}}},
        {"name":"frame","value":{"type":"plane","parameters":{"origin":{"input":"vertex"},"directionU":[0,1,0],"directionV":[0,0,1]}}},
        {"name":"skewed","value":{"type":"plane","parameters":{"origin":{"input":"vertex"},"directionU":[1,1,0],"directionV":[0,1,0]}}},
        {"name":"edge","value":{"type":"plane","parameters":{"input":"edge"}}}]})"),
            S_OK);
  // The start of the edge, (1,2,3), is the origin that all three planes in place share.
  Feature().bodies["vertex"] =
      QORMakeBody(factory_.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(9, 9, 9)).Vertex1());
  Feature().bodies["edge"] = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(1, 0, 0));
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  struct Row {
    const char* output;
    double normal[3];
  };
  // The normal (0,0,2) comes back with unit length as (0,0,1). For the frame the normal is U x V:
  // (0,1,0) x (0,0,1) = (1,0,0), so swapping the two directions would turn it over.
  for (const Row& row : {Row{"normal", {0, 0, 1}}, Row{"frame", {1, 0, 0}}}) {
    SCOPED_TRACE(row.output);
    auto* processor = ProcessorOf<LumoCSGenUXPlaneSemanticsProcessor>(manager, row.output);
    ASSERT_NE(processor, nullptr);
    QORMathPlane plane;
    ASSERT_EQ(processor->GetPlane(plane, manager), S_OK);
    ExpectPoint(plane.GetOrigin(), 1, 2, 3);
    ExpectPoint(plane.GetNormal(), row.normal[0], row.normal[1], row.normal[2]);
    bool planar = false;
    EXPECT_EQ(processor->IsPlanar(planar, manager), S_OK);
    EXPECT_TRUE(planar);
    // The body is a skin on that plane: its own plane and centre agree.
    QORBody_var body;
    ASSERT_EQ(processor->GetBody(body, manager), S_OK);
    ASSERT_TRUE(body);
    int vertices = 0, edges = 0, faces = 0, volumes = 0;
    body->GetCellsNumber(vertices, edges, faces, volumes);
    // One face and not just an outline, so the body can be used as a surface.
    EXPECT_EQ(faces, 1);
    QORMathPoint centre;
    ASSERT_EQ(processor->GetCenter(centre, manager), S_OK);
    ExpectPoint(centre, 1, 2, 3);
  }

  // The directions have the dot product (1,1,0) . (0,1,0) = 1 where 0 is required. The plane is
  // refused, not straightened, and so there is no body either.
  auto* skewed = ProcessorOf<LumoCSGenUXPlaneSemanticsProcessor>(manager, "skewed");
  QORMathPlane plane;
  QORBody_var body;
  EXPECT_EQ(skewed->GetPlane(plane, manager), E_FAIL);  // directions not orthogonal
  EXPECT_EQ(skewed->GetBody(body, manager), E_FAIL);

  // Given by an edge: planar all the same, but no plane can be read from it.
  auto* edge = ProcessorOf<LumoCSGenUXPlaneSemanticsProcessor>(manager, "edge");
  // Starts as false, so the answer has to be written by the call. A geometry on an edge answers
  // false to the same query: here the plane kind itself decides, not the shape of the input.
  bool planar = false;
  EXPECT_EQ(edge->IsPlanar(planar, manager), S_OK);
  EXPECT_TRUE(planar);
  EXPECT_EQ(edge->GetPlane(plane, manager), E_FAIL);
}

// An axis comes from a point and a direction, along a straight edge, or along the normal of a
// face. A zero direction or a wire with a corner gives no line.
TEST_F(LumoCSGenUXGeometrySemantics, AxisLinesFromPlaceEdgesAndFaces) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"inPlace","value":{"type":"axis","parameters":{"point":{"input":"vertex"},"direction":[0,3,0]}}},
        {"name":"zero","value":{"type":"axis","parameters":{"point":{"input":"vertex"},"direction":[0,0,0]}}},
        {"name":"edge","value":{"type":"axis","parameters":{"input":"edge"}}},
        {"name":"face","value":{"type":"axis","parameters":{"input":"face"}}},
        {"name":"bent","value":{"type":"axis","parameters":{"input":"bent"}}}]})"),
            S_OK);
  Feature().bodies["vertex"] =
      QORMakeBody(factory_.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(9, 9, 9)).Vertex1());
  Feature().bodies["edge"] = factory_->CreateLine(QORMathPoint(1, 1, 1), QORMathPoint(1, 1, 5));
  Feature().bodies["face"] = Face(gp_Pnt(0, 0, 4), gp_Dir(1, 0, 0));
  // Two edges at a right angle in one wire: no single direction fits both.
  BRepBuilderAPI_MakeWire bent(Edge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)),
                               Edge(gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0)));
  Feature().bodies["bent"] = QORMakeBody(factory_.get(), bent.Wire());
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  struct Row {
    const char* output;
    double origin[3];
    double direction[3];
  };
  // Directions come back with unit length: (0,3,0) gives (0,1,0), and the edge from z = 1 to z = 5
  // gives (0,0,1). The face gives its normal through its centre (0,0,4).
  for (const Row& row : {Row{"inPlace", {1, 2, 3}, {0, 1, 0}}, Row{"edge", {1, 1, 1}, {0, 0, 1}},
                         Row{"face", {0, 0, 4}, {1, 0, 0}}}) {
    SCOPED_TRACE(row.output);
    auto* processor = ProcessorOf<LumoCSGenUXAxisSemanticsProcessor>(manager, row.output);
    ASSERT_NE(processor, nullptr);
    QORMathLine line;
    ASSERT_EQ(processor->GetAxisLine(line, manager), S_OK);
    // The sense counts too: a line running the opposite way along the same edge would fail.
    ExpectPoint(line.GetDirection(), row.direction[0], row.direction[1], row.direction[2]);
    // The origin lies on the line through the expected origin.
    const QORMathPoint expected(row.origin[0], row.origin[1], row.origin[2]);
    // Any point of a line can serve as its origin, so the expected one is projected on the line
    // and must stay where it is, instead of being compared with GetOrigin.
    EXPECT_NEAR(line.Project(expected).DistanceTo(expected), 0.0, 1e-9);
  }

  // In place, the body is a straight wire starting at the axis origin.
  auto* inPlace = ProcessorOf<LumoCSGenUXAxisSemanticsProcessor>(manager, "inPlace");
  QORBody_var body;
  ASSERT_EQ(inPlace->GetBody(body, manager), S_OK);
  QORMathPoint start;
  ASSERT_EQ(inPlace->GetPoint(start, manager), E_FAIL);  // mode 6 has no point of its own
  std::vector<QORMathPoint> points;
  ASSERT_EQ(inPlace->GetMeshPoints(points, manager), S_OK);
  // The wire may have more points than its two ends, so just the first and the last are looked at.
  ASSERT_GE(points.size(), 2u);
  ExpectPoint(points.front(), 1, 2, 3);
  EXPECT_NEAR(points.back().GetX(), 1, 1e-9);
  // Past y = 2 with x still at 1, the wire runs along +Y from its start. Its length is left open.
  EXPECT_GT(points.back().GetY(), 2);

  // An origin and direction that none of the axes has, so a partly written result of a failing
  // call would be seen.
  QORMathLine untouched(QORMathPoint(7, 7, 7), QORMathVector(1, 0, 0));
  for (const char* output : {"zero", "bent"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(
        ProcessorOf<LumoCSGenUXAxisSemanticsProcessor>(manager, output)->GetAxisLine(untouched, manager),
        E_FAIL);
    ExpectPoint(untouched.GetOrigin(), 7, 7, 7);
  }
}

}  // namespace
