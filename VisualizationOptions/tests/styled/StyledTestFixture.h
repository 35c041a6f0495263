// Shared set-up of the styled control and script module tests: settings and
// style sheets in folders of the test's own, the library loaded by name as
// the styled user interface loads it, and saved repositories read back from
// their files with a JSON parser of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "QOREnvironment.h"
#include "QORLibrary.h"
#include "QORSettingsTestSupport.h"
#include "QORVidCtl.h"

class StyledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(settings_));
    ASSERT_FALSE(styles_.str().empty());
    ASSERT_EQ(QORSetEnv("QOR_SYP_STYLE_PATH", styles_.str().c_str()), S_OK);
    void* handle = nullptr;
    QORString error;
    ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle, &error), S_OK) << error.CastToCharPtr();
    handle_ = handle;
  }

  // Writes a style sheet whose style "Std" makes the widgets given.
  void WriteSheet(const char* sheet, const nlohmann::json& widgets) const {
    std::ofstream out(styles_.path() / sheet);
    out << nlohmann::json{{"Std", widgets}}.dump();
  }

  // The "values" object of a repository's saved file; null when there is none.
  nlohmann::json SavedValues(const char* repository) const {
    std::ifstream in(settings_.path() / (std::string(repository) + ".QORSetting"));
    if (!in) return nullptr;
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("values")) return nullptr;
    return doc["values"];
  }

  // Writes a repository file and reads it into the repository, as a new
  // session would find it.
  void WriteStored(const char* repository, const nlohmann::json& values) const {
    {
      std::ofstream out(settings_.path() / (std::string(repository) + ".QORSetting"));
      out << nlohmann::json{{"values", values}, {"locks", nlohmann::json::object()}}.dump();
    }
    ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
  }

  qortest::TempFolder settings_{"qorstyled-settings"};
  qortest::TempFolder styles_{"qorstyled-sheets"};
  void* handle_ = nullptr;
};

// Owner of a control the test created: released at the end.
struct ControlRef {
  explicit ControlRef(QORVidCtl* c) : control(c) {}
  ~ControlRef() {
    if (control) control->Release();
  }
  ControlRef(const ControlRef&) = delete;
  ControlRef& operator=(const ControlRef&) = delete;
  QORVidCtl* operator->() const { return control; }
  QORVidCtl* get() const { return control; }
  QORVidCtl* control;
};
