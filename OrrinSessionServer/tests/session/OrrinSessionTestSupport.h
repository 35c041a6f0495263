// Shared pieces of the session command tests: the session library loaded by
// name through the host's loader, commands run as the host runs them, a
// fresh example store in a temporary folder per test, the test extension
// loaded on demand, and an independent reader of the store file.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OrrinSessionTestExtension.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMStore.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMTestHooks.h"
#include "QORSession.h"
#include "QORTestSupport.h"

namespace orrinsessiontest {

using ordered_json = nlohmann::ordered_json;

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder : public qortest::TempFolder {
 public:
  TempFolder() : qortest::TempFolder("orrinsession") {}
};

using qortest::StoreReader;

using qortest::CommandRun;

// The variables the connect commands read, or publish for the providers;
// given back as they were when the test ends.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (const char* name : kNames)
      if (const char* value = getenv(name)) saved_.emplace_back(name, value);
  }
  ~SavedEnvironment() {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  static constexpr const char* kNames[] = {"NORB_VEXT_TSTPROVIDER", "NORB_VEXT_TSTProvider", "VEXTTarvikUser",
                                           "VEXTTarvikPasswd", QORPLMStoreLocation::kServerStoreRootVariable};
  std::vector<std::pair<std::string, std::string>> saved_;
};

class SessionCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = loader_.Load("OrrinSessionServer", error);
    ASSERT_NE(library_, nullptr) << error;
    ASSERT_FALSE(store_.path().empty());
    ASSERT_EQ(ExampleProductStore::Seed(store_.path(), error), S_OK) << error;
    QORPLMTestHooks::SetRecording(true);
  }

  // Ends the session as a client does (scene removed, model closed, each
  // provider disconnected), so the next test connects to a process that
  // holds no connection; then takes the test extension out again.
  void TearDown() override {
    QORPLMTestHooks::SetRecording(false);
    QORPLMTestHooks::ClearRecords();
    if (library_ && QORSession::GetPtrSession()) {
      Run("OrrinSessionRemoveModelFromScene");
      Run("OrrinSessionDisconnect");  // the server provider first, then the test provider
      Run("OrrinSessionDisconnect");
    }
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
    if (void* extension = dlopen("libOrrinSessionTestExtension.so", RTLD_NOW | RTLD_NOLOAD)) {
      if (auto unregister = reinterpret_cast<decltype(&OrrinSessionTestExtensionUnregister)>(
              dlsym(extension, "OrrinSessionTestExtensionUnregister")))
        unregister();
      dlclose(extension);  // the reference of the look-up only
    }
  }

  // Creates the command, runs it through OnCommand and deletes it. A JSON
  // value other than null becomes "param_input" (a string as it is).
  CommandRun Run(const char* command, int version = 1, const ordered_json& paramInput = nullptr) {
    Ovn::Parameters in;
    if (paramInput.is_string())
      in.WriteString("param_input", paramInput.get<std::string>());
    else if (!paramInput.is_null())
      in.WriteString("param_input", paramInput.dump());
    CommandRun run;
    BrelCommand op = library_ ? library_->CreateCommand(node_, command, version) : BrelCommand();
    if (!op) {
      ADD_FAILURE() << "no command " << command;
      return run;
    }
    BrelResult result = op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    return run;
  }

  // Connects the test provider to the example store.
  void ConnectTst() {
    const CommandRun run = Run("OrrinSessionConnect", 1, TstInput(store_.str()));
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    ASSERT_EQ(run.Result(), ordered_json::parse(R"({"status_connect":true})"));
  }

  static ordered_json TstInput(const std::string& folder,
                               const std::string& credentials = std::string(ExampleProductStore::kUser) +
                                                                "|" + ExampleProductStore::kPassword,
                               const char* tenant = "TST") {
    return {{"_urlVaultra", folder}, {"_loginTicket", credentials}, {"_tenant", tenant}};
  }

  static ordered_json OpenInput(const char* physicalId, const ordered_json& openOptions = nullptr) {
    ordered_json input = {{"_physicalId", physicalId}};
    if (!openOptions.is_null()) input["_openOptions"] = openOptions;
    return input;
  }

  // Opens the example root (version 2) and expects it opened.
  void OpenRoot(bool editMode = true) {
    const CommandRun run =
        Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kRootId, {{"bEditMode", editMode}}));
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    ASSERT_EQ(run.Result()["status_open"], true) << run.output.ToJSON();
  }

  bool IsOpened(const char* physicalId) {
    const CommandRun run = Run("OrrinSessionIsOpened", 1, {{"_physicalId", physicalId}});
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run.HasResult() && run.Result()["status_isopened"] == true;
  }

  // The roots of the session's main bag; -1 without a session.
  static int RootCount() {
    OrrinISessionServerManager_var manager;
    if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) return -1;
    return manager->GetRootsBag()->Size();
  }

  // Loads the test extension (its roots then pass the open filter and give
  // their model) and finds its hooks.
  void LoadExtension() {
    extension_ = dlopen("libOrrinSessionTestExtension.so", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(extension_, nullptr) << dlerror();
    setFilter_ =
        reinterpret_cast<decltype(setFilter_)>(dlsym(extension_, "OrrinSessionTestExtensionSetFilter"));
    lastEditMode_ = reinterpret_cast<decltype(lastEditMode_)>(
        dlsym(extension_, "OrrinSessionTestExtensionLastFilterEditMode"));
    prepareCount_ =
        reinterpret_cast<decltype(prepareCount_)>(dlsym(extension_, "OrrinSessionTestExtensionPrepareCount"));
    ASSERT_TRUE(setFilter_ && lastEditMode_ && prepareCount_);
    const auto registerExtension = reinterpret_cast<decltype(&OrrinSessionTestExtensionRegister)>(
        dlsym(extension_, "OrrinSessionTestExtensionRegister"));
    ASSERT_NE(registerExtension, nullptr);
    registerExtension();
  }

  // The extension's hooks; a failure, and nothing called, when it did not load.
  void SetFilter(int32_t code, bool accepted, bool recordRefusal) {
    if (!setFilter_) {
      ADD_FAILURE() << "the test extension is not loaded";
      return;
    }
    setFilter_(code, accepted, recordRefusal);
  }
  int LastFilterEditMode() {
    if (!lastEditMode_) {
      ADD_FAILURE() << "the test extension is not loaded";
      return -2;
    }
    return lastEditMode_();
  }
  int PrepareCount() {
    if (!prepareCount_) {
      ADD_FAILURE() << "the test extension is not loaded";
      return -1;
    }
    return prepareCount_();
  }

  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  SavedEnvironment environment_;
  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
  TempFolder store_;
  // The extension stays loaded for the rest of the process, as the host keeps libraries.
  void* extension_ = nullptr;
  decltype(&OrrinSessionTestExtensionSetFilter) setFilter_ = nullptr;
  decltype(&OrrinSessionTestExtensionLastFilterEditMode) lastEditMode_ = nullptr;
  decltype(&OrrinSessionTestExtensionPrepareCount) prepareCount_ = nullptr;
};

}  // namespace orrinsessiontest
