// The manipulator command, created by name through the host's loader, on a
// feature whose semantics use the shape kinds and the moving operations:
// the modeler's feature extension is the semantics-based builder itself,
// so the answer is what the real build places on real shapes.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <gp_Pln.hxx>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "QORGeometryOCCT.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// One name serves two ends that must agree: SetUpTestSuite registers the loader under it, and Run
// sends it as the "Modeler" parameter of the command.
constexpr const char* kModeler = "LumoKindsModeler";

// The feature the modeler finds, whatever the UUID.
QORBaseUnknown* found = nullptr;

// Adds the spec object interface to the fake feature's own. The cast comes before the conversion
// to void*, so the pointer handed out is the address of the QORISpecObject part; other ids go on
// to FakeFeature.
class SpecFeature : public FakeFeature {
 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORISpecObject ? static_cast<QORISpecObject*>(this)
                                     : FakeFeature::QueryOwnInterface(iid);
  }
};

class KindsLoader : public LumoICSGenUXModelObjectLoader {
 public:
  // The UUID is ignored, so the "f-1" that Run sends is only a placeholder for the feature in
  // found. With found null the lookup fails with E_FAIL and object is left untouched.
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString&, QORBaseUnknown*& object) override {
    if (!found) return E_FAIL;
    // The caller gets a reference of its own to release; found itself holds none, so without this
    // AddRef that release would eat into the fixture's reference.
    found->AddRef();
    object = found;
    return S_OK;
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// The modeler's feature extension: the semantics-based builder unchanged.
class KindsFeatureBuilder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

class LumoCSGenUXManipulatorOperationKinds : public ::testing::Test {
 protected:
  // Runs once for the suite, since the registrations outlive a single test. The loader is
  // registered as a Code extension under the modeler's name, the builder as a Data extension under
  // the feature's type; TearDownTestSuite removes both through the framework they share.
  static void SetUpTestSuite() {
    RegisterTestFeatureExtensions();
    ASSERT_EQ(QORRegisterExtension<KindsLoader>("LumoKindsLoader", QORExtensionKind::Code, kModeler,
                                                IID_LumoICSGenUXModelObjectLoader, kFramework),
              S_OK);
    ASSERT_EQ(
        QORRegisterExtension<KindsFeatureBuilder>("LumoKindsBuilder", QORExtensionKind::Data, kFeatureType,
                                                  IID_LumoICSGenUXManipulatorsBuilder, kFramework),
        S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    // The build's time limit stands still: how fast the machine runs does
    // not decide what the command answers.
    LumoECSGenUXSemanticsBasedManipulatorsBuilder::SetDvrOperatorClock(&FrozenClock);
    std::string error;
    library_ = loader_.Load("LumoCSGenUXOperations", error);
    ASSERT_NE(library_, nullptr) << error;
    feature_.attach(new SpecFeature());
    auto* container = new FakeContainer();
    // The container shares the fixture's factory, so bodies made through it are counted by the
    // same GetNbBodies that the test compares before and after a run.
    container->factory = factory_;
    Feature().container.attach(container);
    // A bare pointer: feature_ keeps the object alive, and TearDown clears found before the
    // fixture's members are destroyed.
    found = feature_.get();
  }
  void TearDown() override {
    found = nullptr;
    // The clock is set through a static function and not on one builder, so a frozen clock left
    // here would carry over into later tests.
    LumoECSGenUXSemanticsBasedManipulatorsBuilder::SetDvrOperatorClock(nullptr);
  }
  static long FrozenClock() { return 0; }

  FakeFeature& Feature() { return *static_cast<FakeFeature*>(feature_.get()); }
  QORBody_var Make(const TopoDS_Shape& shape) { return QORMakeBody(factory_.get(), shape); }
  QORBody_var Point(double x, double y, double z) {
    return Make(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
  }

  // Sends one request and returns the parsed handles in the order the command wrote them. When the
  // command cannot be created, the list is empty and hr keeps the caller's value.
  std::vector<ordered_json> Run(const std::vector<std::string>& names, HRESULT& hr) {
    Ovn::Parameters in;
    in.WriteString("Modeler", kModeler);
    const std::string message =
        ordered_json{{"objectUUID", "f-1"}, {"modelObjectID", "pad-1"}, {"desiredDataNames", names}}.dump();
    // The message travels as an array of strings, here with a single JSON text in it.
    in.WriteStringArray("Message", std::vector<QORUnicodeString>{QORUnicodeString(message)});
    std::vector<ordered_json> handles;
    BrelCommand op = library_->CreateCommand(node_, "LumoCSGenUXManipulatorOperation", 1);
    EXPECT_TRUE(op);
    // EXPECT_TRUE only records the failure, and ASSERT_TRUE cannot be used in a function that
    // returns a value, so this return is what prevents the call through an empty command.
    if (!op) return handles;
    const BrelResult result = op->OnCommand(in, channel_);
    hr = result.hr;
    std::vector<QORUnicodeString> texts;
    EXPECT_EQ(result.output.ReadStringArray("manipulators", texts), S_OK);
    for (const QORUnicodeString& text : texts) handles.push_back(ordered_json::parse(text.str()));
    return handles;
  }

  // Declared first and so destroyed last: feature_, factory_, the channel and the node go before
  // the loader that supplied library_. Keep this order when adding members.
  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  Ovn::Node node_{"LumoKindsNode"};
  Ovn::Channel channel_;
  QORGeoFactory_var factory_ = QORGeoFactory::Create();
  QORISpecObject_var feature_;
};

void ExpectXYZ(const ordered_json& value, double x, double y, double z) {
  EXPECT_NEAR(value.at("x").get<double>(), x, 1e-9);
  EXPECT_NEAR(value.at("y").get<double>(), y, 1e-9);
  EXPECT_NEAR(value.at("z").get<double>(), z, 1e-9);
}

TEST_F(LumoCSGenUXManipulatorOperationKinds, AnswersAFeatureDescribedWithTheKinds) {
  // Five outputs are described, but "shadow" takes only bodies and no number, so it has no name to
  // ask for and adds no handle to the expected list.
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"edge","value":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"b"},
        "offsets":[{"input":"o1"},{"input":"o2"}]}}},
      {"name":"arc","value":{"type":"circle","parameters":{"center":{"input":"a"},"radius":{"input":"R"},
        "support":{"origin":{"input":"a"},"normal":[0,0,1]}}}},
      {"name":"turned","value":{"type":"curve","parameters":{"operation":"rotation","parameters":{
        "geometry":{"input":"e"},"axis":{"point":{"input":"a"},"direction":[0,0,1]},"angle":{"input":"t"}}}}},
      {"name":"moved","value":{"type":"point","parameters":{"operation":"translation","parameters":{
        "geometry":{"input":"b"},"vector":[{"input":"x"},{"input":"y"},{"input":"z"}]}}}},
      {"name":"shadow","value":{"type":"point","parameters":{"operation":"projection","parameters":{
        "geometry":{"input":"b"},"support":{"input":"face"}}}}}]})"),
            S_OK);
  Feature().bodies["a"] = Point(0, 0, 0);
  Feature().bodies["b"] = Point(10, 0, 0);
  Feature().bodies["e"] = Make(BRepBuilderAPI_MakeEdge(gp_Pnt(3, 0, 0), gp_Pnt(5, 0, 0)).Edge());
  // The face lies at z = -2 and spans -9 to 9 both ways, so b at x = 10 is beyond its border; the
  // command is still expected to answer S_OK.
  Feature().bodies["face"] =
      Make(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, -2), gp::DZ()), -9, 9, -9, 9).Face());
  Feature().numbers = {{"o1", 2}, {"o2", 3}, {"R", 0.004}, {"t", 0.5}, {"x", 1}, {"y", 2}, {"z", 3}};
  // Taken after the input bodies are made, so a difference after Run can only come from the build.
  const int bodies = factory_->GetNbBodies();

  // Starts as an error, so a Run that returns before the command is called cannot pass the S_OK
  // check.
  HRESULT hr = E_UNEXPECTED;
  const std::vector<ordered_json> handles = Run({"o1", "o2", "R", "t", "x", "y", "z"}, hr);
  EXPECT_EQ(hr, S_OK);
  std::vector<std::string> types;
  for (const ordered_json& handle : handles) types.push_back(handle.at("dataType"));
  // Outputs in document order; each subtree's own handles after its children's.
  EXPECT_EQ(types, (std::vector<std::string>{"Length", "Length", "Radius", "Angle", "Vector"}));
  // Seven names give five handles, because x, y and z share the one Vector handle. The check is
  // fatal since the lines below index up to handles[4].
  ASSERT_EQ(handles.size(), 5u);
  for (const ordered_json& handle : handles) {
    EXPECT_EQ(handle.at("parentName"), "Pad");
    EXPECT_EQ(handle.at("modelObjectID"), "pad-1");
    EXPECT_EQ(handle.at("isHidden"), false) << handle.dump();
  }
  // The line's offsets at its two ends, along it.
  ExpectXYZ(handles[0].at("origin"), 0, 0, 0);
  // The second offset, o2 = 3, sits at b, the line's end at x = 10, and its handle carries that 3
  // unscaled, unlike the radius, where 0.004 becomes 4.
  ExpectXYZ(handles[1].at("origin"), 10, 0, 0);
  ExpectXYZ(handles[0].at("direction"), 1, 0, 0);
  EXPECT_EQ(handles[1].at("value"), 3.0);
  // The circle's radius, in the handles' unit.
  EXPECT_NEAR(handles[2].at("value").get<double>(), 4, 1e-9);
  // The rotation around the vertical axis through a, 4 from the edge's centre.
  EXPECT_NEAR(handles[3].at("radius").get<double>(), 4, 1e-9);
  ExpectXYZ(handles[3].at("rotationAxis"), 0, 0, 1);
  EXPECT_EQ(handles[4].at("manipDataNames"), ordered_json::array({"x", "y", "z"}));

  // The build's own bodies left the factory with it.
  EXPECT_EQ(factory_->GetNbBodies(), bodies);

  // Only the handles of the names asked for.
  const std::vector<ordered_json> some = Run({"t"}, hr);
  // Fatal, because some[0] is read next. The feature is the same as before; only the requested
  // names differ, so the other four handles must drop out.
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].at("dataType"), "Angle");
}

}  // namespace
