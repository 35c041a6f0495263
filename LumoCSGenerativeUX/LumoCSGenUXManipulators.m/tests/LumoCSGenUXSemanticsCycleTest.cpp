// Values defined through themselves: a variable whose value names the
// variable again, directly, through a child or through a second variable.
// Every getter of every kind refuses such a value instead of recursing
// without end; a chain of variables that closes no cycle still computes.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <functional>
#include <gp_Pln.hxx>
#include <string>
#include <vector>

#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "QORGeometryOCCT.h"

namespace {

// A value of kind that names variable: its typed form.
std::string Named(const std::string& kind, const std::string& variable) {
  return R"({"type":")" + kind + R"(","parameters":{"variable":")" + variable + R"("}})";
}

// A document whose variable "v" is value and whose output "o" is the kind's
// value taken from "v".
std::string Document(const std::string& kind, const std::string& value) {
  return R"({"variables":[{"name":"v","value":)" + value + R"(}],"outputs":[{"name":"o","value":)" +
         Named(kind, "v") + "}]}";
}

// Parses one part of a document into root with a parser that already knows
// the variables names.
HRESULT ParsePart(LumoCSGenUXRootSemanticsObject& root, const std::string& text,
                  const std::vector<const char*>& names) {
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(text))) return E_INVALIDARG;
  LumoCSGenUXSemanticsParser parser;
  for (const char* name : names) parser.AddExistingVariableKey(name);
  return root.Parse(stream, parser);
}

class LumoCSGenUXSemanticsCycle : public SemanticsFeatureTest {
 protected:
  // Variables "a" and "b" of kind, each the value of the other, and the
  // output "o" taken from "a". A parser declares a name with its entry, so
  // the root is read in parts by parsers told of the other part's names.
  void LoadMutual(const std::string& kind) {
    auto* root = new LumoCSGenUXRootSemanticsObject("Pad");
    Feature().root_ = root;
    ParsePart(*root, R"({"variables":[{"name":"a","value":)" + Named(kind, "b") + "}]}", {"b"});
    ParsePart(*root, R"({"variables":[{"name":"b","value":)" + Named(kind, "a") + "}]}", {"a"});
    ASSERT_EQ(ParsePart(*root, R"({"outputs":[{"name":"o","value":)" + Named(kind, "a") + "}]}", {"a"}),
              S_OK);
    ASSERT_NE(Feature().Output("o"), nullptr);
  }

  template <class T>
  T* ProcessorOfOutput(LumoCSGenUXSemanticsProcessorManager& manager) {
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    EXPECT_EQ(manager.GetProcessor(Feature().Output("o"), processor), S_OK);
    return dynamic_cast<T*>(processor);
  }

  // Every value of the geometry processor of "o" is refused, twice (a
  // failure is not cached: the second request computes again). A plane is
  // planar by its kind, with no value to compute.
  void ExpectEveryGeometryValueRefused(bool planeKind) {
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    auto* geometry = ProcessorOfOutput<LumoCSGenUXGeometrySemanticsProcessor>(manager);
    ASSERT_NE(geometry, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
      QORBody_var body;
      EXPECT_EQ(geometry->GetBody(body, manager), E_FAIL);
      QORMathPoint point(7, 7, 7);
      EXPECT_EQ(geometry->GetPoint(point, manager), E_FAIL);
      EXPECT_EQ(geometry->GetCenter(point, manager), E_FAIL);
      EXPECT_EQ(geometry->GetGravityCenter(point, manager), E_FAIL);
      EXPECT_EQ(point.GetX(), 7);
      QORPathElement* path = nullptr;
      EXPECT_EQ(geometry->GetPathElement(path, manager), E_FAIL);
      EXPECT_EQ(path, nullptr);
      std::vector<QORMathPoint> mesh;
      EXPECT_EQ(geometry->GetMeshPoints(mesh, manager), E_FAIL);
      bool flag = false;
      EXPECT_EQ(geometry->GetOrientation(flag, manager), E_FAIL);
      EXPECT_EQ(geometry->IsPlanar(flag, manager), planeKind ? S_OK : E_FAIL);
      QORMathPlane plane;
      EXPECT_EQ(geometry->GetPlane(plane, manager), E_FAIL);
      EXPECT_FALSE(geometry->GetOriginBody(manager));
    }
  }

  // Every value of the literal processor of "o" is refused.
  void ExpectEveryLiteralValueRefused(const std::string& kind) {
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    if (kind == "number") {
      auto* number = ProcessorOfOutput<LumoCSGenUXNumberSemanticsProcessor>(manager);
      ASSERT_NE(number, nullptr);
      double value = 0;
      EXPECT_EQ(number->GetNumber(value, manager), E_FAIL);
    } else if (kind == "boolean") {
      auto* boolean = ProcessorOfOutput<LumoCSGenUXBooleanSemanticsProcessor>(manager);
      ASSERT_NE(boolean, nullptr);
      bool value = false;
      EXPECT_EQ(boolean->GetBoolean(value, manager), E_FAIL);
    } else if (kind == "vector") {
      auto* vector = ProcessorOfOutput<LumoCSGenUXVectorSemanticsProcessor>(manager);
      ASSERT_NE(vector, nullptr);
      std::vector<double> value;
      EXPECT_EQ(vector->GetVector(value, manager), E_FAIL);
    } else {
      auto* matrix = ProcessorOfOutput<LumoCSGenUXMatrixSemanticsProcessor>(manager);
      ASSERT_NE(matrix, nullptr);
      std::vector<std::vector<double>> rows;
      EXPECT_EQ(matrix->GetMatrix(rows, manager), E_FAIL);
    }
  }
};

TEST_F(LumoCSGenUXSemanticsCycle, GeometryDefinedThroughItselfIsRefusedByEveryGetter) {
  const struct {
    const char* what;
    std::string kind;
    std::string value;
  } rows[] = {
      {"a geometry naming its own variable", "geometry", Named("geometry", "v")},
      {"a point naming its own variable", "point", Named("point", "v")},
      {"an axis naming its own variable", "axis", Named("axis", "v")},
      {"a plane naming its own variable", "plane", Named("plane", "v")},
      {"a curve naming its own variable", "curve", Named("curve", "v")},
      {"a surface naming its own variable", "surface", Named("surface", "v")},
      {"a geometry whose reference names its variable", "geometry",
       R"({"type":"geometry","parameters":{"reference":{"variable":"v"},"orientation":true,
           "origin":{"variable":"v"}}})"},
      {"a geometry whose operation works on its variable", "geometry",
       R"({"type":"geometry","parameters":{"operation":"division","parameters":{
           "geometry":{"variable":"v"},"profile":{"variable":"v"},"polarity":true}}})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(Feature().Load(Document(row.kind, row.value)), S_OK) << row.value;
    ExpectEveryGeometryValueRefused(row.kind == "plane");
    Feature().root_->Release();
    Feature().root_ = nullptr;
  }
}

TEST_F(LumoCSGenUXSemanticsCycle, GeometriesDefinedThroughEachOtherAreRefusedByEveryGetter) {
  for (const char* kind : {"geometry", "point", "axis", "plane"}) {
    SCOPED_TRACE(kind);
    LoadMutual(kind);
    ExpectEveryGeometryValueRefused(std::string(kind) == "plane");
    Feature().root_->Release();
    Feature().root_ = nullptr;
  }
}

TEST_F(LumoCSGenUXSemanticsCycle, LiteralsDefinedThroughThemselvesAreRefused) {
  for (const char* kind : {"number", "boolean", "vector", "matrix"}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(Feature().Load(Document(kind, Named(kind, "v"))), S_OK);
    ExpectEveryLiteralValueRefused(kind);
    Feature().root_->Release();
    Feature().root_ = nullptr;
    LoadMutual(kind);
    ExpectEveryLiteralValueRefused(kind);
    Feature().root_->Release();
    Feature().root_ = nullptr;
  }
}

TEST_F(LumoCSGenUXSemanticsCycle, ChainOfVariablesWithoutCycleStillComputes) {
  // "c" from "b" from "a", and "b" used twice: no value is defined through
  // itself.
  ASSERT_EQ(Feature().Load(R"({"variables":[
        {"name":"a","value":{"type":"geometry","parameters":{"input":"face"}}},
        {"name":"b","value":{"type":"geometry","parameters":{"variable":"a"}}},
        {"name":"c","value":{"type":"geometry","parameters":{"reference":{"variable":"b"},
                                                             "origin":{"variable":"b"}}}}],
      "outputs":[{"name":"o","value":{"type":"geometry","parameters":{"variable":"c"}}}]})"),
            S_OK);
  Feature().bodies["face"] = QORMakeBody(
      factory_.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), -1, 1, -1, 1).Face());
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  auto* geometry = ProcessorOfOutput<LumoCSGenUXGeometrySemanticsProcessor>(manager);
  ASSERT_NE(geometry, nullptr);
  QORBody_var body;
  EXPECT_EQ(geometry->GetBody(body, manager), S_OK);
  QORMathPlane plane;
  ASSERT_EQ(geometry->GetPlane(plane, manager), S_OK);
  EXPECT_NEAR(plane.GetOrigin().GetZ(), 3, 1e-9);
}

}  // namespace
