// The dictionary entries of the interfaces come with the library and go
// with it: loaded by name, as a modeler's host loads it, then unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QORDictionary.h"

namespace {

const char* const kInterfaces[] = {"LumoICSGenUXBaseIntegration",     "LumoICSGenUXFeatureAccessor",
                                   "LumoICSGenUXManipulatorsBuilder", "LumoICSGenUXModelObjectFactory",
                                   "LumoICSGenUXModelObjectLoader",   "LumoICSGenUXModelerIntegration",
                                   "LumoICSGenUXSemanticsHandler"};

bool Known(const char* name) {
  IID iid{};
  return QORDictionary::FindInterfaceByName(name, iid) == S_OK;
}

TEST(LumoCSGenUXInterfacesLoad, LoadingRegistersTheInterfacesAndUnloadingTakesThemOut) {
  for (const char* name : kInterfaces) EXPECT_FALSE(Known(name)) << name;

  void* library = dlopen("libLumoCSGenerativeUXInterfaces.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : kInterfaces) {
    SCOPED_TRACE(name);
    IID iid{};
    ASSERT_EQ(QORDictionary::FindInterfaceByName(name, iid), S_OK);
    QORString found, framework;
    ASSERT_EQ(QORDictionary::FindInterface(iid, found, framework), S_OK);
    EXPECT_EQ(framework.str(), "LumoCSGenerativeUXInterfaces");
  }

  ASSERT_EQ(dlclose(library), 0);
  // Still mapped means the runtime kept it: nothing to check then.
  if (void* still = dlopen("libLumoCSGenerativeUXInterfaces.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);
    GTEST_SKIP() << "the runtime kept the library loaded";
  }
  for (const char* name : kInterfaces) EXPECT_FALSE(Known(name)) << name;
}

}  // namespace
