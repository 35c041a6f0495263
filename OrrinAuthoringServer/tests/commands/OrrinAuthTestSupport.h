// Shared pieces of the authoring commands' tests: the example store seeded
// into a fresh folder per test, the command libraries loaded by name through
// the host's loader (the engineering library brings the open filter the
// session needs to keep the example model), commands run as the host runs
// them, the client's selections, and an independent reader of the store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OvnSelectionObject.h"
#include "QORCCPTestHooks.h"
#include "QORError.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMStore.h"
#include "QORSession.h"
#include "QORTestSupport.h"

namespace orrinauthtest {

using ordered_json = nlohmann::ordered_json;
using qortest::CommandRun;
// The ids of a selection's objects from the root: a reference's physical id,
// then the object ids of the occurrences below it.
using qortest::IdPath;
using qortest::SelectionSet;
using qortest::WriteSelection;
using qortest::WriteSelections;

class StoreReader : public qortest::StoreReader {
 public:
  using qortest::StoreReader::StoreReader;

  // The physical id of the one live component of that display name and kind
  // (0 reference, 1 instance, 2 representation reference, 3 representation
  // instance); empty when none or several.
  std::string IdOf(const std::string& displayName, int kind) const {
    const auto ids =
        Column("SELECT physical_id FROM component WHERE display_name = ?1 AND kind = ?2 AND deleted = 0",
               {displayName, std::to_string(kind)});
    EXPECT_EQ(ids.size(), 1u) << displayName;
    return ids.size() == 1 ? ids.front() : std::string();
  }

  // The targets of the live instances owned by owner, in their order.
  std::vector<std::string> TargetsUnder(const std::string& owner) const {
    return Column(
        "SELECT target FROM component WHERE owner = ?1 AND kind = 1 AND deleted = 0 ORDER BY sibling_order",
        {owner});
  }

  std::string Deleted(const std::string& physicalId) const {
    const auto values = Column("SELECT deleted FROM component WHERE physical_id = ?1", {physicalId});
    return values.empty() ? std::string() : values.front();
  }

  std::string Attribute(const std::string& physicalId, const std::string& name) const {
    const auto values =
        Column("SELECT value FROM attribute WHERE physical_id = ?1 AND name = ?2", {physicalId, name});
    return values.empty() ? std::string() : values.front();
  }
};

class AuthTest : public testing::Test {
 protected:
  void SetUp() override {
    QORPLMEngTestHooks::Reset();
    QORCCPTestHooks::Reset();
    QORError::CleanErrors();
    store_ = std::make_unique<qortest::TempFolder>("orrinauth");
    ASSERT_FALSE(store_->path().empty());
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(store_->path(), error), S_OK) << error;
    const StoreReader reader(StorePath());
    frontWheel_ = reader.IdOf("Front wheel", 1);
    rearWheel_ = reader.IdOf("Rear wheel", 1);
    topTube_ = reader.IdOf("Top tube", 1);
    downTube_ = reader.IdOf("Down tube", 1);
    rim_ = reader.IdOf("Rim.1", 1);
    LoadLibraries();
  }

  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    QORCCPTestHooks::Reset();
    QORError::CleanErrors();
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
  }

  const std::filesystem::path& StorePath() const { return store_->path(); }

  // Changes the seeded store through its own interface, before anything is opened.
  void ChangeStore(const std::function<void(QORPLMStore&)>& change) {
    std::unique_ptr<QORPLMStore> store;
    ASSERT_EQ(QORPLMStore::Open(StorePath(), store), S_OK);
    change(*store);
  }

  static void SetEditable(QORPLMStore& store, const std::string& physicalId, bool editable) {
    QORPLMPhysicalId id;
    ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK);
    ASSERT_EQ(store.SetEditability(id, editable, ""), S_OK);
  }

  void LoadLibraries() {
    std::string error;
    authoring_ = loader_.Load("OrrinAuthoringServer", error);
    ASSERT_NE(authoring_, nullptr) << error;
    session_ = loader_.Load("OrrinSessionServer", error);
    ASSERT_NE(session_, nullptr) << error;
    ASSERT_NE(loader_.Load("OrrinEngCoreModelServer", error), nullptr) << error;
  }

  CommandRun Run(const BrelLoadedLibrary* library, const char* command, const Ovn::Parameters& in,
                 int version = 1) {
    CommandRun run;
    BrelCommand op = library->CreateCommand(node_, command, version);
    if (!op) {
      ADD_FAILURE() << "no command " << command;
      return run;
    }
    BrelResult result = op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    return run;
  }

  CommandRun RunAuth(const char* command, const Ovn::Parameters& in, int version = 1) {
    return Run(authoring_, command, in, version);
  }

  CommandRun RunSession(const char* command, const ordered_json& paramInput = nullptr) {
    Ovn::Parameters in;
    if (!paramInput.is_null()) in.WriteString("param_input", paramInput.dump());
    return Run(session_, command, in, 2);
  }

  // Connects and opens the example model for editing.
  void OpenExample() {
    CommandRun run = RunSession(
        "OrrinSessionConnect",
        {{"_urlVaultra", store_->str()},
         {"_loginTicket", std::string(ExampleProductStore::kUser) + "|" + ExampleProductStore::kPassword},
         {"_tenant", "TST"}});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    run = RunSession("OrrinSessionOpen", {{"_physicalId", ExampleProductStore::kRootId},
                                          {"_openOptions", {{"bEditMode", true}}}});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  }

  void Save() {
    const CommandRun run = RunSession("OrrinSessionSave");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
  }

  // Selections as the client sends them.
  // The errors of a diagnostic as "catalog/id/severity".
  static std::vector<std::string> Errors(const CommandRun& run) {
    std::vector<std::string> errors;
    const ordered_json diagnostic = run.Diagnostic();
    if (!diagnostic.contains("errorList")) return errors;
    for (const ordered_json& e : diagnostic["errorList"])
      errors.push_back(e.value("msgCatalog", std::string()) + "/" + e.value("msgId", std::string()) + "/" +
                       std::to_string(e.value("severity", -1)));
    return errors;
  }

  static std::vector<std::string> Synchronizations() {
    std::vector<std::string> ids;
    for (const QORPLMEngCall& call :
         QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization))
      ids.push_back(call.objectId.str());
    return ids;
  }

  IdPath Root() const { return {ExampleProductStore::kRootId}; }
  IdPath Frame() const { return {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId}; }
  IdPath FrontWheel() const { return {ExampleProductStore::kRootId, frontWheel_}; }
  IdPath RearWheel() const { return {ExampleProductStore::kRootId, rearWheel_}; }
  IdPath TopTube() const {
    return {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_};
  }
  IdPath FrontRim() const { return {ExampleProductStore::kRootId, frontWheel_, rim_}; }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* authoring_ = nullptr;
  const BrelLoadedLibrary* session_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
  std::unique_ptr<qortest::TempFolder> store_;
  std::string frontWheel_, rearWheel_, topTube_, downTube_, rim_;
};

}  // namespace orrinauthtest
