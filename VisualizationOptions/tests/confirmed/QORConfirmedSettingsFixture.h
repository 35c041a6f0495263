// Shared set-up of the tests of confirmed settings: one settings folder for
// the whole process (the platform keeps each repository bound to the folder
// it was first read from), emptied in memory and on disk before each test;
// the library loaded by name; saved files read back with a JSON parser of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "QOREnvironment.h"
#include "QORError.h"
#include "QORLibrary.h"
#include "QORSettingRepository.h"
#include "QORTestSupport.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "VelmoVisualizationSettingAtt.h"

class ConfirmedSettingsTest : public ::testing::Test {
 protected:
  static constexpr const char* kRepositories[] = {"VisualizationRepository", "FrameGeneral", "LinetypeRepository",
                                                  "ThicknessRepository", "VisQualityRepository"};

  static const std::filesystem::path& Folder() {
    static const qortest::TempFolder folder("visconfirmed");
    return folder.path();
  }

  void SetUp() override {
    ASSERT_FALSE(Folder().empty());
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", Folder().c_str()), S_OK);
    void* handle = nullptr;
    ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle), S_OK);
    for (const char* name : kRepositories) {
      QORSettingRepository* r = QORSettingRepository::GetRepository(name, 0, 1, nullptr);
      ASSERT_NE(r, nullptr) << name;
      ASSERT_EQ(r->ResetToAdminValues(nullptr, 0), S_OK);
      ASSERT_EQ(r->Commit(0), S_OK);
      std::filesystem::remove(File(name));
    }
    QORError::CleanErrors();
  }
  void TearDown() override { QORError::CleanErrors(); }

  static std::filesystem::path File(const char* repository) {
    return Folder() / (std::string(repository) + ".QORSetting");
  }

  // The "values" object of a repository's file; null when there is none.
  static nlohmann::json SavedValues(const char* repository) {
    std::ifstream in(File(repository));
    if (!in) return nullptr;
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("values")) return nullptr;
    return doc["values"];
  }

  // A new visualization setting component answering the automation interface.
  static VelmoVisualizationSettingAtt_var NewSettings() {
    VelmoVisualizationSettingAtt_var settings;
    EXPECT_EQ(QORInstantiateComponent("QORVizVisualizationSettingCtrl", IID_VelmoVisualizationSettingAtt,
                                      settings.put_void()),
              S_OK);
    EXPECT_TRUE(settings);
    return settings;
  }
};
