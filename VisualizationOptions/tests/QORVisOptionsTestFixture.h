// Shared set-up of the QORVisOptions tests: a settings folder of the test's
// own, the library loaded by name, components created by name, and the saved
// repository files read back with a JSON parser of their own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "QOREnvironment.h"
#include "QORLibrary.h"
#include "QORSettingRepository.h"
#include "QORSettingsTestSupport.h"
#include "QORViewerCallLog.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "VelmoVisualizationSettingAtt.h"

class VisOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_));
    // The viewers' call log serves the whole process: off and empty until a
    // test turns it on.
    QORViewerCallLog::Enable(false);
    QORViewerCallLog::Clear();
    void* handle = nullptr;
    QORString error;
    ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle, &error), S_OK) << error.CastToCharPtr();
  }

  // A new visualization setting component answering the automation interface.
  VelmoVisualizationSettingAtt_var NewSettings() {
    VelmoVisualizationSettingAtt_var settings;
    EXPECT_EQ(QORInstantiateComponent("QORVizVisualizationSettingCtrl", IID_VelmoVisualizationSettingAtt,
                                      settings.put_void()),
              S_OK);
    EXPECT_TRUE(settings);
    return settings;
  }

  // The "values" object of a repository's file as stored on disk; null when
  // the file is missing or unreadable.
  nlohmann::json SavedValues(const char* repository) const {
    std::ifstream in(folder_.path() / (std::string(repository) + ".QORSetting"));
    if (!in) return nullptr;
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("values")) return nullptr;
    return doc["values"];
  }

  // Writes a repository file and reads it into the repository, as a new
  // session would find it.
  void WriteStored(const char* repository, const nlohmann::json& values,
                   const nlohmann::json& locks = nlohmann::json::object()) const {
    {
      std::ofstream out(folder_.path() / (std::string(repository) + ".QORSetting"));
      out << nlohmann::json{{"values", values}, {"locks", locks}}.dump();
    }
    ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
  }

  qortest::TempFolder folder_{"qorvisoptions"};
};
