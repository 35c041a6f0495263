// The feature the semantics tests compute against (see
// LumoCSGenUXSemanticsFeatureDouble.h) and a fixture around it.
#pragma once

#include <gtest/gtest.h>

#include "LumoCSGenUXSemanticsFeatureDouble.h"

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

}  // namespace
