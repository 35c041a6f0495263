// The visualization setting component gets its controller from the library:
// a process that has not loaded it yet cannot create one. Once loaded, the
// library stays for the process, so this runs in a program of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QORLibrary.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "VelmoVisualizationSettingAtt.h"

namespace {

TEST(VisOptionsRegistration, ComponentHasNoControllerUntilTheLibraryLoads) {
  if (void* loaded = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "the library is already loaded in this process (a repeated run)";
  }
  VelmoVisualizationSettingAtt_var settings;
  EXPECT_TRUE(FAILED(QORInstantiateComponent("QORVizVisualizationSettingCtrl",
                                             IID_VelmoVisualizationSettingAtt, settings.put_void())));
  EXPECT_FALSE(settings);

  void* handle = nullptr;
  QORString error;
  ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle, &error), S_OK) << error.CastToCharPtr();
  EXPECT_EQ(QORInstantiateComponent("QORVizVisualizationSettingCtrl", IID_VelmoVisualizationSettingAtt,
                                    settings.put_void()),
            S_OK);
  EXPECT_TRUE(settings);
}

}  // namespace
