// The processor manager, the operation processor base and the value
// processors, computed against a feature whose accessor is a data extension
// of its late type, with bodies from the geometric modeler.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <map>
#include <string>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXLabeledSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORDictionary.h"
#include "QORGeoFactory.h"
#include "QORGeometryOCCT.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"

namespace {

// A value kind of the tests that places one handle over the given inputs.
class HandleSemanticsObject : public LumoCSGenUXStructureSemanticsObject {
 public:
  // The log is taken by reference and shared by the objects of a test, so it must outlive each
  // build that writes to it.
  HandleSemanticsObject(std::vector<QORUnicodeString> inputs, std::vector<std::string>& log, std::string tag)
      : LumoCSGenUXStructureSemanticsObject("handle", 0),
        inputs_(std::move(inputs)),
        log_(log),
        tag_(std::move(tag)) {}

 protected:
  // Ignores the desired names it is given. It places its handle in any case, which leaves the
  // choice of what to keep to the root object under test.
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager&, const std::vector<QORUnicodeString>&,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override {
    // Logged when the build reaches the object, so the log keeps the full order even when the
    // handle is deleted afterwards.
    log_.push_back(tag_);
    auto* manipulator = new LumoCSGenUXBaseManipulator(QORUnicodeString(tag_));
    manipulator->SetManipulatedInputNames(inputs_);
    // Ownership goes out with the raw pointer: whoever receives the list deletes the handle.
    out.push_back(manipulator);
    return S_OK;
  }

 private:
  std::vector<QORUnicodeString> inputs_;
  std::vector<std::string>& log_;
  std::string tag_;
};

// An operation kind of the tests: its body is a line made in a factory.
class LineOperationProcessor : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  explicit LineOperationProcessor(QORGeoFactory_var factory) : factory_(std::move(factory)) {}
  // Called by GetBody of the base class when it has no body cached, so the counter tells
  // computations apart from cached answers.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager&) override {
    ++computations;
    // The count rises before this exit, so a failed attempt counts too.
    if (failFirst && computations == 1) return E_FAIL;
    body = factory_->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(0, 2, 0));
    return body ? S_OK : E_FAIL;
  }
  // Public for the test to read; failFirst makes only the first computation fail, so that the
  // second shows whether the failure was cached.
  int computations = 0;
  bool failFirst = false;

 private:
  QORGeoFactory_var factory_;
};

// An operation kind of the tests, "testTurn": its direction is its
// "geometry" vector turned a quarter about z.
class TestTurnSemanticsObject : public LumoCSGenUXOperationSemanticsObject {
 public:
  TestTurnSemanticsObject() : LumoCSGenUXOperationSemanticsObject("testTurn", 0) {}
  // The mode is set only after the vector was read, so an object whose "geometry" is missing or
  // malformed never gets mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override {
    if (FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.GEOMETRY, *this))) return E_FAIL;
    return SetMode(1);
  }
};

// Computes the direction from the operation's "geometry" vector by way of that vector's own
// processor. A quarter turn about z takes (x, y, z) to (-y, x, z), so (1, 0, 0) becomes (0, 1, 0).
class TestTurnSemanticsProcessor : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override {
    LumoCSGenUXBaseSemanticsObject* geometry = nullptr;
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    // The two steps depend on each other: the attribute gives the child object, and the manager
    // gives the processor of that child. If the cast yields null, GetProcessor answers E_FAIL, so
    // no separate check is needed.
    if (FAILED(static_cast<TestTurnSemanticsObject*>(Object())->GetGeometryAttribute(geometry)) ||
        FAILED(
            manager.GetProcessor(dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(geometry), processor)))
      return E_FAIL;
    std::vector<double> v;
    // The static cast holds because Parse reads "geometry" with the vector reader only, so the
    // child's processor is a vector processor.
    if (FAILED(static_cast<LumoCSGenUXVectorSemanticsProcessor*>(processor)->GetVector(v, manager)))
      return E_FAIL;
    // Indexing up to 2 is fine here: a vector of fewer than three numbers makes GetVector fail,
    // and a longer one is cut to three.
    direction = QORMathDirection(-v[1], v[0], v[2]);
    return S_OK;
  }
};

// Factory functions for QORRegisterClass; each call gives a new object, whose reference belongs to
// the caller.
QORBaseUnknown* CreateTestTurnObject() { return new TestTurnSemanticsObject(); }
QORBaseUnknown* CreateTestTurnProcessor() { return new TestTurnSemanticsProcessor(); }

// A vector that also accepts the tests' operation.
class TurnableVector : public LumoCSGenUXVectorSemanticsObject {
 public:
  // The kind's own operations stay in the list and "testTurn" is added to them. Without the
  // addition the parse would refuse the operation, as it does "rotation", although its class is
  // registered.
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override {
    LumoCSGenUXVectorSemanticsObject::GetOperationTypes(types);
    types.push_back("testTurn");
    return S_OK;
  }
};

// Release returns the count that remains, so the pair reads the current number of references and
// leaves it unchanged. The caller's own reference is included.
ULONG RefCount(QORBaseUnknown* object) {
  object->AddRef();
  return object->Release();
}

class LumoCSGenUXSemanticsProcessors : public ::testing::Test {
 protected:
  // Runs once for the suite, before its first test. The test operation needs both classes
  // registered: the object for parsing and the processor for computing.
  static void SetUpTestSuite() {
    RegisterTestFeatureExtensions();
    ASSERT_EQ(QORRegisterClass("LumoCSGenUXTestTurnSemanticsObject", kFramework, &CreateTestTurnObject),
              S_OK);
    ASSERT_EQ(QORRegisterClass("LumoCSGenUXTestTurnSemanticsProcessor", kFramework, &CreateTestTurnProcessor),
              S_OK);
  }
  // Takes the registered test classes out again, so that later suites in the same program do not
  // find them.
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  // Each test gets a new feature, so inputs, bodies and read counters do not carry over. attach
  // takes over the reference that new gives.
  void SetUp() override { feature_.attach(new FakeFeature()); }
  // Valid as long as SetUp is the only place that fills feature_.
  FakeFeature& Feature() { return *static_cast<FakeFeature*>(feature_.get()); }

  // The processor of output name, of class T.
  template <class T>
  T* ProcessorOf(LumoCSGenUXSemanticsProcessorManager& manager, const char* name) {
    // The pointer is borrowed from the manager: tests never release it and use it only while the
    // manager lives. The dynamic_cast gives null when the processor is of another class than the
    // test expects.
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    EXPECT_EQ(manager.GetProcessor(Feature().Output(name), processor), S_OK) << name;
    return dynamic_cast<T*>(processor);
  }

  QORISpecObject_var feature_;
};

// "a" and "b" have the same text for their values but are two objects, and so get two processors.
// The manager goes by the object and not by its content.
TEST_F(LumoCSGenUXSemanticsProcessors, ManagerMakesOneProcessorPerObject) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"a","value":{"type":"number","parameters":{"input":"len"}}},
                                          {"name":"b","value":{"type":"number","parameters":{"input":"len"}}},
                                          {"name":"s","value":{"input":"len"}}]})"),
            S_OK);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  LumoCSGenUXComputableSemanticsProcessor* first = nullptr;
  LumoCSGenUXComputableSemanticsProcessor* again = nullptr;
  LumoCSGenUXComputableSemanticsProcessor* other = nullptr;
  ASSERT_EQ(manager.GetProcessor(Feature().Output("a"), first), S_OK);
  ASSERT_EQ(manager.GetProcessor(Feature().Output("a"), again), S_OK);
  ASSERT_EQ(manager.GetProcessor(Feature().Output("b"), other), S_OK);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(dynamic_cast<LumoCSGenUXNumberSemanticsProcessor*>(first), nullptr);

  LumoCSGenUXComputableSemanticsProcessor* none = nullptr;
  EXPECT_EQ(manager.GetProcessor(Feature().Output("s"), none), E_FAIL);  // a plain structure
  // Null is an ordinary failure, which lets callers pass the result of a dynamic_cast unchecked.
  EXPECT_EQ(manager.GetProcessor(nullptr, none), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

// Covers the ways a value is found: directly in an input, through a variable that names the input,
// in the object's own parameters, or in place. For "fromVariable" the path is v, then len, then
// 25.
TEST_F(LumoCSGenUXSemanticsProcessors, ValuesComeFromInputsVariablesAndOwnParameters) {
  ASSERT_EQ(
      Feature().Load(R"({"variables":[{"name":"v","value":{"type":"number","parameters":{"input":"len"}}}],
      "outputs":[
        {"name":"fromInput","value":{"type":"number","parameters":{"input":"len"}}},
        {"name":"fromVariable","value":{"type":"number","parameters":{"variable":"v"}}},
        {"name":"own","value":{"type":"number","parameters":{"value":{"input":"len"},"min":0}}},
        {"name":"inPlace","value":{"type":"number","parameters":{"value":10,"flip":true}}},
        {"name":"missing","value":{"type":"number","parameters":{"input":"nothing"}}},
        {"name":"flipped","value":{"type":"boolean","parameters":{"value":true,"flip":true}}},
        {"name":"sided","value":{"type":"boolean","parameters":{"value":{"input":"side"},"flip":{"input":"side"}}}},
        {"name":"unflipped","value":{"type":"boolean","parameters":{"value":true,"flip":{"input":"none"}}}}]})"),
      S_OK);
  // The inputs are filled after the document is loaded, since values are read from the feature
  // only when a processor is asked.
  Feature().numbers["len"] = 25.0;
  Feature().booleans["side"] = true;
  LumoCSGenUXSemanticsProcessorManager manager(feature_);

  struct NumberRow {
    const char* output;
    HRESULT result;
    double value;
  };
  // The -1 of "missing" is the start value below: a failed read leaves the caller's variable
  // untouched.
  for (const NumberRow& row :
       {NumberRow{"fromInput", S_OK, 25.0}, NumberRow{"fromVariable", S_OK, 25.0},
        NumberRow{"own", S_OK, 25.0}, NumberRow{"inPlace", S_OK, 10.0}, NumberRow{"missing", E_FAIL, -1.0}}) {
    SCOPED_TRACE(row.output);
    double value = -1.0;
    auto* processor = ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, row.output);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->GetNumber(value, manager), row.result);
    EXPECT_EQ(value, row.value);
  }
  bool flip = false;
  EXPECT_EQ(ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, "inPlace")->GetFlip(flip, manager),
            S_OK);
  EXPECT_TRUE(flip);

  struct BooleanRow {
    const char* output;
    HRESULT result;
    bool value;
  };
  // A true flip inverts the value. "sided" reads the same input for both, so true flipped by true
  // gives false. "unflipped" has a value of its own, but its flip names an input that does not
  // exist, and this fails the whole boolean instead of counting as no flip.
  for (const BooleanRow& row : {BooleanRow{"flipped", S_OK, false}, BooleanRow{"sided", S_OK, false},
                                BooleanRow{"unflipped", E_FAIL, false}}) {
    SCOPED_TRACE(row.output);
    bool value = false;
    auto* processor = ProcessorOf<LumoCSGenUXBooleanSemanticsProcessor>(manager, row.output);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->GetBoolean(value, manager), row.result);
    EXPECT_EQ(value, row.value);
  }
}

// The first read fails and must not be remembered, or the processor would go on failing once the
// input appears. The first success is remembered for the processor's life.
TEST_F(LumoCSGenUXSemanticsProcessors, ValuesAreCachedOnlyOnSuccess) {
  ASSERT_EQ(
      Feature().Load(R"({"outputs":[{"name":"n","value":{"type":"number","parameters":{"input":"len"}}}]})"),
      S_OK);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  auto* processor = ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, "n");
  ASSERT_NE(processor, nullptr);
  double value = 0;
  EXPECT_EQ(processor->GetNumber(value, manager), E_FAIL);
  Feature().numbers["len"] = 4.0;
  EXPECT_EQ(processor->GetNumber(value, manager), S_OK);
  // A changed input is not seen by a processor that already has its value; the 4 below is the
  // cached one.
  Feature().numbers["len"] = 8.0;
  EXPECT_EQ(processor->GetNumber(value, manager), S_OK);
  EXPECT_EQ(value, 4.0);
  // Three calls make two reads: the failed one and the first successful one.
  EXPECT_EQ(Feature().numberReads, 2);
}

// The document loads and the processor exists, so the error comes out only when the number is
// asked for. The point is that the call returns E_FAIL and does not follow "v" to itself without
// end.
TEST_F(LumoCSGenUXSemanticsProcessors, VariableDefinedThroughItselfFails) {
  ASSERT_EQ(
      Feature().Load(R"({"variables":[{"name":"v","value":{"type":"number","parameters":{"variable":"v"}}}],
      "outputs":[{"name":"n","value":{"type":"number","parameters":{"variable":"v"}}}]})"),
      S_OK);
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  double value = 0;
  EXPECT_EQ(ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, "n")->GetNumber(value, manager),
            E_FAIL);
}

TEST_F(LumoCSGenUXSemanticsProcessors, MatrixFallsBackToIdentityOnlyWhenAsked) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"byDefault","value":{"type":"matrix","parameters":{"value":{"input":"none"},"hasDefaultValue":true}}},
      {"name":"noDefault","value":{"type":"matrix","parameters":{"value":{"input":"none"},"hasDefaultValue":false}}},
      {"name":"silent","value":{"type":"matrix","parameters":{"value":{"input":"none"}}}},
      {"name":"given","value":{"type":"matrix","parameters":{"input":"m"}}}]})"),
            S_OK);
  Feature().matrices["m"] = {{2, 0}, {0, 2}};
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  struct Row {
    const char* output;
    HRESULT result;
    std::vector<std::vector<double>> rows;
  };
  // The fallback is a 4 by 4 identity, used only when "hasDefaultValue" is true; leaving the
  // member out is the same as false. A matrix that is found comes back in its own size, here 2 by
  // 2.
  const Row rows[] = {{"byDefault", S_OK, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
                      {"noDefault", E_FAIL, {}},
                      {"silent", E_FAIL, {}},
                      {"given", S_OK, {{2, 0}, {0, 2}}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.output);
    // New for each row, so a failing row must also leave it empty.
    std::vector<std::vector<double>> matrix;
    auto* processor = ProcessorOf<LumoCSGenUXMatrixSemanticsProcessor>(manager, row.output);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->GetMatrix(matrix, manager), row.result);
    EXPECT_EQ(matrix, row.rows);
  }
}

// Reads vectors from bodies, from number inputs, in place and from a default, and then checks that
// bodies read on the way are let go by the processor and taken out of their factory.
TEST_F(LumoCSGenUXSemanticsProcessors, VectorFromAnInputBodyTakesItsDirectionAndLetsTheBodyGo) {
  ASSERT_EQ(Feature().Load(R"({"outputs":[
      {"name":"edge","value":{"type":"vector","parameters":{"input":"edge"}}},
      {"name":"face","value":{"type":"vector","parameters":{"input":"face"}}},
      {"name":"given","value":{"type":"vector","parameters":{"input":"v"}}},
      {"name":"short","value":{"type":"vector","parameters":{"input":"s"}}},
      {"name":"inPlace","value":{"type":"vector","parameters":{"value":[0,0,1],"flip":false}}},
      {"name":"fallback","value":{"type":"vector","parameters":{"value":{"input":"none"},"defaultValue":[1,0,0]}}}]})"),
            S_OK);
  const QORGeoFactory_var factory = QORGeoFactory::Create();
  ASSERT_TRUE(factory);
  // The line runs from (1, 1, 1) to (1, 1, 4), so its direction is (0, 0, 3) brought to length
  // one, (0, 0, 1).
  QORBody_var edge = factory->CreateLine(QORMathPoint(1, 1, 1), QORMathPoint(1, 1, 4));
  ASSERT_TRUE(edge);
  // The input's vector is empty, so the direction expected for "edge" can only come from the body.
  Feature().vectors["edge"] = {};
  Feature().bodies["edge"] = edge;
  // A square in the plane x = 2, normal along x.
  QORBody_var face = QORMakeBody(
      factory.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(2, 0, 0), gp_Dir(1, 0, 0)), -1, 1, -1, 1).Face());
  ASSERT_TRUE(face);
  Feature().bodies["face"] = face;
  // Four numbers, of which the first three are the vector: the 9 is dropped. The two numbers of
  // "s" are too few and fail.
  Feature().vectors["v"] = {0, 1, 0, 9};
  Feature().vectors["s"] = {0, 1};
  // Counted before any processor exists, to compare with after the reads.
  const ULONG held = RefCount(edge.get());
  const ULONG faceHeld = RefCount(face.get());
  {
    // The manager lives in this inner block, so its processors are gone before the factory is
    // checked below.
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    struct Row {
      const char* output;
      HRESULT result;
      std::vector<double> value;
    };
    // "face" is left out on purpose: it is the body that nobody reads, against which the edge is
    // compared at the end.
    const Row rows[] = {{"edge", S_OK, {0, 0, 1}},
                        {"given", S_OK, {0, 1, 0}},
                        {"short", E_FAIL, {}},
                        {"inPlace", S_OK, {0, 0, 1}},
                        {"fallback", S_OK, {1, 0, 0}}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.output);
      std::vector<double> value;
      auto* processor = ProcessorOf<LumoCSGenUXVectorSemanticsProcessor>(manager, row.output);
      ASSERT_NE(processor, nullptr);
      EXPECT_EQ(processor->GetVector(value, manager), row.result);
      // An ASSERT, because the loop below indexes the expected values by the size of the actual
      // ones.
      ASSERT_EQ(value.size(), row.value.size());
      // Compared with a tolerance, since the direction of the edge is computed from geometry.
      for (size_t i = 0; i < value.size(); ++i) EXPECT_NEAR(value[i], row.value[i], 1e-9);
    }
    // The processor kept no hold on the body it read.
    EXPECT_EQ(RefCount(edge.get()), held);
    EXPECT_EQ(RefCount(face.get()), faceHeld);
  }
  // The body read for its direction left its factory; the face nobody read
  // stays.
  EXPECT_FALSE(factory->HoldsBody(edge.get()));
  // The test still holds a reference to both bodies, so what differs between them is only whether
  // the factory keeps them.
  EXPECT_TRUE(factory->HoldsBody(face.get()));
}

TEST_F(LumoCSGenUXSemanticsProcessors, OperationBaseComputesNothingAndCachesNothing) {
  const QORGeoFactory_var factory = QORGeoFactory::Create();
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  // Overrides nothing, so the calls below reach the base class's own computing methods.
  class Plain : public LumoCSGenUXOperationSemanticsProcessor {};
  QORVar<LumoCSGenUXOperationSemanticsProcessor, &IID_QORBaseUnknown> plain;
  plain.attach(new Plain());
  // A recognisable start value, to show that a failed GetDirection does not write to its argument.
  QORMathDirection direction(0, 0, 7);
  QORBody_var body;
  EXPECT_EQ(plain->GetDirection(direction, manager), E_FAIL);
  EXPECT_EQ(direction, QORMathDirection(0, 0, 7));
  EXPECT_EQ(plain->GetBody(body, manager), E_FAIL);
  EXPECT_FALSE(body);
}

// Follows one body through a failed computation, a successful one and a cached answer, and then
// through the end of its processor.
TEST_F(LumoCSGenUXSemanticsProcessors, OperationBodyLivesAsLongAsItsProcessor) {
  const QORGeoFactory_var factory = QORGeoFactory::Create();
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  // Held by a raw pointer because the test must choose the moment of the last Release.
  auto* processor = new LineOperationProcessor(factory);
  processor->failFirst = true;
  QORBody_var body;
  EXPECT_EQ(processor->GetBody(body, manager), E_FAIL);
  ASSERT_EQ(processor->GetBody(body, manager), S_OK);
  QORBody_var again;
  ASSERT_EQ(processor->GetBody(again, manager), S_OK);
  EXPECT_EQ(body.get(), again.get());
  // One failure and one success; the third call was answered from the cache.
  EXPECT_EQ(processor->computations, 2);
  // Drops the test's second reference, so that the count taken next changes only by what the
  // processor gives up.
  again = nullptr;
  const ULONG withProcessor = RefCount(body.get());
  EXPECT_TRUE(factory->HoldsBody(body.get()));
  processor->Release();
  // Exactly one reference goes with the processor. The body itself lives on through the test's own
  // variable.
  EXPECT_EQ(RefCount(body.get()), withProcessor - 1);
  // The processor took its body out of the factory.
  EXPECT_FALSE(factory->HoldsBody(body.get()));
}

TEST_F(LumoCSGenUXSemanticsProcessors, GeometricFactoryIsThePartContainers) {
  struct Processor : LumoCSGenUXNumberSemanticsProcessor {};
  QORVar<LumoCSGenUXComputableSemanticsProcessor, &IID_QORBaseUnknown> processor;
  processor.attach(new Processor());
  // The variable starts with a real factory, so the check after the first failure shows that
  // GetGeoFactory clears it.
  QORGeoFactory_var factory = QORGeoFactory::Create();
  EXPECT_EQ(processor->GetGeoFactory(factory), E_FAIL);  // no feature
  EXPECT_FALSE(factory);
  // The links from feature to container to factory are added one at a time, and the call must fail
  // until the last one is there.
  processor->SetFeature(feature_);
  EXPECT_EQ(processor->GetGeoFactory(factory), E_FAIL);  // no container

  // The raw pointer is kept so that the factory can be set later; the reference itself belongs to
  // the feature.
  auto* container = new FakeContainer();
  Feature().container.attach(container);
  EXPECT_EQ(processor->GetGeoFactory(factory), E_FAIL);  // a container without factory
  container->factory = QORGeoFactory::Create();
  ASSERT_EQ(processor->GetGeoFactory(factory), S_OK);
  EXPECT_EQ(factory.get(), container->factory.get());
}

// The root builds the handles of the whole tree first and then deletes those with an input outside
// the desired list. A handle without inputs is kept.
TEST_F(LumoCSGenUXSemanticsProcessors, RootKeepsOnlyHandlesOfTheDesiredInputs) {
  ASSERT_EQ(Feature().Load(
                R"({"outputs":[{"name":"a","value":{"input":"x"}},{"name":"b","value":{"input":"y"}}]})"),
            S_OK);
  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
  ASSERT_EQ(Feature().root_->GetOutputs(outputs), S_OK);
  ASSERT_EQ(outputs.size(), 2u);
  std::vector<std::string> log;
  // Children are built by key, lists after single ones, each object after
  // its children.
  ASSERT_EQ(outputs[0]->AddSingleAttribute("z", new HandleSemanticsObject({"x"}, log, "ax")), S_OK);
  // Added after "z" but built before it, which shows that the order is that of the keys and not of
  // insertion.
  ASSERT_EQ(outputs[0]->AddSingleAttribute("m", new HandleSemanticsObject({"x", "y"}, log, "axy")), S_OK);
  // The null entry of the list is passed over in the build, and so is the null child "n" of the
  // other output.
  ASSERT_EQ(outputs[0]->AddListAttribute("l", {nullptr, new HandleSemanticsObject({}, log, "free")}), S_OK);
  ASSERT_EQ(outputs[1]->AddSingleAttribute("n", nullptr), S_OK);
  ASSERT_EQ(outputs[1]->AddSingleAttribute("h", new HandleSemanticsObject({"y"}, log, "by")), S_OK);

  struct Row {
    std::vector<QORUnicodeString> desired;
    std::vector<std::string> kept;  // "" for a deleted place
  };
  // With only "x" desired, "axy" goes because its second input "y" is not in the list: one wanted
  // input is not enough. In the second row "w" matches nothing and does no harm. With an empty
  // list only "free" remains.
  const Row rows[] = {{{"x"}, {"", "ax", "free", ""}},
                      {{"y", "x", "w"}, {"axy", "ax", "free", "by"}},
                      {{}, {"", "", "free", ""}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.desired.size());
    // The log spans one build, while the objects that write to it serve all three rows.
    log.clear();
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    std::vector<LumoCSGenUXBaseManipulator*> out;
    // S_OK although output "b" built alone returns E_FAIL below: the root does not pass on a
    // failure from an output.
    EXPECT_EQ(Feature().root_->BuildManipulators(manager, row.desired, out), S_OK);
    // "m" before "z", then the list, then output b: the order of the handles too.
    EXPECT_EQ(log, (std::vector<std::string>{"axy", "ax", "free", "by"}));
    std::vector<std::string> kept;
    for (LumoCSGenUXBaseManipulator* manipulator : out) {
      kept.push_back(manipulator ? manipulator->GetName().str() : "");
      if (!manipulator) continue;
      QORUnicodeString operatorName;
      // The handles were created without an operator name; the one found here is the root's.
      manipulator->GetOperatorName(operatorName);
      EXPECT_EQ(operatorName, QORUnicodeString("Pad"));
      // The caller owns the handles that survive, while the root has already deleted the others.
      delete manipulator;
    }
    // Places of deleted handles stay, as null.
    EXPECT_EQ(kept, row.kept);
  }

  // A subtree whose value fails its own part still hands over its children's
  // handles, with E_FAIL.
  LumoCSGenUXSemanticsProcessorManager manager(feature_);
  std::vector<LumoCSGenUXBaseManipulator*> out;
  EXPECT_EQ(outputs[1]->BuildManipulators(manager, {"y"}, out), E_FAIL);
  ASSERT_EQ(out.size(), 1u);
  delete out[0];
}

TEST_F(LumoCSGenUXSemanticsProcessors, VectorFromAnOperationTakesItsDirection) {
  struct Row {
    const char* text;
    HRESULT parse;
    HRESULT compute;
    std::vector<double> value;
  };
  // The first row turns (1, 0, 0) into (0, 1, 0). The others fail at the parse for three reasons:
  // a vector of two numbers, an operation that the vector does not accept, and missing parameters.
  const Row rows[] = {
      {R"({"operation":"testTurn","parameters":{"geometry":[1,0,0]}})", S_OK, S_OK, {0, 1, 0}},
      {R"({"operation":"testTurn","parameters":{"geometry":[1,0]}})", E_FAIL, E_FAIL, {}},
      {R"({"operation":"rotation","parameters":{"geometry":[1,0,0]}})", E_FAIL, E_FAIL, {}},
      {R"({"operation":"testTurn"})", E_FAIL, E_FAIL, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    QORVar<LumoCSGenUXVectorSemanticsObject, &IID_QORBaseUnknown> vector;
    // Created by hand because the parser would make the ordinary vector, whose list of operations
    // lacks "testTurn".
    vector.attach(new TurnableVector());
    LumoCSGenUXSemanticsParser parser;
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(row.text)));
    EXPECT_EQ(vector->Parse(stream, parser), row.parse);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    // A processor is found even when the parse failed, since it depends on the kind of the object;
    // the failure then comes from GetVector.
    ASSERT_EQ(manager.GetProcessor(vector.get(), processor), S_OK);
    std::vector<double> value;
    EXPECT_EQ(static_cast<LumoCSGenUXVectorSemanticsProcessor*>(processor)->GetVector(value, manager),
              row.compute);
    EXPECT_EQ(value, row.value);
  }
}

TEST_F(LumoCSGenUXSemanticsProcessors, SpecificOperationChosenByKey) {
  LumoCSGenUXSemanticsParser parser;
  JSON::JIStream stream;
  ASSERT_TRUE(stream.Parse(R"({"testTurn":{"geometry":[0,0,1]}})"));
  LumoCSGenUXOperationSemanticsObject* operation = nullptr;
  // The key "testTurn" is present but not among the candidates, so nothing is chosen, which is
  // S_FALSE and not an error.
  EXPECT_EQ(parser.ParseSpecificOperation(stream, {"directionOf"}, operation), S_FALSE);
  // The object under the key holds the operation's parameters directly, here "geometry", without
  // the "operation" and "parameters" members of the long form.
  ASSERT_EQ(parser.ParseSpecificOperation(stream, {"directionOf", "testTurn"}, operation), S_OK);
  ASSERT_NE(operation, nullptr);
  LumoCSGenUXBaseSemanticsObject* geometry = nullptr;
  EXPECT_EQ(operation->GetGeometryAttribute(geometry), S_OK);
  EXPECT_NE(geometry, nullptr);
  // The caller owns the operation; the geometry taken from it is only borrowed and is not
  // released.
  operation->Release();
}

}  // namespace
