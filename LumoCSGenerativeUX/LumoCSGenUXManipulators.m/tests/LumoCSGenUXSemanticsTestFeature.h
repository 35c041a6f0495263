// The feature the semantics tests compute against (see
// LumoCSGenUXSemanticsFeatureDouble.h) and a fixture around it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "OvnParameters.h"
#include "QORDvrTransaction.h"

namespace {

constexpr const char* kFramework = "LumoCSGenUXSemanticsTests";

// Enters the accessor and the geometric container extensions under the
// tests' framework.
inline void RegisterTestFeatureExtensions() { ASSERT_EQ(RegisterSemanticsFeatureExtensions(kFramework), S_OK); }

// A fixture with a fresh feature in a part container over its own geometric
// factory, the extensions entered once per suite.
class SemanticsFeatureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestFeatureExtensions(); }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    feature_.attach(new FakeFeature());
    auto* container = new FakeContainer();
    container->factory = factory_;
    Feature().container.attach(container);
  }
  FakeFeature& Feature() { return *static_cast<FakeFeature*>(feature_.get()); }

  QORGeoFactory_var factory_ = QORGeoFactory::Create();
  QORISpecObject_var feature_;
};

// The fixture with the handles that an output's subtree places.
class SemanticsHandlesTest : public SemanticsFeatureTest {
 protected:
  ~SemanticsHandlesTest() override {
    for (LumoCSGenUXBaseManipulator* m : built_) delete m;
  }
  // The handles the output's subtree places, as JSON, in build order.
  std::vector<lumotest::ordered_json> Handles(LumoCSGenUXSemanticsProcessorManager& manager,
                                              const char* output = "o") {
    std::vector<LumoCSGenUXBaseManipulator*> out;
    LumoCSGenUXComputableSemanticsObject* object = Feature().Output(output);
    EXPECT_NE(object, nullptr);
    if (object) object->BuildManipulators(manager, {}, out);
    std::vector<lumotest::ordered_json> handles;
    for (LumoCSGenUXBaseManipulator* m : out) {
      built_.push_back(m);
      if (m) handles.push_back(lumotest::SerializeJSON(*m));
    }
    return handles;
  }

  std::vector<LumoCSGenUXBaseManipulator*> built_;
};

// The feature's builder extension: the semantics-based builder itself.
class SemanticsTestFeatureBuilder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

// The fixture with the handles that the feature's builder sends, as the
// manipulator command asks for them.
class SemanticsBuilderTest : public SemanticsHandlesTest {
 protected:
  static void SetUpTestSuite() {
    SemanticsHandlesTest::SetUpTestSuite();
    ASSERT_EQ(QORRegisterExtension<SemanticsTestFeatureBuilder>("LumoSemanticsTestBuilder", QORExtensionKind::Data,
                                                                kFeatureType, IID_LumoICSGenUXManipulatorsBuilder,
                                                                kFramework),
              S_OK);
  }

  // What SerializeAll sends for names, each stream read back as JSON. The
  // build runs inside an operator-run transaction of the test's own, as a
  // caller's may: the builder's time limit does not decide what a slow
  // machine gets.
  std::vector<lumotest::ordered_json> Sent(const std::vector<QORUnicodeString>& names) {
    const std::unique_ptr<QORDvrOperatorRunTransaction> untimed(QORDvrOperatorRunTransaction::Create(factory_.get()));
    EXPECT_NE(untimed, nullptr);
    const LumoICSGenUXManipulatorsBuilder_var builder(feature_.get());
    EXPECT_TRUE(builder) << "the feature has no builder";
    std::vector<lumotest::ordered_json> sent;
    if (!builder) return sent;
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    EXPECT_EQ(builder->SerializeAll(names, parameters, outputs), S_OK);
    for (const JSON::JOStream& output : outputs)
      sent.push_back(lumotest::ordered_json::parse(output.Stringify().str()));
    return sent;
  }
};

}  // namespace
