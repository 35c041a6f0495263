// The semantics-based builder as a modeler uses it: the test feature's
// builder extension derives from it, and the feature's semantics tree holds
// arrow handles whose lengths number semantics read from the feature inputs.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXPointOnSupportManipulator.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXTranslationManipulator.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "QORBody.h"
#include "QORDvrTransaction.h"
#include "QORGeometryOCCT.h"

// The test feature and its extensions, shared with the processors' tests.
#include "LumoCSGenUXSemanticsTestFeature.h"

namespace {

using Builder = LumoECSGenUXSemanticsBasedManipulatorsBuilder;
using ordered_json = nlohmann::ordered_json;

// What the arrows saw of the transactions while they were built.
bool sawOperatorRun = false;

// A kind of the tests that places a length arrow whose value is its
// "length" number.
class ArrowSemanticsObject : public LumoCSGenUXStructureSemanticsObject {
 public:
  ArrowSemanticsObject() : LumoCSGenUXStructureSemanticsObject("testArrow", 1) {}
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override {
    return parser.ParseSingleNumberAttribute(stream, "length", *this);
  }

 protected:
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>&,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override {
    sawOperatorRun = (QORDvrTransaction::_AllKindOfTransactions & QORDvrTransaction::kOperatorRunKind) != 0;
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    auto* length = SUCCEEDED(GetSingleAttribute("length", child))
                       ? dynamic_cast<LumoCSGenUXNumberSemanticsObject*>(child)
                       : nullptr;
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    if (!length || FAILED(manager.GetProcessor(length, processor))) return E_FAIL;
    double value = 0;
    if (FAILED(static_cast<LumoCSGenUXNumberSemanticsProcessor*>(processor)->GetNumber(value, manager)))
      return E_FAIL;
    auto* arrow = new LumoCSGenUXTranslationManipulator();
    arrow->SetValue(value);
    std::vector<QORUnicodeString> manipulated, related;
    LumoCSGenUXLiteralSemanticsObject::CollectInputNames(*length, manipulated, related);
    arrow->SetManipulatedInputNames(manipulated);
    arrow->SetRelatedInputNames(related);
    out.push_back(arrow);
    return S_OK;
  }
};

// Whether the element at the end of the slider's support path still lives.
bool supportAlive = false;

class SupportElement : public QORBaseUnknown {
 public:
  SupportElement() { supportAlive = true; }

 protected:
  ~SupportElement() override { supportAlive = false; }
};

// A kind of the tests that places a point sliding on a support path that
// only its handle holds.
class SliderSemanticsObject : public LumoCSGenUXStructureSemanticsObject {
 public:
  SliderSemanticsObject() : LumoCSGenUXStructureSemanticsObject("testSlider", 1) {}

 protected:
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager&, const std::vector<QORUnicodeString>&,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override {
    QORPathElement_var path;
    path.attach(new QORPathElement());
    QORBaseUnknown_var element;
    element.attach(new SupportElement());
    path->AddChildElement(element.get());
    auto* slider = new LumoCSGenUXPointOnSupportManipulator();
    slider->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Length);
    slider->SetSupportReference(path.get());
    slider->SetValue({0.25});
    out.push_back(slider);
    return S_OK;
  }
};

// A kind of the tests whose build raises an exception, as a modeler's
// own kind might.
class ThrowingSemanticsObject : public LumoCSGenUXStructureSemanticsObject {
 public:
  ThrowingSemanticsObject() : LumoCSGenUXStructureSemanticsObject("testThrowing", 1) {}

 protected:
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager&, const std::vector<QORUnicodeString>&,
                                    std::vector<LumoCSGenUXBaseManipulator*>&) override {
    throw std::runtime_error("kind failed");
  }
};

// The time limit's clock while a test runs: it stands still unless the
// test moves it, so that no build of the tests meets the limit by being
// slow (milliseconds).
long testClockNow = 1000000;
long TestClock() { return testClockNow; }

// A kind of the tests that places nothing and lets the build's time limit
// pass: the clock moves on by ten seconds.
class LateSemanticsObject : public LumoCSGenUXStructureSemanticsObject {
 public:
  LateSemanticsObject() : LumoCSGenUXStructureSemanticsObject("testLate", 1) {}

 protected:
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager&, const std::vector<QORUnicodeString>&,
                                    std::vector<LumoCSGenUXBaseManipulator*>&) override {
    testClockNow += 10000;
    return S_OK;
  }
};

// Milliseconds of the system's monotonic clock, read independently of the
// builder.
long SteadyMilliseconds() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

// The test feature as a modeler's feature is: it answers for its own
// feature interface.
class SpecFeature : public FakeFeature {
 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORISpecObject ? static_cast<QORISpecObject*>(this)
                                     : FakeFeature::QueryOwnInterface(iid);
  }
};

// The test feature's builder: the modeler's extension of the builder.
class TestFeatureBuilder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

constexpr const char* kBareType = "LumoBuilderBareFeature";

// A feature type that has a builder but no accessor.
class BareFeature : public QORISpecObject {
 public:
  BareFeature() { SetLateType(kBareType); }
  QORUnicodeString GetType() override { return "Pad"; }
  bool IsUpToDate() override { return true; }
  QORBaseUnknown_var GetFather() override { return nullptr; }
  QORBaseUnknown_var GetFeatContainer() override { return nullptr; }
};

class LumoECSGenUXSemanticsBasedManipulatorsBuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterTestFeatureExtensions();
    for (const char* type : {kFeatureType, kBareType})
      ASSERT_EQ(QORRegisterExtension<TestFeatureBuilder>((std::string("LumoBuilderTest.") + type).c_str(),
                                                         QORExtensionKind::Data, type,
                                                         IID_LumoICSGenUXManipulatorsBuilder, kFramework),
                S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    Builder::SetDvrOperatorClock(&TestClock);
    feature_.attach(new SpecFeature());
    auto* container = new FakeContainer();
    container->factory = QORGeoFactory::Create();
    Feature().container.attach(container);
    Feature().numbers = {{"len", 12.5}, {"width", 4}};
    sawOperatorRun = false;
  }
  void TearDown() override { Builder::SetDvrOperatorClock(nullptr); }

 public:
  FakeFeature& Feature() { return *static_cast<FakeFeature*>(feature_.get()); }
  FakeContainer& Container() { return *static_cast<FakeContainer*>(Feature().container.get()); }

  // Outputs "a" (input "len"), "b" (input "width") and "c" (an in-place
  // length: no manipulated input), each with an arrow on its length.
  void LoadArrows() {
    ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"a","value":{"input":"len"}},
                                            {"name":"b","value":{"input":"width"}},
                                            {"name":"c","value":{"input":"unused"}}]})"),
              S_OK);
    std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
    ASSERT_EQ(Feature().root_->GetOutputs(outputs), S_OK);
    ASSERT_EQ(outputs.size(), 3u);
    const char* lengths[] = {R"({"length":{"input":"len"}})", R"({"length":{"input":"width"}})",
                             R"({"length":{"value":7,"flip":false}})"};
    for (size_t i = 0; i < outputs.size(); ++i) {
      JSON::JIStream stream;
      ASSERT_TRUE(stream.Parse(lengths[i]));
      LumoCSGenUXSemanticsParser parser;
      auto* arrow = new ArrowSemanticsObject();
      ASSERT_EQ(arrow->Parse(stream, parser), S_OK) << lengths[i];
      ASSERT_EQ(outputs[i]->AddSingleAttribute("arrow", arrow), S_OK);
    }
  }

  LumoICSGenUXManipulatorsBuilder_var BuilderOf(QORBaseUnknown* object) {
    LumoICSGenUXManipulatorsBuilder_var builder(object);
    EXPECT_TRUE(builder);
    return builder;
  }

 protected:
  QORISpecObject_var feature_;
};

std::vector<double> ValuesOf(const std::vector<JSON::JOStream>& streams) {
  std::vector<double> values;
  for (const JSON::JOStream& stream : streams)
    values.push_back(ordered_json::parse(stream.Stringify().str()).at("value").get<double>());
  return values;
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, SerializeAllKeepsTheDesiredHandlesInOrder) {
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  const struct {
    std::vector<QORUnicodeString> names;
    std::vector<double> values;
  } rows[] = {
      {{"len"}, {12.5, 7}},
      {{"width", "len"}, {12.5, 4, 7}},
      {{"depth"}, {7}},
      {{}, {7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.names.size());
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    EXPECT_EQ(builder->SerializeAll(row.names, parameters, outputs), S_OK);
    EXPECT_EQ(ValuesOf(outputs), row.values);
  }
  // The stream is the manipulator's own JSON, stamped with the operator.
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  ASSERT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
  const ordered_json first = ordered_json::parse(outputs.at(0).Stringify().str());
  EXPECT_EQ(first.at("parentName"), "Pad");
  EXPECT_EQ(first.at("manipDataNames"), ordered_json::array({"len"}));
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, BuildHandsOverTheKeptHandlesAndNullPlaces) {
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  std::vector<LumoCSGenUXBaseManipulator*> manipulators{nullptr};  // appended to
  ASSERT_EQ(builder->Build({"width"}, manipulators), S_OK);
  ASSERT_EQ(manipulators.size(), 4u);
  EXPECT_EQ(manipulators[0], nullptr);
  EXPECT_EQ(manipulators[1], nullptr);  // the "len" handle
  ASSERT_NE(manipulators[2], nullptr);
  ASSERT_NE(manipulators[3], nullptr);
  QORUnicodeString operatorName;
  EXPECT_EQ(manipulators[2]->GetOperatorName(operatorName), S_OK);
  EXPECT_EQ(operatorName, QORUnicodeString("Pad"));
  for (LumoCSGenUXBaseManipulator* manipulator : manipulators) delete manipulator;
  EXPECT_TRUE(sawOperatorRun);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, ResultsOutliveTheBuilder) {
  LoadArrows();
  std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>> results;
  {
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    ASSERT_EQ(builder->Build({"len", "width"}, results), S_OK);
  }
  feature_ = nullptr;
  ASSERT_EQ(results.size(), 3u);
  const double expected[] = {12.5, 4, 7};
  for (size_t i = 0; i < results.size(); ++i) {
    auto* length = dynamic_cast<LumoCSGenUXLengthSemanticsResults*>(results[i].get());
    ASSERT_NE(length, nullptr) << i;
    EXPECT_EQ(length->value, std::vector<double>{expected[i]}) << i;
  }
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, SupportOfAResultLivesAsLongAsTheResult) {
  LoadArrows();
  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
  ASSERT_EQ(Feature().root_->GetOutputs(outputs), S_OK);
  ASSERT_EQ(outputs[2]->AddSingleAttribute("slider", new SliderSemanticsObject()), S_OK);
  std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>> results;
  {
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    ASSERT_EQ(builder->Build({}, results), S_OK);
  }
  feature_ = nullptr;
  ASSERT_EQ(results.size(), 2u);  // the in-place arrow, then the slider
  auto* slider = dynamic_cast<LumoCSGenUXLengthSemanticsResults*>(results[1].get());
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value, std::vector<double>{0.25});
  ASSERT_NE(slider->supportReference, nullptr);
  EXPECT_TRUE(supportAlive);
  EXPECT_EQ(slider->supportReference->GetSize(), 1);
  // A copy of the result keeps it too; the last one lets the support go.
  const std::shared_ptr<LumoCSGenUXBaseSemanticsResults> copy = results[1];
  results.clear();
  EXPECT_TRUE(supportAlive);
  EXPECT_EQ(static_cast<LumoCSGenUXLengthSemanticsResults*>(copy.get())->supportReference->GetSize(), 1);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, LastResultLetsTheSupportGo) {
  LoadArrows();
  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
  ASSERT_EQ(Feature().root_->GetOutputs(outputs), S_OK);
  ASSERT_EQ(outputs[0]->AddSingleAttribute("slider", new SliderSemanticsObject()), S_OK);
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  {
    std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>> results;
    ASSERT_EQ(builder->Build({"len"}, results), S_OK);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_TRUE(supportAlive);
  }
  EXPECT_FALSE(supportAlive);
  // SerializeAll frees its handles, and their supports with them.
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> streams;
  ASSERT_EQ(builder->SerializeAll({"len"}, parameters, streams), S_OK);
  EXPECT_EQ(streams.size(), 3u);
  EXPECT_FALSE(supportAlive);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, RootWithoutOutputsBuildsNothing) {
  ASSERT_EQ(Feature().Load("{}"), S_OK);
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  EXPECT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
  EXPECT_TRUE(outputs.empty());
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, FeatureThatCannotBuildGivesNothing) {
  LoadArrows();
  QORBaseUnknown_var bare;
  bare.attach(new BareFeature());
  const struct {
    const char* what;
    std::function<void(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest&)> spoil;
    bool onBare;
  } rows[] = {
      {"no accessor", [](auto&) {}, true},
      {"no semantics root",
       [](auto& t) {
         t.Feature().root_->Release();
         t.Feature().root_ = nullptr;
       },
       false},
      {"a container without factory", [](auto& t) { t.Container().factory = nullptr; }, false},
      {"no container", [](auto& t) { t.Feature().container = nullptr; }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.spoil(*this);
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(row.onBare ? bare.get() : feature_.get());
    ASSERT_TRUE(builder);
    Builder::_DvrOperatorStartTime = -5;
    std::vector<LumoCSGenUXBaseManipulator*> manipulators;
    EXPECT_EQ(builder->Build({"len"}, manipulators), E_FAIL);
    EXPECT_TRUE(manipulators.empty());
    std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>> results;
    EXPECT_EQ(builder->Build({"len"}, results), E_FAIL);
    EXPECT_TRUE(results.empty());
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    EXPECT_EQ(builder->SerializeAll({"len"}, parameters, outputs), E_FAIL);
    EXPECT_TRUE(outputs.empty());
    // No transaction was opened.
    EXPECT_EQ(Builder::GetDvrOperatorStartTime(), -5);
    EXPECT_FALSE(sawOperatorRun);
  }
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, BuildRunsInItsOwnOperatorRunTransaction) {
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  Builder::_DvrOperatorStartTime = -5;
  const long before = Builder::GetDvrOperatorClock();
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  ASSERT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
  EXPECT_TRUE(sawOperatorRun);
  EXPECT_GE(Builder::GetDvrOperatorStartTime(), before);
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 0);  // closed again
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, StartTimeIsReadOnTheMonotonicClock) {
  Builder::SetDvrOperatorClock(nullptr);
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  const long before = SteadyMilliseconds();
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  ASSERT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
  const long after = SteadyMilliseconds();
  // Elapsed time in milliseconds, not the processor time of the process; a
  // coarse reading may lag the precise one by a tick of the system.
  EXPECT_GE(Builder::GetDvrOperatorStartTime(), before - 50);
  EXPECT_LE(Builder::GetDvrOperatorStartTime(), after);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, TransactionIsClosedWhenAnExceptionEscapes) {
  LoadArrows();
  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
  ASSERT_EQ(Feature().root_->GetOutputs(outputs), S_OK);
  // Built before anything else of the first output: nothing is left half made.
  ASSERT_EQ(outputs[0]->AddSingleAttribute("a0", new ThrowingSemanticsObject()), S_OK);
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  std::vector<LumoCSGenUXBaseManipulator*> manipulators;
  EXPECT_THROW(builder->Build({"len"}, manipulators), std::runtime_error);
  EXPECT_TRUE(manipulators.empty());
  // The builder still lives, and its transaction is closed all the same.
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 0);
  EXPECT_EQ(QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false), nullptr);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, CallersOwnHandlesAreLeftAlone) {
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  // The caller's handle of an input that this build does not keep.
  auto* mine = new LumoCSGenUXTranslationManipulator();
  mine->SetManipulatedInputNames({"depth"});
  mine->SetValue(3);
  mine->SetOperatorName("Mine");
  std::vector<LumoCSGenUXBaseManipulator*> manipulators{mine, nullptr};
  ASSERT_EQ(builder->Build({"width"}, manipulators), S_OK);
  ASSERT_EQ(manipulators.size(), 5u);
  ASSERT_EQ(manipulators[0], mine);
  EXPECT_EQ(manipulators[1], nullptr);
  std::vector<QORUnicodeString> names;
  mine->GetManipulatedInputNames(names);
  EXPECT_EQ(names, std::vector<QORUnicodeString>{"depth"});
  QORUnicodeString operatorName;
  ASSERT_EQ(mine->GetOperatorName(operatorName), S_OK);
  EXPECT_EQ(operatorName, QORUnicodeString("Mine"));  // not stamped by this build
  // This build's own places are filtered as ever.
  EXPECT_EQ(manipulators[2], nullptr);
  EXPECT_NE(manipulators[3], nullptr);
  EXPECT_NE(manipulators[4], nullptr);
  for (LumoCSGenUXBaseManipulator* manipulator : manipulators) delete manipulator;
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, GeometryVariableDefinedThroughItselfIsLeftOut) {
  ASSERT_EQ(
      Feature().Load(R"({"variables":[{"name":"g","value":{"type":"geometry","parameters":{"variable":"g"}}}],
      "outputs":[{"name":"p","value":{"type":"point","parameters":{"ratio":{"input":"len"},
                                                                   "support":{"variable":"g"}}}},
                 {"name":"q","value":{"type":"point","parameters":{"lengths":[{"input":"len"},{"input":"width"}],
                                                                   "support":{"variable":"g"}}}}]})"),
      S_OK);
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  ASSERT_EQ(builder->SerializeAll({"len", "width"}, parameters, outputs), S_OK);
  // The handles are built; the support that has no value is hidden.
  ASSERT_EQ(outputs.size(), 2u);
  for (const JSON::JOStream& output : outputs) {
    const ordered_json handle = ordered_json::parse(output.Stringify().str());
    EXPECT_EQ(handle.at("isHidden"), true) << handle.dump();
    EXPECT_EQ(handle.at("support").at("withOrigin"), 0);
    EXPECT_FALSE(handle.at("support").contains("refPathElement"));
  }
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 0);
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, OuterOperatorRunTransactionStaysInCharge) {
  LoadArrows();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  QORDvrOperatorRunTransaction* outer = QORDvrOperatorRunTransaction::Create(Container().factory.get());
  ASSERT_NE(outer, nullptr);
  Builder::_DvrOperatorStartTime = -5;
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  EXPECT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
  EXPECT_EQ(outputs.size(), 2u);
  EXPECT_EQ(Builder::GetDvrOperatorStartTime(), -5);
  // No interrupt of the builder's was installed on the outer transaction.
  EXPECT_FALSE(outer->IsInterrupted());
  EXPECT_EQ(QORDvrTransaction::_UsedTransactions, 1);
  EXPECT_EQ(QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false), outer);
  delete outer;
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, InterruptComesAfterTwoSeconds) {
  const struct {
    long elapsed;  // milliseconds
    unsigned char interrupt;
  } rows[] = {{0, 0}, {1999, 0}, {2000, 1}, {30000, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    Builder::_DvrOperatorStartTime = testClockNow;
    testClockNow += row.elapsed;
    EXPECT_EQ(CheckOperatorInterrupt(0), row.interrupt);
  }
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, InterruptCountsElapsedTime) {
  // Against the system's monotonic clock read here: the limit is the time
  // the user waits, whatever processor time the process spent meanwhile.
  // (The limit is 2 s away from the first row, the second is past it.)
  Builder::SetDvrOperatorClock(nullptr);
  const struct {
    long elapsed;  // milliseconds
    unsigned char interrupt;
  } rows[] = {{0, 0}, {3000, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    Builder::_DvrOperatorStartTime = SteadyMilliseconds() - row.elapsed;
    EXPECT_EQ(CheckOperatorInterrupt(0), row.interrupt);
  }
}

TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, RepeatedBuildsLeaveTheFactoryAsTheyFoundIt) {
  // The line, circle and plane kinds, a translated circle, a plane made on a
  // reference and an axis make bodies (and surfaces) only to place their
  // handles: 300 bodies were left after 100 builds of a line with two point
  // handles.
  ASSERT_EQ(Feature().Load(R"({"outputs":[)" + std::string(semanticsdocs::kSeveralKinds) + R"(,
      {"name":"onPlane","value":{"type":"point","parameters":{"ratios":[{"input":"u"},{"input":"v"}],
        "support":{"type":"plane","parameters":{"origin":{"input":"a"},"directionU":[1,0,0],"directionV":[0,1,0]}}}}},
      {"name":"onSkin","value":{"type":"point","parameters":{"ratio":{"input":"u"},
        "support":{"reference":{"input":"face"},"origin":{"input":"c"}}}}},
      {"name":"onAxis","value":{"type":"point","parameters":{"length":{"input":"L"},
        "support":{"type":"axis","parameters":{"point":{"input":"a"},"direction":[1,0,0]}}}}},
      {"name":"onLine","value":{"type":"point","parameters":{"length":{"input":"L"},
        "support":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"d"}}}}}},
      {"name":"onPiece","value":{"type":"point","parameters":{"length":{"input":"L"},
        "support":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"d"},
          "support":{"input":"edge"}}}}}}]})"),
            S_OK);
  QORGeoFactory_var factory = Container().factory;
  auto vertex = [&](double x, double y, double z) {
    return QORMakeBody(factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
  };
  Feature().bodies = {
      {"a", vertex(0, 0, 0)},
      {"b", vertex(10, 0, 0)},
      {"c", vertex(3, 1, 0)},
      {"d", vertex(5, 1, 0)},
      {"edge",
       QORMakeBody(factory.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(-1, -0.2, 0), gp_Pnt(10, 2, 0)).Edge())},
      {"face",
       QORMakeBody(factory.get(),
                   BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, -2), gp::DZ()), -20, 20, -20, 20).Face())}};
  Feature().numbers = {{"o1", 2},  {"o2", 3}, {"R", 0.004}, {"t0", 0},   {"t1", 1.5},
                       {"t", 0.5}, {"h", 1},  {"L", 2},     {"u", 0.25}, {"v", 0.75}};
  const std::vector<QORUnicodeString> names = {"o1", "o2", "R", "t0", "t1", "t", "h", "L", "u", "v"};
  const int bodies = factory->GetNbBodies();
  const int held = factory->GetNbHeldObjects();
  const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
  ASSERT_TRUE(builder);
  std::vector<std::string> first;
  for (int build = 0; build < 100; ++build) {
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    ASSERT_EQ(builder->SerializeAll(names, parameters, outputs), S_OK);
    std::vector<std::string> texts;
    for (const JSON::JOStream& output : outputs) texts.push_back(output.Stringify().str());
    if (build == 0) {
      first = texts;
      // Two offsets, two angles and a radius of the arc, the turned line's
      // angle, the lifted plane's length, the moved circle's radius and
      // length, and the five points on their supports (the last on a piece
      // of an edge).
      ASSERT_EQ(first.size(), 14u);
      for (size_t i = 9; i < first.size(); ++i) {
        const ordered_json handle = ordered_json::parse(first[i]);
        EXPECT_EQ(handle.at("isHidden"), false) << first[i];
        EXPECT_EQ(handle.at("support").at("isAPlane"), i < 11) << first[i];
      }
    } else {
      ASSERT_EQ(texts, first);  // the same handles, build after build
    }
    ASSERT_EQ(factory->GetNbBodies(), bodies) << "after build " << build;
    ASSERT_EQ(factory->GetNbHeldObjects(), held) << "after build " << build;
  }
  // The feature's own bodies stay.
  for (const auto& [name, body] : Feature().bodies) EXPECT_TRUE(factory->HoldsBody(body.get())) << name;
}

// The points a circle's handle is sent with: as OpenCASCADE samples the
// circle (sag 0.1, a quarter turn of pi) while they are few; a circle too
// large for that within the bound is refused, its handle hidden with the
// modeler's error, rather than sent with points spread too far apart to
// follow it. A point by length on a circle of radius 7e10 gave a handle of
// 1,000,001 points (55 MB of JSON).
TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, CurveMeshPointsFollowTheCurveOrAreRefused) {
  constexpr size_t kMostMeshPoints = 4096;
  for (const double radius : {7.0, 7e10}) {
    SCOPED_TRACE(radius);
    SetUp();
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", radius);
    ASSERT_EQ(
        Feature().Load(std::string(R"({"outputs":[{"name":"p","value":{"type":"point","parameters":{)"
                                   R"("length":{"input":"len"},"support":{"type":"circle","parameters":{)"
                                   R"("center":{"input":"c"},"radius":)") +
                       text + R"(,"support":{"origin":{"input":"c"},"normal":[0,0,1]}}}}}}]})"),
        S_OK);
    Feature().bodies["c"] =
        QORMakeBody(Container().factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex());
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    ASSERT_EQ(builder->SerializeAll({"len"}, parameters, outputs), S_OK);
    ASSERT_EQ(outputs.size(), 1u);
    const ordered_json handle = ordered_json::parse(outputs[0].Stringify().str());
    const ordered_json& points = handle.at("support").at("meshPoints");

    // OpenCASCADE's own sampling of the same circle.
    const GeomAdaptor_Curve circle(new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 3), gp::DZ()), radius), 0, 2 * M_PI);
    const GCPnts_TangentialDeflection sampled(circle, M_PI * 0.25, 0.1);
    if (static_cast<size_t>(sampled.NbPoints()) > kMostMeshPoints) {
      EXPECT_EQ(handle.at("isHidden"), true);
      EXPECT_FALSE(handle.value("diagnostic", "").empty()) << handle.dump();
      EXPECT_TRUE(points.empty());
      continue;
    }
    EXPECT_EQ(handle.at("isHidden"), false);
    ASSERT_EQ(points.size(), static_cast<size_t>(sampled.NbPoints()));
    // On the circle, round it, no step much longer than an even spread's.
    const double evenStep = 2 * M_PI * radius / static_cast<double>(points.size() - 1);
    const auto at = [&](size_t i) {
      return gp_Pnt(points[i]["x"].get<double>(), points[i]["y"].get<double>(), points[i]["z"].get<double>());
    };
    double longest = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_NEAR(at(i).Distance(gp_Pnt(1, 2, 3)), radius, radius * 1e-9) << i;
      ASSERT_NEAR(at(i).Z(), 3, radius * 1e-9) << i;
      if (i > 0) longest = std::max(longest, at(i).Distance(at(i - 1)));
    }
    EXPECT_LE(longest, 2 * evenStep);
    EXPECT_LE(at(0).Distance(at(points.size() - 1)), radius * 1e-9);  // closed: the whole turn
  }
}

// Sampling a support stops when the build's time is up, as an operator does,
// and so does every operator: a handle whose computation was stopped is
// hidden and says that the time was up (it was shown with no points, or
// at the origin).
TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, TimeLimitStopsTheSamplingOfACurve) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "after the limit" : "within the limit");
    SetUp();
    ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"clock","value":{"input":"len"}},
        {"name":"p","value":{"type":"point","parameters":{"length":{"input":"len"},"support":{"input":"circle"}}}},
        {"name":"q","value":{"type":"point","parameters":{"ratio":{"input":"width"},
          "support":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"b"}}}}}}]})"),
              S_OK);
    Feature().bodies["circle"] =
        QORMakeBody(Container().factory.get(),
                    BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 5)).Edge());
    Feature().bodies["a"] =
        QORMakeBody(Container().factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex());
    Feature().bodies["b"] =
        QORMakeBody(Container().factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(4, 2, 3)).Vertex());
    if (late) {
      std::vector<LumoCSGenUXLabeledSemanticsObject*> labeled;
      ASSERT_EQ(Feature().root_->GetOutputs(labeled), S_OK);
      ASSERT_EQ(labeled[0]->AddSingleAttribute("late", new LateSemanticsObject()), S_OK);
    }
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    builder->SerializeAll({"len", "width"}, parameters, outputs);
    ASSERT_EQ(outputs.size(), 2u);
    for (const JSON::JOStream& output : outputs) {
      const ordered_json handle = ordered_json::parse(output.Stringify().str());
      SCOPED_TRACE(handle.dump());
      EXPECT_EQ(handle.at("isHidden"), late);
      if (late)
        EXPECT_EQ(handle.value("diagnostic", ""), LumoCSGenUXRootSemanticsObject::kTimeUpDiagnostic);
      else
        EXPECT_FALSE(handle.contains("diagnostic"));
    }
    const ordered_json p = ordered_json::parse(outputs[0].Stringify().str());
    EXPECT_EQ(p.at("support").at("meshPoints").empty(), late);
    TearDown();
  }
}

// The points sent along a wire follow it within the sampling's sag, and
// the 4096 of the bound hold for the whole wire: a wire of many straight
// edges and one arc gave the arc its two ends only (the handle strayed
// from the wire by the arc's radius), and past 4096 edges the bound was
// passed. A wire that cannot be sent within the bound is refused: its
// handle is hidden with the modeler's error.
TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, WireSupportIsSentWithinTheSagOrRefused) {
  const struct {
    const char* what;
    int straight;   // unit edges along x from the origin
    double radius;  // of the half turn that follows them (none for 0)
    bool sent;
  } rows[] = {
      {"2,000 edges and a half turn of radius 50", 2000, 50, true},
      {"2,000 edges and a half turn of radius 1e6", 2000, 1e6, false},
      {"4,200 edges", 4200, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"p","value":{"type":"point","parameters":{)"
                             R"("length":{"input":"len"},"support":{"input":"wire"}}}}]})"),
              S_OK);
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i <= row.straight; ++i) polygon.Add(gp_Pnt(i, 0, 0));
    BRepBuilderAPI_MakeWire wire(polygon.Wire());
    const double end = row.straight;
    const gp_Pnt centre(end + row.radius, 0, 0);
    if (row.radius > 0)
      wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(end, 0, 0),
                                                          gp_Pnt(end + row.radius, row.radius, 0),
                                                          gp_Pnt(end + 2 * row.radius, 0, 0))
                                           .Value())
                   .Edge());
    ASSERT_TRUE(wire.IsDone());
    Feature().bodies["wire"] = QORMakeBody(Container().factory.get(), wire.Wire());
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    builder->SerializeAll({"len"}, parameters, outputs);
    ASSERT_EQ(outputs.size(), 1u);
    const ordered_json handle = ordered_json::parse(outputs[0].Stringify().str());
    const ordered_json& points = handle.at("support").at("meshPoints");
    EXPECT_LE(points.size(), 4096u);
    if (!row.sent) {
      EXPECT_EQ(handle.at("isHidden"), true) << handle.dump().substr(0, 300);
      EXPECT_FALSE(handle.value("diagnostic", "").empty()) << handle.dump().substr(0, 300);
      EXPECT_TRUE(points.empty());
      continue;
    }
    EXPECT_EQ(handle.at("isHidden"), false);
    EXPECT_FALSE(handle.contains("diagnostic"));
    ASSERT_GT(points.size(), static_cast<size_t>(row.straight));
    // Each segment between two points sent, at its middle, within the sag
    // (0.1) of the edge it follows.
    const auto at = [&](size_t i) {
      return gp_Pnt(points[i]["x"].get<double>(), points[i]["y"].get<double>(), points[i]["z"].get<double>());
    };
    double farthest = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      const gp_Pnt a = at(i - 1), b = at(i);
      const gp_Pnt middle((a.XYZ() + b.XYZ()) / 2);
      const bool onArc = std::max(a.X(), b.X()) > end + 1e-9;
      const double off = onArc ? std::abs(row.radius - middle.Distance(centre)) : std::abs(middle.Y());
      farthest = std::max(farthest, off);
    }
    EXPECT_LE(farthest, 0.1 + 1e-6);
    EXPECT_NEAR(at(points.size() - 1).X(), end + 2 * row.radius, 1e-6);
  }
}

// A curved face is sent with points sampled over its parameter box; a
// drilled or trimmed face covers only part of that box, and only its own
// points are sent (34 and 89 of 272 lay off such faces).
TEST_F(LumoECSGenUXSemanticsBasedManipulatorsBuilderTest, CurvedFaceMeshPointsStayOnTheFace) {
  // The side of a cylinder of radius 1 and height 2.
  TopoDS_Shape side;
  for (TopExp_Explorer faces(BRepPrimAPI_MakeCylinder(1, 2).Shape(), TopAbs_FACE); faces.More(); faces.Next())
    if (BRep_Tool::Surface(TopoDS::Face(faces.Current()))->DynamicType() != STANDARD_TYPE(Geom_Plane))
      side = faces.Current();
  ASSERT_FALSE(side.IsNull());
  const struct {
    const char* what;
    TopoDS_Shape tool;  // cut away from the side; null: the side as it is
  } rows[] = {
      {"whole side", TopoDS_Shape()},
      {"drilled through", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-2, 0, 1), gp::DX()), 0.6, 4).Shape()},
      {"trimmed by a box", BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0.7), gp_Pnt(0.3, 2, 3)).Shape()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"p","value":{"type":"point","parameters":{
        "ratios":[{"input":"len"},{"input":"width"}],"support":{"input":"face"}}}}]})"),
              S_OK);
    TopoDS_Shape face = side;
    if (!row.tool.IsNull()) {
      BRepAlgoAPI_Cut cut(side, row.tool);
      ASSERT_TRUE(cut.IsDone());
      face = cut.Shape();
    }
    GProp_GProps area;
    BRepGProp::SurfaceProperties(face, area);
    Feature().bodies["face"] = QORMakeBody(Container().factory.get(), face);
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    builder->SerializeAll({"len", "width"}, parameters, outputs);
    ASSERT_EQ(outputs.size(), 1u);
    const ordered_json points =
        ordered_json::parse(outputs[0].Stringify().str()).at("support").at("meshPoints");
    // Enough of them to move on: the grid's share of the face's area at least.
    ASSERT_GE(static_cast<double>(points.size()), 200 * area.Mass() / (4 * M_PI)) << area.Mass();
    for (const ordered_json& point : points) {
      const gp_Pnt p(point["x"].get<double>(), point["y"].get<double>(), point["z"].get<double>());
      const BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(p).Vertex(), face);
      ASSERT_TRUE(distance.IsDone());
      ASSERT_LE(distance.Value(), 1e-7) << point.dump();
    }
  }
}

// Chains of derived kinds, each link a variable whose value is derived from
// the one before (semanticsdocs::Chained), at the lengths that overflowed
// the stack with one nested call per link (references 10,000, circles
// 30,000, lines and booleans 50,000, numbers 100,000, plain links and
// circles by turns 70,000): each builds, and gives the handle that the
// chain defines. The builds run inside an operator-run transaction of the
// test's, so that the builder's time limit, which a slow build under the
// sanitizers may reach, does not decide what they give.
class LumoECSGenUXSemanticsChainsTest : public LumoECSGenUXSemanticsBasedManipulatorsBuilderTest {
 protected:
  void SetUp() override {
    LumoECSGenUXSemanticsBasedManipulatorsBuilderTest::SetUp();
    QORGeoFactory_var factory = Container().factory;
    auto vertex = [&](double x, double y, double z) {
      return QORMakeBody(factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
    };
    Feature().bodies = {
        {"a", vertex(0, 0, 0)},
        {"b", vertex(5, 1, 0)},
        {"edge", QORMakeBody(factory.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(8, 0, 0)).Edge())},
        {"face", QORMakeBody(factory.get(),
                             BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, -2), gp::DZ()), -20, 20, -20, 20).Face())}};
    Feature().numbers = {{"u", 0.25}, {"R", 2}, {"L", 3}};
    Feature().booleans = {{"flag", true}};
    untimed_ = QORDvrOperatorRunTransaction::Create(factory.get());
    ASSERT_NE(untimed_, nullptr);
  }
  void TearDown() override {
    delete untimed_;
    LumoECSGenUXSemanticsBasedManipulatorsBuilderTest::TearDown();
  }

  // The handles that SerializeAll gives for the chain of count links.
  std::vector<ordered_json> Handles(semanticsdocs::Chain chain, int count) {
    if (Feature().root_) Feature().root_->Release();
    Feature().root_ = nullptr;
    EXPECT_EQ(Feature().Load(semanticsdocs::Chained(chain, count)), S_OK) << count;
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    if (builder) { EXPECT_EQ(builder->SerializeAll({"u"}, parameters, outputs), S_OK) << count; }
    std::vector<ordered_json> handles;
    for (const JSON::JOStream& output : outputs) handles.push_back(ordered_json::parse(output.Stringify().str()));
    return handles;
  }

  // The one handle of the chain of count links.
  ordered_json HandleOf(semanticsdocs::Chain chain, int count) {
    const std::vector<ordered_json> handles = Handles(chain, count);
    EXPECT_EQ(handles.size(), 1u) << count;
    return handles.empty() ? ordered_json() : handles[0];
  }

  // The point slides, shown, on a circle of radius 2 centred at (x, 0, 0),
  // from (x + 2, 0, 0).
  static void ExpectOnCircle(const ordered_json& handle, double x) {
    EXPECT_EQ(handle.at("isHidden"), false) << handle.dump();
    const ordered_json& points = handle.at("support").at("meshPoints");
    ASSERT_GT(points.size(), 4u);
    EXPECT_NEAR(points[0].at("x").get<double>(), x + 2, 1e-6);
    for (const ordered_json& point : points)
      EXPECT_NEAR(std::hypot(point.at("x").get<double>() - x, point.at("y").get<double>()), 2, 1e-6);
  }

  QORDvrOperatorRunTransaction* untimed_ = nullptr;
};

using semanticsdocs::Chain;

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfReferencesBuilds) {
  // The point slides along the edge, however many references lead to it.
  const ordered_json handle = HandleOf(Chain::kReferences, 10000);
  EXPECT_EQ(handle.at("isHidden"), false) << handle.dump();
  EXPECT_EQ(handle.at("support").at("isAPlane"), false);
  ASSERT_FALSE(handle.at("support").at("meshPoints").empty());
  EXPECT_DOUBLE_EQ(handle.at("support").at("meshPoints").back().at("x").get<double>(), 8);
  EXPECT_EQ(handle, HandleOf(Chain::kReferences, 3));
}

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfCirclesBuilds) {
  // A circle's centre is its curve's first point, the one before's centre
  // plus the radius 2 along x.
  ExpectOnCircle(HandleOf(Chain::kCircles, 30000), 2 * 29999);
  ExpectOnCircle(HandleOf(Chain::kCircles, 4), 2 * 3);
}

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfLinesBuilds) {
  // A line is no point to start from: every line after the first fails, as
  // in a short chain, and the point on the last is hidden; on the first
  // alone it is not.
  const ordered_json handle = HandleOf(Chain::kLines, 50000);
  EXPECT_EQ(handle.at("isHidden"), true) << handle.dump();
  EXPECT_EQ(handle, HandleOf(Chain::kLines, 4));
  EXPECT_EQ(HandleOf(Chain::kLines, 1).at("isHidden"), false);
}

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfBooleansBuilds) {
  // "flag" flipped 49,999 times, then 49,998 times.
  const ordered_json handle = HandleOf(Chain::kBooleans, 50000);
  EXPECT_EQ(handle.at("isHidden"), false) << handle.dump();
  EXPECT_EQ(handle.at("support").at("orientation"), false);
  EXPECT_EQ(HandleOf(Chain::kBooleans, 49999).at("support").at("orientation"), true);
  EXPECT_EQ(handle, HandleOf(Chain::kBooleans, 4));
}

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfNumbersBuilds) {
  const ordered_json handle = HandleOf(Chain::kNumbers, 100000);
  EXPECT_EQ(handle.at("isHidden"), false) << handle.dump();
  EXPECT_EQ(handle.at("value"), ordered_json::array({0.25, 3.0}));
  EXPECT_EQ(handle, HandleOf(Chain::kNumbers, 3));
}

TEST_F(LumoECSGenUXSemanticsChainsTest, ChainOfPlainLinksAndCirclesBuilds) {
  // 34,999 circles after the first, each centred on the one before through
  // a plain variable.
  ExpectOnCircle(HandleOf(Chain::kPlainAndCircles, 70000), 2 * 34999);
  ExpectOnCircle(HandleOf(Chain::kPlainAndCircles, 4), 2);
}

// What recursion is left follows the nesting of one value's JSON, which
// the reader bounds (JSON::kMaxNestingDepth): values nested as deep as the
// reader takes, in each shape a value nests in, parse and build, under the
// sanitizers' larger frames too.
TEST_F(LumoECSGenUXSemanticsChainsTest, ValuesNestedToTheReadersLimitBuild) {
  auto nest = [](int levels, const std::string& open, const std::string& leaf, const std::string& close) {
    std::string text = leaf;
    for (int i = 0; i < levels; ++i) text = open + text + close;
    return text;
  };
  auto point = [](const std::string& parameters) {
    return R"({"outputs":[{"name":"o","value":{"type":"point","parameters":)" + parameters + "}}]}";
  };
  // Five levels of the document above the point's parameters.
  const int free = JSON::kMaxNestingDepth - 5;
  const struct {
    const char* what;
    std::string text;
    const char* key;  // of the handle, with its expected value
    ordered_json expected;
  } rows[] = {
      {"references", semanticsdocs::NestedSupport(free - 3, 1, true), "isHidden", false},
      {"typed references",
       point(R"({"ratio":{"input":"u"},"support":)" +
             nest((free - 1) / 2, R"({"type":"point","parameters":{"reference":)", R"({"input":"edge"})",
                  R"(,"orientation":true}})") +
             "}"),
       "isHidden", false},
      {"numbers",
       point(R"({"lengths":[{"input":"u"},)" + nest(free - 2, R"({"value":)", R"({"input":"L"})", R"(,"min":0})") +
             R"(],"support":{"input":"face"}})"),
       "value", ordered_json::array({0.25, 3.0})},
      {"booleans",
       point(R"({"ratio":{"input":"u"},"support":{"reference":{"input":"edge"},"orientation":)" +
             nest(free - 3, R"({"value":)", R"({"input":"flag"})", R"(,"flip":true})") + "}}"),
       "isHidden", false},
      // Each point translated from the one inside it: three levels each.
      {"translations",
       R"({"outputs":[{"name":"o","value":)" +
           nest((free + 1) / 3,
                R"({"type":"point","parameters":{"operation":"translation","parameters":{"geometry":)",
                R"({"input":"a"})", R"(,"direction":[1,0,0],"length":{"input":"L"}}}})") +
           "}]}",
       nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string& text = row.text;
    ASSERT_LE(JSON::NestingDepth(text), JSON::kMaxNestingDepth);
    if (Feature().root_) Feature().root_->Release();
    Feature().root_ = nullptr;
    ASSERT_EQ(Feature().Load(text), S_OK);
    const LumoICSGenUXManipulatorsBuilder_var builder = BuilderOf(feature_.get());
    ASSERT_TRUE(builder);
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    EXPECT_EQ(builder->SerializeAll({"u", "L"}, parameters, outputs), S_OK);
    ASSERT_FALSE(outputs.empty());
    if (row.key) {
      const ordered_json handle = ordered_json::parse(outputs[0].Stringify().str());
      EXPECT_EQ(handle.at(row.key), row.expected) << handle.dump();
    }
  }
}

}  // namespace
