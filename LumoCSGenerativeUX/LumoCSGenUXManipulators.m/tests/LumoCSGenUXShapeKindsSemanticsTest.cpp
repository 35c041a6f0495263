// The shape kinds (line, circle and conic, polygon, spiral), the moving
// operations (translation, rotation, transformation, offset, sweep) and the
// projection: their modes as parsed from a feature's semantics JSON, the
// handles each places, and the bodies their processors compute on real
// shapes of the modeler.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <string>

#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"
#include "QORGeometryOCCT.h"

namespace {

using lumotest::ordered_json;

// Adds up the lengths of the edges in the body's shape: for linear properties, the mass that the
// modeler reports is the length. The body is dereferenced without a test, so a caller has to have
// checked that the build succeeded first.
double LengthOf(const QORBody_var& body) {
  GProp_GProps properties;
  BRepGProp::LinearProperties(body->Data()->shape, properties);
  return properties.Mass();
}

// The first and last points of the body's first edge, as it runs.
bool EndsOf(const QORBody_var& body, gp_Pnt& first, gp_Pnt& last) {
  // A build that gave no body ends here as false, so the caller's assertion fails instead of the
  // next line dereferencing null. A shape without edges, such as a lone vertex, is also answered
  // with false, and the two points are then left as they were.
  if (!body) return false;
  TopExp_Explorer edges(body->Data()->shape, TopAbs_EDGE);
  if (!edges.More()) return false;
  TopoDS_Vertex a, b;
  // The last argument asks for the vertices in the sense of the edge's orientation. Without it, a
  // reversed edge would give its ends in the order of its underlying curve, and the tests that
  // check a direction of travel would see start and end swapped.
  TopExp::Vertices(TopoDS::Edge(edges.Current()), a, b, true);
  first = BRep_Tool::Pnt(a);
  last = BRep_Tool::Pnt(b);
  return true;
}

// The tolerance of 1e-7 is of the size of the modeler's usual confusion distance, wider than the
// 1e-9 used for handle coordinates, since these points come out of projections and built topology.
void ExpectAt(const gp_Pnt& p, double x, double y, double z) {
  EXPECT_NEAR(p.X(), x, 1e-7);
  EXPECT_NEAR(p.Y(), y, 1e-7);
  EXPECT_NEAR(p.Z(), z, 1e-7);
}

// The value has to be an object that holds all three keys: it is const here, so the subscript
// can't add a missing one.
void ExpectXYZ(const ordered_json& value, double x, double y, double z) {
  EXPECT_NEAR(value["x"].get<double>(), x, 1e-9);
  EXPECT_NEAR(value["y"].get<double>(), y, 1e-9);
  EXPECT_NEAR(value["z"].get<double>(), z, 1e-9);
}

// Each test loads semantics JSON and fills the feature's maps of bodies, numbers and matrices
// under the names that the JSON gives as "input". A processor manager made over the feature then
// resolves those names, so a name left out of the maps stands for an operand that can't be had.
// Both the handles and the bodies are asked of that one manager.
class LumoCSGenUXShapeKinds : public SemanticsHandlesTest {
 protected:
  // The body is made in the factory that the feature's container also points to. Inputs and
  // computed results therefore live in one place, which is what lets a test compare body counts
  // and ask whether a result is still held.
  QORBody_var Make(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  QORBody_var Point(double x, double y, double z) {
    return Make(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
  }
  // The plane is cut to a patch that runs from -20 to 20 in both of its directions around the
  // origin given. A point to be projected on it, or joined across it, needs its foot inside that
  // 40 by 40 patch.
  QORBody_var Face(const gp_Pnt& origin, const gp_Dir& normal) {
    return Make(BRepBuilderAPI_MakeFace(gp_Pln(origin, normal), -20, 20, -20, 20).Face());
  }
  // Loads one output "o" whose value is a kind of type with parameters.
  HRESULT LoadKind(const std::string& type, const std::string& parameters) {
    // The parameters are pasted in as raw JSON text, without escaping, so they have to be a
    // complete value of their own. With type "line" and parameters {"input":"l"} the text becomes
    // {"outputs":[{"name":"o","value":{"type":"line","parameters":{"input":"l"}}}]}.
    return Feature().Load(R"({"outputs":[{"name":"o","value":{"type":")" + type + R"(","parameters":)" +
                          parameters + "}}]}");
  }
  template <class P>
  P* Processor(LumoCSGenUXSemanticsProcessorManager& manager, const char* output = "o") {
    // The lookup goes by output name, and a null result covers two cases: the manager has no
    // processor for the object, or it has one of another class than P. The pointer is borrowed: no
    // test releases it, and each uses it only while its manager is alive.
    LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
    if (FAILED(manager.GetProcessor(Feature().Output(output), found))) return nullptr;
    return dynamic_cast<P*>(found);
  }
};

// Checks each kind in two independent ways, by creating the object from its class name and by
// looking up the factory symbol in the library. A kind has to pass or fail both alike.
TEST_F(LumoCSGenUXShapeKinds, EveryKindOfTheTableHasItsExportedFactories) {
  struct Row {
    const char* type;
    bool object;
    bool processor;
  };
  // The last seven rows are names that must have neither class. Among the others, eight have an
  // object but no processor: structure, volume, conic, spiral, translation, transformation, offset
  // and sweep. Such a kind can be parsed and can place handles, but the manager can't compute with
  // it. That gives 29 objects and 29 - 8 = 21 processors.
  const Row rows[] = {
      {"structure", true, false},   {"geometry", true, true},
      {"surface", true, true},      {"volume", true, false},
      {"curve", true, true},        {"point", true, true},
      {"line", true, true},         {"axis", true, true},
      {"plane", true, true},        {"circle", true, true},
      {"conic", true, false},       {"polygon", true, true},
      {"spiral", true, false},      {"boolean", true, true},
      {"number", true, true},       {"vector", true, true},
      {"matrix", true, true},       {"translation", true, false},
      {"rotation", true, true},     {"transformation", true, false},
      {"offset", true, false},      {"sweep", true, false},
      {"projection", true, true},   {"directionOf", true, true},
      {"normalTo", true, true},     {"tangentTo", true, true},
      {"crossProduct", true, true}, {"division", true, true},
      {"extraction", true, true},   {"angle", false, false},
      {"spline", false, false},     {"polyline", false, false},
      {"isoCurve", false, false},   {"ellipse", false, false},
      {"parabola", false, false},   {"hyperbola", false, false},
  };
  // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the process.
  // The symbols checked below are thus those of the library that the test itself runs with, not of
  // another copy found on the search path. The handle still counts as a reference, hence the
  // dlclose at the end.
  void* library = dlopen("libLumoCSGenUXManipulators.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  int objects = 0, processors = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    for (const char* suffix : {"SemanticsObject", "SemanticsProcessor"}) {
      const bool expected = std::string(suffix) == "SemanticsObject" ? row.object : row.processor;
      // The class name is derived from the kind and the suffix by the same helper that
      // OperationKindsHaveTheirModes uses, so a change of the naming scheme reaches both the
      // creation by name and the symbol name below.
      const QORUnicodeString className = LumoCSGenUXSemanticsObjectsTypes::ClassName(row.type, suffix);
      QORBaseUnknown* created = QORCreateExternalObject(className.ConvertToChar());
      EXPECT_EQ(created != nullptr, expected) << className.ConvertToChar();
      // Creation hands over a reference, which is given back at once. A kind that must not exist
      // yields null, and there is nothing to release.
      if (created) created->Release();
      const std::string factory = std::string("fctCreate") + className.ConvertToChar();
      EXPECT_EQ(dlsym(library, factory.c_str()) != nullptr, expected) << factory;
      // The counters add up what the table expects, not what was found. They guard the table
      // itself: dropping a row or turning a true into false would still satisfy the checks in the
      // loop, but not the totals after it.
      if (expected) (std::string(suffix) == "SemanticsObject" ? objects : processors) += 1;
    }
  }
  dlclose(library);
  EXPECT_EQ(objects, 29);
  EXPECT_EQ(processors, 21);
}

// Pins which set of keys selects which mode, and which sets are refused. The modes are compared as
// plain numbers, so renumbering them breaks this test even if the behaviour stays the same.
TEST_F(LumoCSGenUXShapeKinds, ModesOfEachKind) {
  struct Row {
    const char* type;
    const char* parameters;
    bool parses;
    int mode;
  };
  // A mode follows from the keys present, and some sets fit more than one. A line with point,
  // direction, start and end takes 9, while the same line without its direction falls back to 8. A
  // spiral whose support is unusable still gets 9 from origin, pitch and orientation. An optional
  // key can also refuse the whole kind, as three offsets on a line do. Where parses is false, the
  // 0 is only a filler that is never compared.
  const Row rows[] = {
      // Line.
      {"line", R"({"start":{"input":"a"},"end":{"input":"b"}})", true, 8},
      {"line", R"({"start":{"input":"a"},"end":{"input":"b"},"offsets":[1,2]})", true, 8},
      {"line", R"({"start":{"input":"a"},"end":{"input":"b"},"offsets":[1,2,3]})", false, 0},
      {"line", R"({"point":{"input":"a"},"direction":[1,0,0],"start":{"input":"a"},"end":{"input":"b"}})",
       true, 9},
      {"line", R"({"point":{"input":"a"},"start":{"input":"a"},"end":{"input":"b"}})", true, 8},
      {"line", R"({"input":"l"})", true, 1},
      {"line", R"({"start":{"input":"a"}})", false, 0},
      // Circle.
      {"circle", R"({"center":{"input":"c"},"radius":2,"support":{"input":"p"}})", true, 8},
      {"circle", R"({"center":{"input":"c"},"radius":2,"passingPoints":[],"support":{"input":"p"}})", true,
       8},
      {"circle",
       R"({"center":{"input":"c"},"radius":2,"passingPoints":[{"input":"q"}],"support":{"input":"p"}})",
       false, 0},
      {"circle", R"({"center":{"input":"c"},"radius":2})", false, 0},
      // Passing points that are no list of points are not an empty list.
      {"circle", R"({"center":{"input":"c"},"radius":2,"passingPoints":[1,2],"support":{"input":"p"}})",
       false, 0},
      {"circle",
       R"({"center":{"input":"c"},"radius":2,"passingPoints":[{"input":"q"},1],"support":{"input":"p"}})",
       false, 0},
      {"circle",
       R"({"center":{"input":"c"},"radius":2,"passingPoints":{"input":"q"},"support":{"input":"p"}})", false,
       0},
      {"circle", R"({"center":{"input":"c"},"radius":2,"passingPoints":null,"support":{"input":"p"}})", false,
       0},
      {"circle", R"({"center":{"input":"c"},"passingPoints":[{"input":"q"}],"support":{"input":"p"}})", true,
       9},
      {"circle", R"({"radius":2,"passingPoints":[{"input":"q"},{"input":"r"}],"support":{"input":"p"}})",
       true, 10},
      {"circle",
       R"({"tangent":{"input":"t"},"passingPoints":[{"input":"q"},{"input":"r"}],"support":{"input":"p"}})",
       true, 11},
      {"circle", R"({"passingPoints":[{"input":"q"},{"input":"r"},{"input":"s"}]})", true, 12},
      {"circle", R"({"center":{"input":"c"},"radius":2,"support":{"input":"p"},"angles":[1,2,3]})", false, 0},
      {"circle", R"({"center":{"input":"c"},"radius":2,"support":{"input":"p"},"angle":1})", true, 8},
      // Conic.
      {"conic",
       R"({"subType":"ellipse","support":{"input":"p"},"focalPoints":[{"input":"f"},{"input":"g"}],)"
       R"("eccentricity":{"input":"e"}})",
       true, 10},
      {"conic",
       R"({"subType":"ellipse","support":{"input":"p"},"focalPoints":[{"input":"f"},{"input":"g"}],)"
       R"("majorAxisLength":{"input":"M"},"minorAxisLength":{"input":"m"}})",
       true, 9},
      {"conic",
       R"({"subType":"ellipse","support":{"input":"p"},"focalPoints":[{"input":"f"},{"input":"g"}]})", false,
       0},
      {"conic",
       R"({"subType":"parabola","support":{"input":"p"},"focalLength":3,"bounds":[{"input":"f"},{"input":"g"}]})",
       true, 8},
      {"conic",
       R"({"subType":"hyperbola","support":{"input":"p"},"bounds":[{"input":"f"},{"input":"g"}],)"
       R"("majorAxisLength":2,"minorAxisLength":1})",
       true, 9},
      {"conic", R"({"subType":"circle","support":{"input":"p"},"focalLength":3})", false, 0},
      // Polygon.
      {"polygon", R"({"center":{"input":"c"},"radius":{"input":"R"},"nbSides":6})", true, 8},
      {"polygon", R"({"center":{"input":"c"},"passingPoint":{"input":"q"}})", true, 9},
      {"polygon", R"({"center":{"input":"c"}})", false, 0},
      {"polygon", R"({"radius":3})", false, 0},
      // Spiral.
      {"spiral",
       R"({"direction":[0,0,1],"support":{"origin":{"input":"o"},"normal":[0,0,1]},"radii":[1,2],)"
       R"("center":{"input":"c"}})",
       true, 8},
      {"spiral", R"({"direction":[0,0,1],"origin":{"input":"o"},"pitch":2,"orientation":true})", true, 9},
      {"spiral",
       R"({"direction":[0,0,1],"support":{"nothing":1},"origin":{"input":"o"},"pitch":2,)"
       R"("orientation":true})",
       true, 9},
      {"spiral", R"({"direction":[0,0,1],"support":{"nothing":1}})", false, 0},
      {"spiral", R"({"input":"s"})", true, 1},
      // Operations.
      {"point", R"({"operation":"translation","parameters":{"geometry":{"input":"g"},"vector":[1,2,3]}})",
       true, 5},
      {"point",
       R"({"operation":"projection","parameters":{"geometry":{"input":"g"},"support":{"input":"s"}}})", true,
       5},
      {"point", R"({"operation":"projection","parameters":{"geometry":{"input":"g"}}})", false, 0},
      {"point",
       R"({"operation":"rotation","parameters":{"geometry":{"input":"g"},"axis":{"input":"x"},"angle":1}})",
       true, 5},
      {"point", R"({"operation":"rotation","parameters":{"geometry":{"input":"g"},"axis":{"input":"x"}}})",
       false, 0},
      {"point",
       R"({"operation":"transformation","parameters":{"geometry":{"input":"g"},"from":{"input":"m"},)"
       R"("to":{"input":"n"}}})",
       true, 5},
      {"plane", R"({"operation":"offset","parameters":{"geometry":{"input":"g"},"length":{"input":"d"}}})",
       true, 5},
      {"plane", R"({"operation":"offset","parameters":{"geometry":{"input":"g"},"lengths":[1,2,3]}})", false,
       0},
      {"surface", R"({"operation":"sweep","parameters":{"profile":{"input":"p"},"guide":{"input":"g"}}})",
       true, 5},
      {"surface", R"({"operation":"sweep","parameters":{"profile":{"input":"p"}}})", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.parameters);
    SetUp();
    // Loading succeeds for the refused rows too. The refusal of a value shows only as a null
    // output, which is why the row's parses flag is compared with the output and not with this
    // result.
    ASSERT_EQ(LoadKind(row.type, row.parameters), S_OK);
    LumoCSGenUXComputableSemanticsObject* object = Feature().Output("o");
    ASSERT_EQ(object != nullptr, row.parses);
    // A refused row has no object to ask for a mode, so it ends here.
    if (!object) continue;
    int mode = 0;
    ASSERT_EQ(object->GetMode(mode), S_OK);
    EXPECT_EQ(mode, row.mode);
  }
}

// Parses the operations on their own, without the point, curve, plane or surface around them.
// There, each accepted operation reports mode 5 whatever it is; here, the operation's own mode
// shows, for example 2 for a translation by a vector.
TEST_F(LumoCSGenUXShapeKinds, OperationKindsHaveTheirModes) {
  struct Row {
    const char* type;
    const char* parameters;
    int mode;
  };
  // Mode 0 stands for a refused parse. A translation with a direction needs a length or lengths as
  // well, and a transformation needs both "from" and "to". For a translation, 1 is direction with
  // length, 2 is a vector and 3 is a pair of points. Flags such as isSweeping, isFull and
  // moveProfile leave the mode at 1.
  const Row rows[] = {
      {"translation", R"({"geometry":{"input":"g"},"vector":[1,2,3]})", 2},
      {"translation", R"({"geometry":{"input":"g"},"origin":{"input":"a"},"destination":{"input":"b"}})", 3},
      {"translation", R"({"geometry":{"input":"g"},"direction":[1,0,0],"length":{"input":"L"}})", 1},
      {"translation", R"({"geometry":{"input":"g"},"direction":[1,0,0],"lengths":[1,2],"isSweeping":true})",
       1},
      {"translation", R"({"geometry":{"input":"g"},"direction":[1,0,0]})", 0},
      {"rotation", R"({"geometry":{"input":"g"},"axis":{"input":"x"},"angles":[1,2],"isFull":true})", 1},
      {"transformation", R"({"geometry":{"input":"g"},"from":{"input":"m"}})", 0},
      {"offset", R"({"geometry":{"input":"g"},"lengths":[1,2]})", 1},
      {"sweep",
       R"({"profile":{"input":"p"},"guide":{"input":"g"},"reference":{"input":"s"},"moveProfile":true})", 1},
      {"projection", R"({"geometry":{"input":"g"},"support":{"input":"s"}})", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.parameters);
    QORBaseUnknown_var holder;
    // The object comes from the exported factory by class name, and attach takes over the
    // reference that creation returns, so the holder releases it at the end of each row.
    holder.attach(QORCreateExternalObject(
        LumoCSGenUXSemanticsObjectsTypes::ClassName(row.type, "SemanticsObject").ConvertToChar()));
    auto* object = dynamic_cast<LumoCSGenUXOperationSemanticsObject*>(holder.get());
    ASSERT_NE(object, nullptr);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.parameters)));
    LumoCSGenUXSemanticsParser parser;
    // One column serves for both checks: a parse has to succeed exactly when the expected mode
    // isn't 0.
    EXPECT_EQ(SUCCEEDED(object->Parse(stream, parser)), row.mode != 0);
    int mode = 0;
    // The result of the call isn't looked at, because the refused rows have no mode to give. The
    // variable starts at 0, so a call that fails and leaves it untouched matches the 0 expected of
    // those rows.
    object->GetMode(mode);
    EXPECT_EQ(mode, row.mode);
  }
}

// Tells three outcomes apart. S_OK means that an object was created, S_FALSE that the text holds
// nothing of the family asked for, and E_FAIL that it names something of the family but can't be
// accepted. S_FALSE passes a SUCCEEDED test, so the codes are compared exactly.
TEST_F(LumoCSGenUXShapeKinds, ParseSpecificCurveAndSurfaceCreateTheirFamilyOnly) {
  LumoCSGenUXSemanticsParser parser;
  struct Row {
    const char* text;
    HRESULT curve;
    HRESULT surface;
  };
  // A line without its end is still recognised as a curve, so the curve parser answers E_FAIL
  // while the surface parser answers S_FALSE. An ellipse is S_FALSE for both. No row yields a
  // surface.
  const Row rows[] = {
      {R"({"line":{"start":{"input":"a"},"end":{"input":"b"}}})", S_OK, S_FALSE},
      {R"({"circle":{"input":"c"}})", S_OK, S_FALSE},
      {R"({"ellipse":{"input":"e"}})", S_FALSE, S_FALSE},  // no class for an ellipse
      {R"({"line":{"start":{"input":"a"}}})", E_FAIL, S_FALSE},
      // A sweep and an offset are operations, no surfaces: refused.
      {R"({"sweep":{"profile":{"input":"p"},"guide":{"input":"g"}}})", S_FALSE, E_FAIL},
      {R"({"nothing":{}})", S_FALSE, S_FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.text)));
    LumoCSGenUXCurveSemanticsObject* curve = nullptr;
    // The same stream is handed to three parsers one after the other, so none of them may consume
    // it or leave it changed for the next.
    EXPECT_EQ(parser.ParseSpecificCurve(stream, curve), row.curve);
    EXPECT_EQ(curve != nullptr, row.curve == S_OK);
    // A parser that creates an object passes its reference to the caller. On S_FALSE and E_FAIL
    // the pointer has to stay null, so there is nothing to release.
    if (curve) curve->Release();
    LumoCSGenUXSurfaceSemanticsObject* surface = nullptr;
    EXPECT_EQ(parser.ParseSpecificSurface(stream, surface), row.surface);
    EXPECT_EQ(surface, nullptr);
    LumoCSGenUXGeometrySemanticsObject* geometry = nullptr;
    // The general parser has to succeed exactly where the curve parser does, because the table has
    // no text that gives a surface.
    EXPECT_EQ(parser.ParseSpecificGeometry(stream, geometry) == S_OK, row.curve == S_OK);
    if (geometry) geometry->Release();
  }
}

TEST_F(LumoCSGenUXShapeKinds, LineBetweenTwoPointsWithItsOffsets) {
  struct Row {
    const char* offsets;
    double fromX, toX;
  };
  // The points lie at x = 0 and x = 10. A plain offset moves its end inwards, so 2 and 3 give a
  // segment from 0 + 2 = 2 to 10 - 3 = 7. Flipped, the same offsets move the ends outwards, to 0 -
  // 2 = -2 and 10 + 3 = 13. Two zeros give the segment between the points themselves.
  const Row rows[] = {{R"([2,3])", 2, 7},
                      {R"([{"value":2,"flip":true},{"value":3,"flip":true}])", -2, 13},
                      {R"([0,0])", 0, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offsets);
    SetUp();
    ASSERT_EQ(LoadKind("line", std::string(R"({"start":{"input":"a"},"end":{"input":"b"},"offsets":)") +
                                   row.offsets + "}"),
              S_OK);
    Feature().bodies["a"] = Point(0, 0, 0);
    Feature().bodies["b"] = Point(10, 0, 0);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* line = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(line, nullptr);
    QORBody_var body;
    ASSERT_EQ(line->GetBody(body, manager), S_OK);
    gp_Pnt a, b;
    ASSERT_TRUE(EndsOf(body, a, b));
    ExpectAt(a, row.fromX, 0, 0);
    ExpectAt(b, row.toX, 0, 0);
  }
}

// Here the offsets name inputs instead of being plain numbers, and each named offset gets its own
// length handle, in the order of the list. The flip wraps the second value and must not hide the
// input name inside it.
TEST_F(LumoCSGenUXShapeKinds, LineHandlesFollowItsOffsets) {
  ASSERT_EQ(LoadKind("line", R"({"start":{"input":"a"},"end":{"input":"b"},)"
                             R"("offsets":[{"input":"o1"},{"value":{"input":"o2"},"flip":true}]})"),
            S_OK);
  Feature().bodies["a"] = Point(1, 0, 0);
  Feature().bodies["b"] = Point(1, 4, 0);
  Feature().numbers["o1"] = 0.5;
  Feature().numbers["o2"] = 1.5;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  const std::vector<ordered_json> handles = Handles(manager);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0]["dataType"], "Length");
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"o1"}));
  // The first handle sits on the start point, not on the shortened end at y = 0.5, and points
  // along the unit direction from start to end: from (1, 0, 0) to (1, 4, 0) that is (0, 1, 0).
  ExpectXYZ(handles[0]["origin"], 1, 0, 0);
  ExpectXYZ(handles[0]["direction"], 0, 1, 0);
  EXPECT_EQ(handles[0]["value"], 0.5);
  EXPECT_EQ(handles[0]["isHidden"], false);
  EXPECT_EQ(handles[1]["manipDataNames"], ordered_json::array({"o2"}));
  ExpectXYZ(handles[1]["origin"], 1, 4, 0);
  ExpectXYZ(handles[1]["direction"], 0, -1, 0);  // flipped
  // The segment: from 0.5 after the start point to 1.5 beyond the end point
  // (the flip turns the second offset's shortening into a lengthening).
  auto* line = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
  QORBody_var body;
  ASSERT_EQ(line->GetBody(body, manager), S_OK);
  gp_Pnt a, b;
  ASSERT_TRUE(EndsOf(body, a, b));
  ExpectAt(a, 1, 0.5, 0);
  ExpectAt(b, 1, 5.5, 0);
}

TEST_F(LumoCSGenUXShapeKinds, LineOnACurveIsThePieceBetweenItsProjectedPoints) {
  ASSERT_EQ(LoadKind("line", R"({"start":{"input":"a"},"end":{"input":"b"},"support":{"input":"c"}})"), S_OK);
  // The support is a full circle made of one closed edge, so two arcs join the projected points:
  // one of length pi and the other of 3 pi. The length and the ends checked below together accept
  // only the first.
  Feature().bodies["c"] = Make(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 2)).Edge());
  Feature().bodies["a"] = Point(5, 0, 1);   // projects on angle 0
  Feature().bodies["b"] = Point(0, 7, -3);  // projects on angle pi / 2
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  auto* line = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
  QORBody_var body;
  ASSERT_EQ(line->GetBody(body, manager), S_OK);
  EXPECT_NEAR(LengthOf(body), M_PI, 1e-7);  // a quarter of radius 2
  gp_Pnt a, b;
  ASSERT_TRUE(EndsOf(body, a, b));
  ExpectAt(a, 2, 0, 0);
  ExpectAt(b, 0, 2, 0);
}

// The first and last points of a body of one wire, as the wire runs.
bool WireEnds(const QORBody_var& body, gp_Pnt& first, gp_Pnt& last) {
  if (!body) return false;
  TopExp_Explorer wires(body->Data()->shape, TopAbs_WIRE);
  if (!wires.More()) return false;
  // The wire explorer walks the edges in the order in which they connect. A plain topology
  // explorer would give them as they are stored, and the first and last points could then come
  // from the middle of the wire.
  BRepTools_WireExplorer edges(TopoDS::Wire(wires.Current()));
  if (!edges.More()) return false;
  first = BRep_Tool::Pnt(TopExp::FirstVertex(edges.Current(), true));
  // Each edge overwrites the last point, so the end of the final edge remains. For a closed wire
  // this is the first point again.
  for (; edges.More(); edges.Next()) last = BRep_Tool::Pnt(TopExp::LastVertex(edges.Current(), true));
  return true;
}

// On a support of several edges, or on an arc taken from its end, the line
// is the support between its two points, in either order; points on two
// separate wires of the support give no line.
TEST_F(LumoCSGenUXShapeKinds, LineOnACurveFollowsTheSupportBetweenItsPoints) {
  const TopoDS_Shape ell =
      BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0)).Wire();
  const TopoDS_Shape square =
      BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(0, 2, 0), true)
          .Wire();
  const TopoDS_Shape quarter =
      BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 2), 0, M_PI / 2).Edge();
  // A segment followed by a half circle, whose curve is periodic.
  BRepBuilderAPI_MakeWire hook(BRepBuilderAPI_MakeEdge(gp_Pnt(-4, 2, 0), gp_Pnt(0, 2, 0)).Edge());
  // The half circle runs from (0, -2) through (2, 0) to (0, 2), which is also where the segment
  // ends. Both edges thus arrive at their common point, and the wire has to take one of them
  // against its own sense. This exercises orientation as well as periodicity.
  hook.Add(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 2), -M_PI / 2, M_PI / 2).Edge());
  BRep_Builder builder;
  TopoDS_Compound apart;
  // Two wires in one compound with no common vertex: there is no path along the support from a
  // point on one to a point on the other.
  builder.MakeCompound(apart);
  builder.Add(apart, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(6, 0, 0)).Wire());
  builder.Add(apart, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 5, 0), gp_Pnt(4, 5, 0)).Wire());
  struct Row {
    const char* name;
    TopoDS_Shape support;
    gp_Pnt start, end;
    HRESULT hr;
    double length;
    gp_Pnt first, last;
  };
  // Each given point is first projected on the support. For the L, (2, -1) lands on (2, 0) and
  // (11, 5) on (10, 5), so the length is 8 + 5 = 13. On the closed square the path follows the
  // sense of the wire, even though that is the longer way: from (2, 1) by (2, 2), (0, 2) and (0,
  // 0) to (1, 0) is 1 + 2 + 2 + 1 = 6, while the other way would be 2.
  const Row rows[] = {
      {"an L forwards", ell, gp_Pnt(2, -1, 0), gp_Pnt(11, 5, 0), S_OK, 13, gp_Pnt(2, 0, 0), gp_Pnt(10, 5, 0)},
      {"an L backwards", ell, gp_Pnt(11, 5, 0), gp_Pnt(2, -1, 0), S_OK, 13, gp_Pnt(10, 5, 0),
       gp_Pnt(2, 0, 0)},
      {"within one edge of an L", ell, gp_Pnt(10, 7, 1), gp_Pnt(9, 2, 0), S_OK, 5, gp_Pnt(10, 7, 0),
       gp_Pnt(10, 2, 0)},
      {"a quarter arc from its start", quarter, gp_Pnt(3, 0, 0), gp_Pnt(0, 5, 0), S_OK, M_PI, gp_Pnt(2, 0, 0),
       gp_Pnt(0, 2, 0)},
      {"a quarter arc from its end", quarter, gp_Pnt(0, 5, 0), gp_Pnt(3, 0, 0), S_OK, M_PI, gp_Pnt(0, 2, 0),
       gp_Pnt(2, 0, 0)},
      {"a segment and a half circle, from the circle", hook, gp_Pnt(0, -3, 0), gp_Pnt(-2, 3, 0), S_OK,
       2 + 2 * M_PI, gp_Pnt(0, -2, 0), gp_Pnt(-2, 2, 0)},
      {"a closed square round its start", square, gp_Pnt(3, 1, 0), gp_Pnt(1, -1, 0), S_OK, 6, gp_Pnt(2, 1, 0),
       gp_Pnt(1, 0, 0)},
      {"two separate wires", apart, gp_Pnt(1, -1, 0), gp_Pnt(1, 6, 0), E_FAIL, 0, gp_Pnt(), gp_Pnt()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();  // a fresh feature for each row: it is loaded once
    ASSERT_EQ(LoadKind("line", R"({"start":{"input":"a"},"end":{"input":"b"},"support":{"input":"c"}})"),
              S_OK);
    Feature().bodies["c"] = Make(row.support);
    Feature().bodies["a"] = Point(row.start.X(), row.start.Y(), row.start.Z());
    Feature().bodies["b"] = Point(row.end.X(), row.end.Y(), row.end.Z());
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* line = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(line, nullptr);
    QORBody_var body;
    ASSERT_EQ(line->GetBody(body, manager), row.hr);
    // The row without a connected path has no body, so the lengths and ends in it are fillers.
    if (FAILED(row.hr)) continue;
    EXPECT_NEAR(LengthOf(body), row.length, 1e-7);
    gp_Pnt a, b;
    ASSERT_TRUE(WireEnds(body, a, b));
    // The ends are compared in order. A piece of the right length that runs from the second point
    // to the first would fail here, which is what separates the forward rows from the backward
    // ones.
    ExpectAt(a, row.first.X(), row.first.Y(), row.first.Z());
    ExpectAt(b, row.last.X(), row.last.Y(), row.last.Z());
  }
}

// On a plane face the geodesic is the straight segment, of length sqrt(9 + 16) = 5. Had the two
// offsets of 1 been applied, it would be 3.
TEST_F(LumoCSGenUXShapeKinds, LineOnAFaceIsTheGeodesic) {
  ASSERT_EQ(LoadKind("line", R"({"start":{"input":"a"},"end":{"input":"b"},"support":{"input":"f"},)"
                             R"("offsets":[{"input":"o1"},{"input":"o2"}]})"),
            S_OK);
  // The face lies in z = 1, like both points, so the length needs no projection and depends only
  // on how the points are joined.
  Feature().bodies["f"] = Face(gp_Pnt(0, 0, 1), gp::DZ());
  Feature().bodies["a"] = Point(0, 0, 1);
  Feature().bodies["b"] = Point(3, 4, 1);
  Feature().numbers["o1"] = 1;
  Feature().numbers["o2"] = 1;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  auto* line = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
  QORBody_var body;
  ASSERT_EQ(line->GetBody(body, manager), S_OK);
  EXPECT_NEAR(LengthOf(body), 5, 1e-9);  // the offsets do not apply on a support
  // The handles are hidden on a support.
  for (const ordered_json& handle : Handles(manager)) EXPECT_EQ(handle["isHidden"], true);
}

// The angles cut the circle down to an arc, so the length is the radius times the angle between
// them: 3 * (pi / 2 - 0), about 4.712.
TEST_F(LumoCSGenUXShapeKinds, QuarterArcOfRadiusThree) {
  ASSERT_EQ(LoadKind("circle", R"({"center":{"input":"c"},"radius":{"input":"r"},)"
                               R"("support":{"origin":{"input":"c"},"normal":[0,0,1]},)"
                               R"("angles":[{"input":"start"},{"input":"end"}]})"),
            S_OK);
  // The same input serves as the centre and as the origin of the support plane, which puts the
  // centre on the plane.
  Feature().bodies["c"] = Point(1, 1, 0);
  Feature().numbers["r"] = 3;
  Feature().numbers["start"] = 0;
  Feature().numbers["end"] = M_PI / 2;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  auto* circle = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
  ASSERT_NE(circle, nullptr);
  QORBody_var body;
  ASSERT_EQ(circle->GetBody(body, manager), S_OK);
  EXPECT_NEAR(LengthOf(body), 3 * M_PI / 2, 1e-9);

  // The angle handles and the radius handle: radius 1000 times the number,
  // the angle handles on an arc 1.2 times that, hidden in mode 8.
  const std::vector<ordered_json> handles = Handles(manager);
  // The order is part of what is checked: both angle handles come before the radius handle,
  // although the JSON gives the radius first.
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles[0]["dataType"], "Angle");
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"start"}));
  EXPECT_EQ(handles[1]["manipDataNames"], ordered_json::array({"end"}));
  EXPECT_NEAR(handles[1]["radius"].get<double>(), 3600, 1e-9);
  EXPECT_NEAR(handles[1]["value"].get<double>(), M_PI / 2, 1e-12);
  EXPECT_EQ(handles[1]["isHidden"], true);
  ExpectXYZ(handles[1]["center"], 1, 1, 0);
  EXPECT_EQ(handles[2]["dataType"], "Radius");
  EXPECT_NEAR(handles[2]["value"].get<double>(), 3000, 1e-9);
  EXPECT_EQ(handles[2]["isHidden"], false);
}

// A circle defined by its centre and one passing point parses and places a handle, but its
// processor computes no body. A missing body therefore must not suppress the handles. Only the
// angle gets one, as the JSON has no radius to drive.
TEST_F(LumoCSGenUXShapeKinds, CircleGivenByPassingPointsHasNoBody) {
  ASSERT_EQ(
      LoadKind("circle", R"({"center":{"input":"c"},"passingPoints":[{"input":"q"}],)"
                         R"("support":{"origin":{"input":"c"},"normal":[0,0,1]},"angle":{"input":"a0"}})"),
      S_OK);
  Feature().bodies["c"] = Point(0, 0, 0);
  Feature().bodies["q"] = Point(0, 2, 0);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  QORBody_var body;
  EXPECT_EQ(Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager)->GetBody(body, manager), E_FAIL);
  const std::vector<ordered_json> handles = Handles(manager);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0]["isHidden"], false);
  ExpectXYZ(handles[0]["polarAxis"], 0, 1, 0);  // towards the passing point
  // The radius is the measured distance from the centre to the passing point, 2, times 1.2. The
  // factor of 1000 that applies to a radius given as a number isn't applied here.
  EXPECT_NEAR(handles[0]["radius"].get<double>(), 2.4, 1e-9);
}

// A radius out of the modeler's reach, or a support plane whose normal or
// directions are null, gives no body rather than a circle elsewhere.
TEST_F(LumoCSGenUXShapeKinds, CircleOutOfReachOrOnNoPlaneHasNoBody) {
  struct Row {
    const char* name;
    const char* radius;
    const char* support;
    HRESULT hr;
  };
  // The first two rows show that both ways of giving the plane work. Each refused row differs from
  // one of them only in its radius, its normal or its directions, so the failure is due to that
  // value.
  const Row rows[] = {
      {"radius 2 on the plane z = 0", "2", R"({"origin":{"input":"c"},"normal":[0,0,1]})", S_OK},
      {"radius 2 on directions", "2", R"({"origin":{"input":"c"},"directionU":[1,0,0],"directionV":[0,1,0]})",
       S_OK},
      {"radius 1e300", "1e300", R"({"origin":{"input":"c"},"normal":[0,0,1]})", E_FAIL},
      {"null normal", "2", R"({"origin":{"input":"c"},"normal":[0,0,0]})", E_FAIL},
      {"null second direction", "2", R"({"origin":{"input":"c"},"directionU":[1,0,0],"directionV":[0,0,0]})",
       E_FAIL},
      {"null directions", "2", R"({"origin":{"input":"c"},"directionU":[0,0,0],"directionV":[0,0,0]})",
       E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();  // a fresh feature for each row: it is loaded once
    ASSERT_EQ(LoadKind("circle", std::string(R"({"center":{"input":"c"},"radius":)") + row.radius +
                                     R"(,"support":)" + row.support + "}"),
              S_OK);
    Feature().bodies["c"] = Point(1, 1, 0);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* circle = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(circle, nullptr);
    QORBody_var body;
    EXPECT_EQ(circle->GetBody(body, manager), row.hr);
    if (row.hr == S_OK) {
      ASSERT_TRUE(body);
      // A whole circle of radius 2 has length 2 * pi * 2 = 4 pi, so this also shows that a circle
      // without angles isn't cut.
      EXPECT_NEAR(LengthOf(body), 4 * M_PI, 1e-9);
      gp_Pnt a, b;
      ASSERT_TRUE(EndsOf(body, a, b));
      EXPECT_NEAR(a.Z(), 0, 1e-9);  // on the plane given, not another one
    }
  }
}

// The vertical axis passes through (1, 0, 0), not the world origin. The ends at x = 6 and x = 7
// are 5 and 6 away from it, so a quarter turn takes them to (1, 5, 0) and (1, 6, 0). A rotation
// about the origin would put them at (0, 6, 0) and (0, 7, 0).
TEST_F(LumoCSGenUXShapeKinds, RotatedEdgeLandsWhereExpected) {
  ASSERT_EQ(
      LoadKind("curve", R"({"operation":"rotation","parameters":{"geometry":{"input":"e"},)"
                        R"("axis":{"point":{"input":"p"},"direction":[0,0,1]},"angle":{"input":"a"}}})"),
      S_OK);
  Feature().bodies["e"] = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(6, 0, 0), gp_Pnt(7, 0, 0)).Edge());
  Feature().bodies["p"] = Point(1, 0, 0);
  Feature().numbers["a"] = M_PI / 2;
  // Counted after the inputs are made and before the build, so the comparison at the end covers
  // only what the build added.
  const int before = factory_->GetNbBodies();
  QORBody_var rotated;
  {
    // The manager lives in a block of its own so that its end can be observed, while the body's
    // handle is declared outside and outlives it. Inside the block the factory has to hold the
    // result; after it, the body must be gone from the factory although the handle still refers to
    // it.
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* curve = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetBody(rotated, manager), S_OK);
    gp_Pnt a, b;
    ASSERT_TRUE(EndsOf(rotated, a, b));
    ExpectAt(a, 1, 5, 0);
    ExpectAt(b, 1, 6, 0);
    EXPECT_TRUE(factory_->HoldsBody(rotated.get()));

    // The angle handle: around the vertical axis through the projection of
    // the edge's centre, 5.5 away from it.
    const std::vector<ordered_json> handles = Handles(manager);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0]["dataType"], "Angle");
    EXPECT_NEAR(handles[0]["radius"].get<double>(), 5.5, 1e-9);
    // The centre of the edge is (6.5, 0, 0), whose foot on the axis is (1, 0, 0), 5.5 away. The
    // polar axis points from that foot to the edge before it is turned, so the angle is measured
    // from the starting position.
    ExpectXYZ(handles[0]["center"], 1, 0, 0);
    ExpectXYZ(handles[0]["polarAxis"], 1, 0, 0);
    ExpectXYZ(handles[0]["rotationAxis"], 0, 0, 1);
    EXPECT_EQ(handles[0]["isHidden"], false);
  }
  // The rotated body left the factory with the build's processors.
  EXPECT_FALSE(factory_->HoldsBody(rotated.get()));
  // Checks more than the single body above: no intermediate body of the build may stay behind in
  // the factory either.
  EXPECT_EQ(factory_->GetNbBodies(), before);
}

// Every coordinate of a point a handle sends ("x", "y" and "z" of an
// object), as far as a JSON value nests.
void Coordinates(const ordered_json& value, std::vector<double>& out) {
  // Only numeric members are taken, so a key named "x" that holds text or an object isn't read as
  // a number. Plain figures such as a radius or a value aren't collected.
  if (value.is_object())
    for (const char* axis : {"x", "y", "z"})
      if (value.contains(axis) && value[axis].is_number()) out.push_back(value[axis].get<double>());
  // Arrays and objects are both walked, and going over an object yields its member values. Any
  // other value ends the recursion, so its depth is that of the JSON.
  if (value.is_structured())
    for (const ordered_json& element : value) Coordinates(element, out);
}

// A rotation made of operands within the modeler's reach may land beyond
// it (about a far axis, or chained): it is refused as a point or a segment
// out of reach is, and no handle is placed out there (chained rotations
// were shown at 5.4e59).
TEST_F(LumoCSGenUXShapeKinds, RotationOutOfReachHasNoBody) {
  // The limit is read from the factory's tolerance rather than written out, so the rows scale with
  // the modeler's setting.
  const double reach = factory_->GetTolerance().GetReach();
  const struct {
    const char* what;
    double x;  // of the edge, rotated half a turn about a vertical axis through (-x, 0, 0)
    // The axis stands at -x, so the edge is 2x away and half a turn takes it to -3x. With 0.2 of
    // the reach that is -0.6 of it, still inside; with 0.8 it is -2.4 of it, well outside, though
    // the edge and the axis point are each within reach.
    HRESULT hr;
  } rows[] = {{"within reach", 0.2 * reach, S_OK}, {"beyond reach", 0.8 * reach, E_FAIL}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    // The second rotation turns the first one's result back.
    ASSERT_EQ(
        LoadKind("curve", R"({"operation":"rotation","parameters":{"geometry":{"type":"curve","parameters":{)"
                          R"("operation":"rotation","parameters":{"geometry":{"input":"e"},)"
                          R"("axis":{"point":{"input":"p"},"direction":[0,0,1]},"angle":{"input":"a"}}}},)"
                          R"("axis":{"point":{"input":"p"},"direction":[0,0,1]},"angle":{"input":"a"}}})"),
        S_OK);
    // The outer rotation turns about the same axis by the same half turn and would bring the edge
    // back to x. The final position is thus within reach in both rows, and only the intermediate
    // result is out of it. A check made on the end result alone would miss that.
    Feature().bodies["e"] =
        Make(BRepBuilderAPI_MakeEdge(gp_Pnt(row.x, 0, 0), gp_Pnt(row.x + 1, 0, 0)).Edge());
    Feature().bodies["p"] = Point(-row.x, 0, 0);
    Feature().numbers["a"] = M_PI;
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* curve = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(curve, nullptr);
    QORBody_var body;
    EXPECT_EQ(curve->GetBody(body, manager), row.hr);
    for (const ordered_json& handle : Handles(manager)) {
      std::vector<double> coordinates;
      Coordinates(handle, coordinates);
      // The row that has no body is checked too: whatever handles it still places must stay within
      // reach.
      for (const double coordinate : coordinates) ASSERT_LE(std::abs(coordinate), reach) << handle.dump();
    }
  }
}

// The edge and the axis are those of RotatedEdgeLandsWhereExpected, so the operands can be
// resolved. What differs is the pair of angles and isSweeping, and with them the processor returns
// a failure, not an edge turned by one of the angles.
TEST_F(LumoCSGenUXShapeKinds, SweepingRotationHasNoBody) {
  ASSERT_EQ(
      LoadKind("curve",
               R"({"operation":"rotation","parameters":{"geometry":{"input":"e"},)"
               R"("axis":{"point":{"input":"p"},"direction":[0,0,1]},"angles":[1,2],"isSweeping":true}})"),
      S_OK);
  Feature().bodies["e"] = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(6, 0, 0), gp_Pnt(7, 0, 0)).Edge());
  Feature().bodies["p"] = Point(1, 0, 0);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  QORBody_var body;
  EXPECT_EQ(Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager)->GetBody(body, manager), E_FAIL);
}

TEST_F(LumoCSGenUXShapeKinds, ProjectionOfAPointOntoAFaceIsItsFoot) {
  ASSERT_EQ(
      LoadKind(
          "point",
          R"({"operation":"projection","parameters":{"geometry":{"input":"p"},"support":{"input":"f"}}})"),
      S_OK);
  // The point is at z = 9 and the face in z = -1, so the foot keeps x = 2 and y = 3 and takes z =
  // -1. The foot lies inside the patch of the face.
  Feature().bodies["p"] = Point(2, 3, 9);
  Feature().bodies["f"] = Face(gp_Pnt(0, 0, -1), gp::DZ());
  QORBody_var foot;
  {
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* point = Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_EQ(point->GetBody(foot, manager), S_OK);
    QORMathPoint centre;
    ASSERT_EQ(point->GetCenter(centre, manager), S_OK);
    EXPECT_NEAR(centre.GetX(), 2, 1e-9);
    EXPECT_NEAR(centre.GetY(), 3, 1e-9);
    EXPECT_NEAR(centre.GetZ(), -1, 1e-9);
    EXPECT_TRUE(factory_->HoldsBody(foot.get()));
  }
  // As with the rotation, the computed body leaves the factory when the manager of the build ends.
  EXPECT_FALSE(factory_->HoldsBody(foot.get()));
  // Without a support body nothing is projected.
  SetUp();
  // The feature set up anew has empty maps, and the JSON is the same as before. Only the body for
  // "f" isn't supplied below, so the failure can come only from the support.
  ASSERT_EQ(
      LoadKind(
          "point",
          R"({"operation":"projection","parameters":{"geometry":{"input":"p"},"support":{"input":"f"}}})"),
      S_OK);
  Feature().bodies["p"] = Point(2, 3, 9);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  QORBody_var none;
  EXPECT_EQ(Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager)->GetBody(none, manager), E_FAIL);
}

// The four outputs share one feature and one manager, and each covers a different source: a radius
// with a support, one without, a literal radius, and a polygon that is just a body handed in.
TEST_F(LumoCSGenUXShapeKinds, PolygonPlacesItsRadiusHandleAndTakesTheBodyItIsGiven) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"o","value":{"type":"polygon","parameters":{"center":{"input":"c"},"radius":{"input":"R"},
        "support":{"origin":{"input":"c"},"directionU":[0,1,0],"directionV":[0,0,1]},"nbSides":5}}},
      {"name":"bare","value":{"type":"polygon","parameters":{"center":{"input":"c"},"radius":{"input":"R"}}}},
      {"name":"fixed","value":{"type":"polygon","parameters":{"center":{"input":"c"},"radius":5}}},
      {"name":"given","value":{"type":"polygon","parameters":{"input":"shape"}}}]})"),
            S_OK);
  Feature().bodies["c"] = Point(1, 2, 3);
  Feature().numbers["R"] = 4;
  Feature().bodies["shape"] = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 8)).Edge());
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  std::vector<ordered_json> handles = Handles(manager, "o");
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0]["dataType"], "Radius");
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"R"}));
  ExpectXYZ(handles[0]["origin"], 1, 2, 3);
  // The handle follows the first direction of the support, which here is the y axis. The x axis
  // would hide the difference, because it is also the direction used when there is no support.
  ExpectXYZ(handles[0]["direction"], 0, 1, 0);
  EXPECT_EQ(handles[0]["value"], 4.0);
  EXPECT_EQ(handles[0]["isHidden"], false);
  handles = Handles(manager, "bare");
  ASSERT_EQ(handles.size(), 1u);
  ExpectXYZ(handles[0]["direction"], 1, 0, 0);
  // Without a support the handle is still built, along the x axis, but hidden. The test thus keeps
  // "hidden" apart from "not placed", which is what the literal radius below gets: with no input
  // name there is nothing that a handle could drive.
  EXPECT_EQ(handles[0]["isHidden"], true);
  EXPECT_TRUE(Handles(manager, "fixed").empty());
  QORBody_var body;
  ASSERT_EQ(Processor<LumoCSGenUXGeometrySemanticsProcessor>(manager, "given")->GetBody(body, manager), S_OK);
  // The length is that of the given edge, from z = 0 to z = 8: the body is passed through and no
  // polygon is made of it.
  EXPECT_NEAR(LengthOf(body), 8, 1e-9);
}

// Covers when a translation places handles at all: a vector of three different inputs gives one
// vector handle, lengths give one handle each, and a vector that names an input twice or a pair of
// points gives none.
TEST_F(LumoCSGenUXShapeKinds, TranslationHandles) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"vector","value":{"type":"point","parameters":{"operation":"translation","parameters":{
        "geometry":{"input":"g"},"vector":[{"input":"x"},{"input":"y"},{"input":"z"}]}}}},
      {"name":"two","value":{"type":"point","parameters":{"operation":"translation","parameters":{
        "geometry":{"input":"g"},"vector":[{"input":"x"},{"input":"y"},{"input":"x"}]}}}},
      {"name":"lengths","value":{"type":"point","parameters":{"operation":"translation","parameters":{
        "geometry":{"input":"g"},"direction":[0,0,2],"lengths":[{"input":"a"},{"input":"b"}],"orientation":false}}}},
      {"name":"points","value":{"type":"point","parameters":{"operation":"translation","parameters":{
        "geometry":{"input":"g"},"origin":{"input":"g"},"destination":{"input":"h"}}}}}]})"),
            S_OK);
  Feature().bodies["g"] = Point(1000, 2000, 3000);
  Feature().numbers["x"] = 1;
  Feature().numbers["y"] = 2;
  Feature().numbers["z"] = 3;
  Feature().numbers["a"] = 7;
  Feature().numbers["b"] = 8;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  // One handle carries the whole vector and names an input for each component. In the output
  // "two", "x" is both the first and the third component, and no handle is placed for it.
  std::vector<ordered_json> handles = Handles(manager, "vector");
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0]["dataType"], "Vector");
  EXPECT_EQ(handles[0]["firstElement"], "x");
  EXPECT_EQ(handles[0]["thirdElement"], "z");
  EXPECT_EQ(handles[0]["isHidden"], false);
  EXPECT_TRUE(Handles(manager, "two").empty());
  handles = Handles(manager, "lengths");
  ASSERT_EQ(handles.size(), 2u);
  // Both lengths start at the moved point and share one direction. The given (0, 0, 2) is brought
  // to unit length and then reversed by the orientation, which yields (0, 0, -1).
  for (const ordered_json& handle : handles) {
    EXPECT_EQ(handle["dataType"], "Length");
    ExpectXYZ(handle["direction"], 0, 0, -1);  // orientation false
    ExpectXYZ(handle["origin"], 1000, 2000, 3000);
  }
  EXPECT_EQ(handles[1]["value"], 8.0);
  EXPECT_TRUE(Handles(manager, "points").empty());
  // No processor for a translation.
  LumoCSGenUXComputableSemanticsProcessor* none = nullptr;
  LumoCSGenUXBaseSemanticsObject* operation = nullptr;
  // The operation is an object nested in the point and has to be fetched from it: the point kind
  // does have a processor, so asking for the output itself wouldn't test the translation.
  ASSERT_EQ(Feature().Output("vector")->GetSingleAttribute("operation", operation), S_OK);
  EXPECT_EQ(manager.GetProcessor(dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(operation), none),
            E_FAIL);
}

// These kinds have objects but no processors of their own, so only their handles can be checked.
// Several inputs are left out of the maps on purpose of the rows: "absent", "p", "o1" and "o2"
// have no entry.
TEST_F(LumoCSGenUXShapeKinds, TransformationOffsetAndSpiralHandles) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"moved","value":{"type":"point","parameters":{"operation":"transformation","parameters":{
        "geometry":{"input":"g"},"from":{"input":"m"},"to":{"input":"absent"}}}}},
      {"name":"offset","value":{"type":"plane","parameters":{"operation":"offset","parameters":{
        "geometry":{"input":"f"},"length":{"input":"d"},"orientation":false}}}},
      {"name":"spiral","value":{"type":"spiral","parameters":{"direction":[0,0,1],"origin":{"input":"g"},
        "pitch":{"input":"pitch"},"orientation":true}}},
      {"name":"sweep","value":{"type":"surface","parameters":{"operation":"sweep","parameters":{
        "profile":{"input":"p"},"guide":{"type":"line","parameters":{"start":{"input":"g"},"end":{"input":"g"},
        "offsets":[{"input":"o1"},{"input":"o2"}]}}}}}}]})"),
            S_OK);
  Feature().bodies["g"] = Point(1, 2, 3);
  Feature().bodies["f"] = Face(gp_Pnt(0, 0, 4), gp::DZ());
  Feature().matrices["m"] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
  Feature().numbers["d"] = 2;
  Feature().numbers["pitch"] = 0.5;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  std::vector<ordered_json> handles = Handles(manager, "moved");
  // A transformation gives one matrix handle for each of its two ends, "from" first. The one whose
  // matrix is missing keeps its place in the list, so a caller can rely on the order.
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0]["dataType"], "Matrix");
  EXPECT_EQ(handles[0]["firstElement"], "m");
  EXPECT_EQ(handles[0]["isHidden"], false);
  EXPECT_EQ(handles[1]["firstElement"], "absent");
  EXPECT_EQ(handles[1]["isHidden"], true);  // its matrix cannot be had
  handles = Handles(manager, "offset");
  ASSERT_EQ(handles.size(), 1u);
  // The offset runs along the normal of the face, which is (0, 0, 1), and the orientation reverses
  // it. The handle starts on the face itself, at z = 4, and not at the distance of 2 from it.
  ExpectXYZ(handles[0]["direction"], 0, 0, -1);
  EXPECT_EQ(handles[0]["isHidden"], false);
  EXPECT_NEAR(handles[0]["origin"]["z"].get<double>(), 4, 1e-9);
  handles = Handles(manager, "spiral");
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"pitch"}));
  // The pitch handle starts at the spiral's origin and runs along its direction.
  ExpectXYZ(handles[0]["origin"], 1, 2, 3);
  ExpectXYZ(handles[0]["direction"], 0, 0, 1);
  // A sweep places nothing of its own; its guide line places its offset's.
  handles = Handles(manager, "sweep");
  // The guide's two ends coincide and neither offset has a number, yet both handles are built.
  // Only their count and names are checked, which shows that the walk goes down into the operands
  // of an operation.
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"o1"}));
  EXPECT_EQ(handles[1]["manipDataNames"], ordered_json::array({"o2"}));
}

TEST_F(LumoCSGenUXShapeKinds, KeysTheKindsIgnoreChangeNothing) {
  // A mixed array, an array of arrays or one holding null before a literal
  // key made a polygon fail to parse and turned an offset's handle over.
  Feature().bodies["c"] = Point(1, 2, 3);
  Feature().bodies["f"] = Face(gp_Pnt(0, 0, 4), gp::DZ());
  Feature().numbers["d"] = 2;
  // The feature is reused from one value to the next, with its bodies and numbers kept, so the
  // loop clears only the parsed root at its end.
  for (const char* ignored : {R"([1,"x"])", "[[0]]", "[null]", "[1,null]", R"([{"a":1},[2]])"}) {
    SCOPED_TRACE(ignored);
    // The ignored key goes in front of "radius" and of "orientation", since its effect on a
    // literal that is read after it is what matters.
    const std::string note = std::string(R"("note":)") + ignored + ",";
    ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"polygon","value":{"type":"polygon","parameters":{)" + note +
                             R"("center":{"input":"c"},"radius":5}}},
        {"name":"offset","value":{"type":"plane","parameters":{"operation":"offset","parameters":{
          "geometry":{"input":"f"},"length":{"input":"d"},)" + note + R"("orientation":false}}}}]})"),
              S_OK);
    ASSERT_NE(Feature().Output("polygon"), nullptr);
    int mode = 0;
    ASSERT_EQ(Feature().Output("polygon")->GetMode(mode), S_OK);
    EXPECT_EQ(mode, 8);
    LumoCSGenUXBaseSemanticsObject* radius = nullptr;
    // The mode alone wouldn't show a literal that was misread, so the radius is fetched from the
    // parsed object and its number compared as well.
    ASSERT_EQ(Feature().Output("polygon")->GetSingleAttribute("radius", radius), S_OK);
    double value = 0;
    // The cast to a reference throws if the attribute is of another class, so a wrong type fails
    // the test here instead of leading to a null pointer.
    ASSERT_EQ(dynamic_cast<LumoCSGenUXNumberSemanticsObject&>(*radius).GetValueInPlace(value), S_OK);
    EXPECT_EQ(value, 5.0);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    const std::vector<ordered_json> handles = Handles(manager, "offset");
    ASSERT_EQ(handles.size(), 1u);
    ExpectXYZ(handles[0]["direction"], 0, 0, -1);
    // Drops the parsed tree and clears the pointer, so that the next pass starts its load without
    // a root. Clearing it also keeps the feature from holding a released object.
    Feature().root_->Release();
    Feature().root_ = nullptr;
  }
}

// Both axis lengths name inputs, so each gets a handle. All the points used are the one input "c",
// which also is the origin of the support and therefore the place where the handles start.
TEST_F(LumoCSGenUXShapeKinds, ConicPlacesItsAxisHandles) {
  ASSERT_EQ(LoadKind("conic", R"({"subType":"hyperbola","support":{"origin":{"input":"c"},"normal":[0,0,1]},)"
                              R"("bounds":[{"input":"c"},{"input":"c"}],"majorAxisLength":{"input":"M"},)"
                              R"("minorAxisLength":{"input":"m"}})"),
            S_OK);
  Feature().bodies["c"] = Point(1, 1, 1);
  Feature().numbers["M"] = 4;
  Feature().numbers["m"] = 2;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  int subType = 0;
  ASSERT_EQ(Feature().Output("o")->GetSubType(subType), S_OK);
  // The sub type is read back as a number, and "hyperbola" has to map to 3.
  EXPECT_EQ(subType, 3);
  const std::vector<ordered_json> handles = Handles(manager);
  ASSERT_EQ(handles.size(), 2u);
  // The minor axis comes first, although the JSON gives the major one first: the order is the
  // object's own, not that of the text.
  EXPECT_EQ(handles[0]["manipDataNames"], ordered_json::array({"m"}));
  EXPECT_EQ(handles[1]["manipDataNames"], ordered_json::array({"M"}));
  ExpectXYZ(handles[0]["origin"], 1, 1, 1);
  EXPECT_EQ(handles[0]["isHidden"], false);
  // A conic has no processor.
  LumoCSGenUXComputableSemanticsProcessor* none = nullptr;
  // This agrees with the conic's row in the table of factories: an object, but no processor. The
  // handles above were therefore placed without one.
  EXPECT_EQ(manager.GetProcessor(Feature().Output("o"), none), E_FAIL);
}

}  // namespace

namespace {

// A variable can name itself as an operand, directly or through another. Computing it has to end
// in an error; endless recursion would overflow the stack and take the whole test run down.
TEST_F(LumoCSGenUXShapeKinds, KindsDefinedThroughThemselvesFailInsteadOfRecursing) {
  struct Row {
    const char* name;
    const char* variables;
  };
  // Each kind reaches itself through another operand: the start of a line, the centre of a circle,
  // the geometry of a rotation or a projection. In the last row the start resolves through "h" to
  // a real point, so the loop is met only at the second operand, after part of the work has
  // succeeded.
  const Row rows[] = {
      {"a line from itself",
       R"([{"name":"g","value":{"type":"line","parameters":{"start":{"variable":"g"},"end":{"input":"b"}}}}])"},
      {"a circle around itself",
       R"([{"name":"g","value":{"type":"circle","parameters":{"center":{"variable":"g"},"radius":2,)"
       R"("support":{"origin":{"input":"b"},"normal":[0,0,1]}}}}])"},
      {"a rotation of itself",
       R"([{"name":"g","value":{"type":"curve","parameters":{"operation":"rotation","parameters":{)"
       R"("geometry":{"variable":"g"},"axis":{"point":{"input":"b"},"direction":[0,0,1]},"angle":1}}}}])"},
      {"a projection of itself",
       R"([{"name":"g","value":{"type":"point","parameters":{"operation":"projection","parameters":{)"
       R"("geometry":{"variable":"g"},"support":{"input":"b"}}}}}])"},
      {"a line through a second variable",
       R"([{"name":"h","value":{"type":"point","parameters":{"input":"b"}}},)"
       R"({"name":"g","value":{"type":"line","parameters":{"start":{"variable":"h"},"end":{"variable":"g"}}}}])"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    ASSERT_EQ(Feature().Load(std::string(R"({"variables":)") + row.variables +
                             R"(,"outputs":[{"name":"o","value":{"variable":"g"}}]})"),
              S_OK);
    // One point serves each row as its sound operand: the end of a line, an origin, a point on the
    // axis or the support. The failure can thus be put down to the reference of "g" to itself.
    Feature().bodies["b"] = Point(4, 0, 0);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    LumoCSGenUXStructureSemanticsObject* value = nullptr;
    // The object is taken from the variable itself, not from the output that refers to it, so the
    // processor asked for is the one that meets itself again.
    ASSERT_EQ(Feature().root_->GetVariable("g", value), S_OK);
    ASSERT_NE(value, nullptr);
    LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
    // Getting the processor succeeds even for a value defined through itself. The loop is found
    // only when something is computed.
    ASSERT_EQ(manager.GetProcessor(value, found), S_OK);
    auto* processor = dynamic_cast<LumoCSGenUXGeometrySemanticsProcessor*>(found);
    ASSERT_NE(processor, nullptr);
    QORBody_var body;
    EXPECT_EQ(processor->GetBody(body, manager), E_FAIL);
    QORMathPoint centre;
    // Asked after the body has already failed, on the same processor and manager. The second
    // question has to end in an error as well, and must neither recurse nor answer with a leftover
    // from the first.
    EXPECT_EQ(processor->GetCenter(centre, manager), E_FAIL);
    // Its handles are still built, from what can be had.
    std::vector<LumoCSGenUXBaseManipulator*> out;
    // The walk that builds handles meets the same loop and has to end too. Its result isn't
    // checked, as the rows differ in what they can place; reaching the next line is the point.
    value->BuildManipulators(manager, {}, out);
    // The built handles belong to the caller. They are deleted here because this test doesn't go
    // through Handles, which would have left them to the fixture.
    for (LumoCSGenUXBaseManipulator* m : out) delete m;
  }
}

}  // namespace
