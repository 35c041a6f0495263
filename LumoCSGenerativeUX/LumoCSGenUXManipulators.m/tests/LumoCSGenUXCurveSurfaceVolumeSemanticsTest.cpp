// The curve, surface and volume kinds: their own parameters, the types and
// operations they accept, the curve's children, and their values computed on
// bodies of the modeler (a volume has no processor at all).
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <cmath>
#include <gp_Pln.hxx>

#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"
#include "LumoCSGenUXVolumeSemanticsObject.h"
#include "QORGeometryOCCT.h"

namespace {

// An object of className created by name, as the parser creates one.
LumoCSGenUXGeometrySemanticsObject* Create(const char* className, QORBaseUnknown_var& holder) {
  holder.attach(QORCreateExternalObject(className));
  return dynamic_cast<LumoCSGenUXGeometrySemanticsObject*>(holder.get());
}

HRESULT ParseInto(LumoCSGenUXGeometrySemanticsObject& object, const char* text) {
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(text))) return E_INVALIDARG;
  LumoCSGenUXSemanticsParser parser;
  return object.Parse(stream, parser);
}

class LumoCSGenUXCurveSurfaceVolumeSemantics : public SemanticsFeatureTest {
 protected:
  QORBody_var Vertex(double x, double y, double z) {
    return QORMakeBody(factory_.get(),
                       BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, z), gp_Pnt(x, y, z + 1)).Vertex1());
  }
};

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, OwnParametersOfEachKind) {
  struct Row {
    const char* className;
    const char* text;
    HRESULT result;
    int mode;
    const char* referenceClass;  // the kind stored under "reference"; null: no reference kept
    bool origin;
    bool orientation;
  };
  constexpr const char* kCurve = "LumoCSGenUXCurveSemanticsObject";
  constexpr const char* kSurface = "LumoCSGenUXSurfaceSemanticsObject";
  constexpr const char* kVolume = "LumoCSGenUXVolumeSemanticsObject";
  const Row rows[] = {
      {kCurve, R"({"reference":{"input":"c"},"isInfinite":true})", S_OK, 4, kCurve, false, false},
      {kCurve, R"({"reference":{"input":"c"},"origin":{"input":"o"},"orientation":false})", S_OK, 4, kCurve,
       true, true},
      // The keys read before the failure stay in the object.
      {kCurve, R"({"reference":{"input":"c"}})", E_FAIL, 0, kCurve, false, false},
      {kCurve, R"({"origin":{"input":"o"},"isInfinite":true})", E_FAIL, 0, nullptr, false, false},
      {kCurve, R"({"input":"c","isInfinite":true})", S_OK, 1, nullptr, false, false},
      {kSurface, R"({"reference":{"input":"s"}})", E_FAIL, 0, kSurface, false, false},
      {kSurface, R"({"reference":{"input":"s"},"origin":{"input":"o"}})", S_OK, 4, kSurface, true, false},
      {kSurface, R"({"reference":{"input":"s"},"orientation":false})", S_OK, 4, kSurface, false, true},
      {kSurface, R"({"reference":{"input":"s"},"isInfinite":true})", S_OK, 4, kSurface, false, false},
      // A reference that does not parse is not stored, and nothing after it is read.
      {kSurface, R"({"reference":{"nothing":1},"origin":{"input":"o"}})", E_FAIL, 0, nullptr, false, false},
      {kVolume, R"({"reference":{"input":"v"},"origin":{"input":"o"}})", S_OK, 4, kVolume, true, false},
      // A volume reads no orientation, and its origin is required.
      {kVolume, R"({"reference":{"input":"v"},"origin":{"input":"o"},"orientation":true})", S_OK, 4, kVolume,
       true, false},
      {kVolume, R"({"reference":{"input":"v"},"orientation":true})", E_FAIL, 0, kVolume, false, false},
      {kVolume, R"({"reference":{"input":"v"},"origin":{"nothing":1}})", E_FAIL, 0, kVolume, false, false},
      {kVolume, R"({"origin":{"input":"o"}})", E_FAIL, 0, nullptr, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.className) + " " + row.text);
    QORBaseUnknown_var holder;
    LumoCSGenUXGeometrySemanticsObject* object = Create(row.className, holder);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ParseInto(*object, row.text), row.result);
    int mode = 0;
    EXPECT_EQ(object->GetMode(mode), row.mode ? S_OK : E_FAIL);
    EXPECT_EQ(mode, row.mode);
    LumoCSGenUXBaseSemanticsObject* reference = nullptr;
    const HRESULT hasReference = object->GetReference(reference);
    if (row.referenceClass) {
      ASSERT_EQ(hasReference, S_OK);
      ASSERT_NE(reference, nullptr);
      QORUnicodeString type;
      ASSERT_EQ(reference->GetType(type), S_OK);
      EXPECT_EQ(LumoCSGenUXSemanticsObjectsTypes::ClassName(type, "SemanticsObject"),
                QORUnicodeString(row.referenceClass));
    } else {
      EXPECT_EQ(hasReference, E_FAIL);
    }
    EXPECT_EQ(object->AttributeExists("origin"), row.origin);
    EXPECT_EQ(object->AttributeExists("orientation"), row.orientation);
  }
}

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, AcceptedTypesAndOperations) {
  using Names = std::vector<QORUnicodeString>;
  const Names geometryKinds{"point",  "curve",   "line",   "circle", "conic", "polygon",
                            "spiral", "surface", "volume", "axis",   "plane"};
  struct Row {
    const char* className;
    Names compatible;
    Names operations;
  };
  const Row rows[] = {
      {"LumoCSGenUXCurveSemanticsObject",
       {"line", "circle", "conic", "polygon", "spiral", "axis"},
       {"translation", "rotation", "transformation", "division", "projection"}},
      {"LumoCSGenUXSurfaceSemanticsObject",
       geometryKinds,
       {"translation", "rotation", "transformation", "division", "sweep", "offset"}},
      {"LumoCSGenUXVolumeSemanticsObject",
       geometryKinds,
       {"translation", "rotation", "transformation", "division", "offset"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.className);
    QORBaseUnknown_var holder;
    LumoCSGenUXGeometrySemanticsObject* object = Create(row.className, holder);
    ASSERT_NE(object, nullptr);
    Names compatible, operations;
    EXPECT_EQ(object->GetCompatibleTypes(compatible), S_OK);
    EXPECT_EQ(compatible, row.compatible);
    EXPECT_EQ(object->GetOperationTypes(operations), S_OK);
    EXPECT_EQ(operations, row.operations);
  }
}

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, ParseSpecificGeometryCreatesTheKindOfItsKey) {
  struct Row {
    const char* text;
    const char* type;
    int mode;
  };
  const Row rows[] = {
      {R"({"curve":{"input":"c"}})", "curve", 1},
      {R"({"surface":{"reference":{"input":"s"},"orientation":true}})", "surface", 4},
      {R"({"volume":{"reference":{"input":"v"},"origin":{"input":"o"}}})", "volume", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.text)));
    LumoCSGenUXSemanticsParser parser;
    LumoCSGenUXGeometrySemanticsObject* out = nullptr;
    ASSERT_EQ(parser.ParseSpecificGeometry(stream, out), S_OK);
    QORBaseUnknown_var holder;
    holder.attach(out);
    QORUnicodeString type;
    int mode = 0;
    ASSERT_EQ(out->GetType(type), S_OK);
    EXPECT_EQ(type, QORUnicodeString(row.type));
    ASSERT_EQ(out->GetMode(mode), S_OK);
    EXPECT_EQ(mode, row.mode);
  }
}

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, CurveChildrenAndSurfaceReader) {
  QORBaseUnknown_var holder;
  auto* curve =
      dynamic_cast<LumoCSGenUXCurveSemanticsObject*>(Create("LumoCSGenUXCurveSemanticsObject", holder));
  ASSERT_NE(curve, nullptr);

  // Nothing read: both getters fail and append nothing.
  LumoCSGenUXBaseSemanticsObject* support = nullptr;
  EXPECT_EQ(curve->GetSupportAttribute(support), E_FAIL);
  std::vector<LumoCSGenUXBaseSemanticsObject*> points;
  EXPECT_EQ(curve->GetPassingPointsAttribute(points), E_FAIL);
  EXPECT_TRUE(points.empty());

  // Passing points come in list order, null entries included, after what the
  // caller had.
  auto* first = new LumoCSGenUXPointSemanticsObject();
  auto* second = new LumoCSGenUXPointSemanticsObject();
  // The list adopts the creation references.
  ASSERT_EQ(curve->AddListAttribute("passingPoints", {first, nullptr, second}), S_OK);
  points = {curve};
  ASSERT_EQ(curve->GetPassingPointsAttribute(points), S_OK);
  EXPECT_EQ(points, (std::vector<LumoCSGenUXBaseSemanticsObject*>{curve, first, nullptr, second}));

  // The surface reader: absent key, a surface that does not parse, then one
  // that does; a key already there is kept as it is.
  LumoCSGenUXSemanticsParser parser;
  JSON::JIStream stream;
  ASSERT_TRUE(stream.Parse(QORUnicodeString(
      R"({"bad":{"nothing":1},"support":{"input":"s"},"other":{"reference":{"input":"s"},"isInfinite":true}})")));
  EXPECT_EQ(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream, "absent", *curve), E_FAIL);
  EXPECT_EQ(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream, "bad", *curve), E_FAIL);
  EXPECT_FALSE(curve->AttributeExists("bad"));
  ASSERT_EQ(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream, "support", *curve), S_OK);
  ASSERT_EQ(curve->GetSupportAttribute(support), S_OK);
  auto* surface = dynamic_cast<LumoCSGenUXSurfaceSemanticsObject*>(support);
  ASSERT_NE(surface, nullptr);
  int mode = 0;
  EXPECT_EQ(surface->GetMode(mode), S_OK);
  EXPECT_EQ(mode, 1);
  // Already there: S_OK without reading, the first child stays.
  JSON::JIStream again;
  ASSERT_TRUE(again.Parse(QORUnicodeString(R"({"support":{"nothing":1}})")));
  EXPECT_EQ(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, again, "support", *curve), S_OK);
  LumoCSGenUXBaseSemanticsObject* kept = nullptr;
  ASSERT_EQ(curve->GetSupportAttribute(kept), S_OK);
  EXPECT_EQ(kept, support);
  // A surface given by its own parameters.
  ASSERT_EQ(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream, "other", *curve), S_OK);
  LumoCSGenUXBaseSemanticsObject* other = nullptr;
  ASSERT_EQ(curve->GetSingleAttribute("other", other), S_OK);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetMode(mode), S_OK);
  EXPECT_EQ(mode, 4);
}

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, CurveAndSurfaceValuesAreTheGeometrys) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"edge","value":{"type":"curve","parameters":{"input":"edge"}}},
        {"name":"infinite","value":{"type":"curve","parameters":{"reference":{"input":"edge"},"isInfinite":true}}},
        {"name":"face","value":{"type":"surface","parameters":{"input":"face"}}},
        {"name":"moved","value":{"type":"surface","parameters":{"reference":{"input":"face"},"origin":{"input":"vertex"}}}},
        {"name":"missing","value":{"type":"surface","parameters":{"reference":{"input":"none"},"origin":{"input":"vertex"}}}}]})"),
            S_OK);
  const QORBody_var edge = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(4, 0, 0));
  const TopoDS_Shape square =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), -1, 1, -1, 1).Face();
  const QORBody_var face = QORMakeBody(factory_.get(), square);
  const QORBody_var vertex = Vertex(5, 6, 7);
  ASSERT_TRUE(edge && face && vertex);
  Feature().bodies["edge"] = edge;
  Feature().bodies["face"] = face;
  Feature().bodies["vertex"] = vertex;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  struct Row {
    const char* output;
    bool surface;  // which processor class computes it
  };
  for (const Row& row : {Row{"edge", false}, Row{"infinite", false}, Row{"face", true}, Row{"moved", true},
                         Row{"missing", true}}) {
    SCOPED_TRACE(row.output);
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    ASSERT_EQ(manager.GetProcessor(Feature().Output(row.output), processor), S_OK);
    EXPECT_EQ(dynamic_cast<LumoCSGenUXSurfaceSemanticsProcessor*>(processor) != nullptr, row.surface);
    EXPECT_EQ(dynamic_cast<LumoCSGenUXCurveSemanticsProcessor*>(processor) != nullptr, !row.surface);
  }
  const auto geometry = [&](const char* name) {
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    manager.GetProcessor(Feature().Output(name), processor);
    return dynamic_cast<LumoCSGenUXGeometrySemanticsProcessor*>(processor);
  };

  QORBody_var body;
  QORMathPoint point;
  ASSERT_EQ(geometry("edge")->GetBody(body, manager), S_OK);
  EXPECT_EQ(body.get(), edge.get());
  ASSERT_EQ(geometry("edge")->GetCenter(point, manager), S_OK);
  EXPECT_NEAR(point.GetX(), 2.0, 1e-9);
  // Mode 4 on a curve reference: the reference's own body.
  ASSERT_EQ(geometry("infinite")->GetBody(body, manager), S_OK);
  EXPECT_EQ(body.get(), edge.get());

  bool planar = false;
  ASSERT_EQ(geometry("face")->IsPlanar(planar, manager), S_OK);
  EXPECT_TRUE(planar);
  // A planar reference moved to the origin: a new skin in the plane z = 7.
  ASSERT_EQ(geometry("moved")->GetBody(body, manager), S_OK);
  EXPECT_NE(body.get(), face.get());
  QORMathPlane plane;
  ASSERT_EQ(geometry("moved")->GetPlane(plane, manager), S_OK);
  EXPECT_NEAR(plane.GetOrigin().GetZ(), 7.0, 1e-9);
  EXPECT_NEAR(std::abs(plane.GetNormal().GetZ()), 1.0, 1e-9);

  QORBody_var untouched = edge;
  EXPECT_EQ(geometry("missing")->GetBody(untouched, manager), E_FAIL);
  EXPECT_EQ(untouched.get(), edge.get());
}

TEST_F(LumoCSGenUXCurveSurfaceVolumeSemantics, AVolumeHasNoProcessorSoItsConsumersFail) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
        {"name":"volume","value":{"type":"volume","parameters":{"input":"box"}}},
        {"name":"onVolume","value":{"type":"geometry","parameters":{"reference":
            {"type":"volume","parameters":{"reference":{"input":"box"},"origin":{"input":"vertex"}}},
            "origin":{"input":"vertex"}}}}]})"),
            S_OK);
  Feature().bodies["box"] = Vertex(0, 0, 0);
  Feature().bodies["vertex"] = Vertex(1, 2, 3);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  LumoCSGenUXComputableSemanticsObject* volume = Feature().Output("volume");
  ASSERT_NE(dynamic_cast<LumoCSGenUXVolumeSemanticsObject*>(volume), nullptr);
  LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
  EXPECT_EQ(manager.GetProcessor(volume, processor), E_FAIL);
  EXPECT_EQ(processor, nullptr);

  // A geometry placed on a volume reference: parsed, but it has no body.
  LumoCSGenUXComputableSemanticsObject* onVolume = Feature().Output("onVolume");
  ASSERT_NE(onVolume, nullptr);
  LumoCSGenUXBaseSemanticsObject* reference = nullptr;
  ASSERT_EQ(static_cast<LumoCSGenUXGeometrySemanticsObject*>(onVolume)->GetReference(reference), S_OK);
  EXPECT_NE(dynamic_cast<LumoCSGenUXVolumeSemanticsObject*>(reference), nullptr);
  ASSERT_EQ(manager.GetProcessor(onVolume, processor), S_OK);
  QORBody_var body;
  QORMathPoint point;
  auto* geometry = dynamic_cast<LumoCSGenUXGeometrySemanticsProcessor*>(processor);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->GetBody(body, manager), E_FAIL);
  EXPECT_FALSE(body);
  EXPECT_EQ(geometry->GetPoint(point, manager), E_FAIL);
}

}  // namespace
