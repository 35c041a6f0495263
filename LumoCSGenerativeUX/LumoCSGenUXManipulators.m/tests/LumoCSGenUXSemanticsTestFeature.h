// The feature the semantics tests compute against (see
// LumoCSGenUXSemanticsFeatureDouble.h) and a fixture around it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"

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

}  // namespace
