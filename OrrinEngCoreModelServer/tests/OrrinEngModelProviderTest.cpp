// The session model provider through the session's scene commands, and the
// root-occurrence providers that the platform reads through its own helpers.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "OrrinEngTestSupport.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"
#include "PLMRootOccurrenceProviderHelper.h"
#include "QORDictionary.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStructureTestHooks.h"

namespace orrinengtest {
namespace {

class OrrinEngModelProvider : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
  }

  void TearDown() override {
    QORPLMStructureTestHooks::Reset();
    EngTest::TearDown();
  }

  // An instance of the frame assembly under the root, through the command.
  CommandRun AddFrameInstance() {
    Ovn::Parameters in;
    qortest::WriteSelection(in, "owner", {ExampleProductStore::kRootId});
    qortest::WriteSelection(in, "selection",
                            {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId});
    in.WriteString("options", "{}");
    const CommandRun run = Run(engineering_, "OrrinEngCreateEngInstance", in, 2);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run;
  }

  static constexpr const char* kLiveInstances =
      "SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0";

  CommandRun AddToScene() {
    const CommandRun run = RunSession("OrrinSessionAddModelToScene");
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run;
  }

  // The object ids of the root occurrences that the public provider gives
  // for a type name, through its list and its iterator forms (which must agree).
  static std::vector<std::string> ProvidedRootOccurrences(const char* typeName) {
    PLMIRootOccurrenceProvider_var provider;
    EXPECT_EQ(PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(*provider.put()), S_OK);
    std::vector<std::string> ids;
    if (!provider) return ids;
    QORListValQORBaseUnknown_var list;
    EXPECT_EQ(provider->GetRootOccurrences(list, typeName), S_OK);
    for (const QORBaseUnknown_var& occurrence : list) ids.push_back(ObjectId(occurrence.get()));
    PLMRootOccurrenceIterator iterator;
    EXPECT_EQ(provider->GetRootOccurrences(iterator, typeName), S_OK);
    std::vector<std::string> iterated;
    while (const QORBaseUnknown_var occurrence = iterator.Next())
      iterated.push_back(ObjectId(occurrence.get()));
    EXPECT_EQ(iterated, ids);
    return ids;
  }
};

TEST_F(OrrinEngModelProvider, AddToSceneGivesTheModelsRoot) {
  OpenExample();
  const CommandRun added = AddToScene();
  EXPECT_EQ(added.Result().dump(), R"({"status_createviewmodel":true})");
  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObject(added.output, "root", OvnSelectionObject::_Type, raw), S_OK);
  const std::unique_ptr<OvnSelectionObject> root(raw);
  ASSERT_EQ(root->GetIdPath().size(), 1u);
  EXPECT_EQ(root->GetIdPath()[0].str(), ExampleProductStore::kRootId);
  const auto calls = OvnTestHooks::GetSceneBuilderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].step, OvnTestHooks::SceneBuilderStep::Create);
  EXPECT_EQ(calls[0].result, S_OK);

  // Removing the scene first prepares the root's visualization.
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun removed = RunSession("OrrinSessionRemoveModelFromScene");
  EXPECT_EQ(removed.Result().dump(), R"({"status_deleteviewmodel":true})") << removed.output.ToJSON();
  const auto fathers = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::VisuFatherAdded);
  const auto updates = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::RepVisuUpdate);
  ASSERT_EQ(fathers.size(), 1u);
  EXPECT_EQ(fathers[0].objectId.str(), ExampleProductStore::kRootId);
  EXPECT_EQ(fathers[0].result, S_OK);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].objectId.str(), ExampleProductStore::kRootId);
  EXPECT_EQ(updates[0].result, S_OK);
  EXPECT_EQ(RunSession("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
}

TEST_F(OrrinEngModelProvider, RootOccurrenceIsMadeOnceAndGivenByTheSessionsProviders) {
  OpenExample();
  EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());  // no root occurrence made yet
  AddToScene();
  const std::vector<std::string> expected = {ExampleProductStore::kRootId};
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), expected);
  EXPECT_EQ(ProvidedRootOccurrences("SomeOtherType"), expected);  // the type is not consulted

  // A second scene while the first is shown finds the same root occurrence
  // instead of making another; once removed, the next scene makes it again.
  PLMIRootOccurrenceProvider_var provider;
  ASSERT_EQ(PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(*provider.put()), S_OK);
  {
    QORListValQORBaseUnknown_var before, after;
    ASSERT_EQ(provider->GetRootOccurrences(before, nullptr), S_OK);
    AddToScene();
    ASSERT_EQ(provider->GetRootOccurrences(after, nullptr), S_OK);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].get(), before[0].get());
  }
  RunSession("OrrinSessionRemoveModelFromScene");
  EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());
  AddToScene();
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), expected);
}

TEST_F(OrrinEngModelProvider, AnotherModelsRootOccurrenceReplacesTheRegisteredOne) {
  OpenExample();
  AddToScene();
  RunSession("OrrinSessionRemoveModelFromScene");
  ASSERT_EQ(RunSession("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
  // The frame assembly, opened as a model of its own.
  const CommandRun opened = Open(ExampleProductStore::kFrameId, true);
  ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
  const CommandRun added = AddToScene();
  EXPECT_EQ(added.Result().dump(), R"({"status_createviewmodel":true})");
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), std::vector<std::string>{ExampleProductStore::kFrameId});
}

// Closing without saving drops the model's edits: the session neither counts
// nor finds them, and the providers no longer give its root occurrence.
TEST_F(OrrinEngModelProvider, ClosingReleasesTheModelThatTheRegisteredRootOccurrenceHolds) {
  OpenExample();
  AddToScene();
  const std::vector<std::string> expected = {ExampleProductStore::kRootId};
  ASSERT_EQ(ProvidedRootOccurrences(nullptr), expected);
  RunSession("OrrinSessionRemoveModelFromScene");

  QORIPLMSpace_var space;
  ASSERT_EQ(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()), S_OK);
  QORPLMPhysicalId rootId;
  ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRootId, rootId), S_OK);
  QORIPLMComponent_var edited;
  ASSERT_EQ(space->GetLoadedComponent(rootId, IID_QORIPLMComponent, edited.put_void()), S_OK);
  ASSERT_EQ(edited->SetDisplayName(QORUnicodeString("Unsaved name")), S_OK);
  ASSERT_EQ(RunSession("OrrinSessionIsModified").Result()["status_isModified"], true);

  ASSERT_EQ(RunSession("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
  EXPECT_EQ(RunSession("OrrinSessionIsModified").Result()["status_isModified"], false);
  EXPECT_EQ(space->GetLoadedCount(), 0);
  QORIPLMComponent_var gone;
  EXPECT_EQ(space->GetLoadedComponent(rootId, IID_QORIPLMComponent, gone.put_void()), E_FAIL);

  // Opened again, the model is read afresh and gets a root occurrence of its own.
  const CommandRun opened = Open(ExampleProductStore::kRootId, true);
  ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
  QORIPLMComponent_var reopened;
  ASSERT_EQ(space->GetLoadedComponent(rootId, IID_QORIPLMComponent, reopened.put_void()), S_OK);
  EXPECT_NE(reopened.get(), edited.get());
  EXPECT_EQ(reopened->GetDisplayName().str(), "Bicycle");
  EXPECT_EQ(RunSession("OrrinSessionIsModified").Result()["status_isModified"], false);
  EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());
  AddToScene();
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), expected);
}

// The files of the process that lie in folder.
std::vector<std::string> OpenFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> open;
  std::error_code ec;
  const std::string prefix = std::filesystem::canonical(folder, ec).string() + "/";
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    const std::string target = std::filesystem::read_symlink(fd.path(), linkError).string();
    if (!linkError && target.rfind(prefix, 0) == 0) open.push_back(target);
  }
  return open;
}

// A model shown and then closed, or let go by a disconnection, gives back its
// occurrence tree, its objects and its store file: with room for one tree
// only, the host shows a model again, as often as it is closed.
TEST_F(OrrinEngModelProvider, ClosingOrDisconnectingGivesBackTheModelsOccurrencesAndStore) {
  const size_t before = QORPLMStructureTestHooks::LiveOccurrences();
  OpenExample();
  AddToScene();
  const size_t tree = QORPLMStructureTestHooks::LiveOccurrences() - before;
  ASSERT_GT(tree, 1u);
  QORPLMStructureTestHooks::SetMaxOccurrences(before + tree + tree / 2);
  for (const char* leave : {"OrrinSessionClose", "OrrinSessionDisconnect", "OrrinSessionClose"}) {
    SCOPED_TRACE(leave);
    ASSERT_EQ(RunSession("OrrinSessionRemoveModelFromScene").hr, S_OK);
    const CommandRun left = RunSession(leave);
    ASSERT_EQ(left.hr, S_OK) << left.output.ToJSON();
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), before);
    EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());
    const bool disconnected = std::string(leave) == "OrrinSessionDisconnect";
    if (disconnected) { EXPECT_EQ(OpenFilesIn(StorePath()), std::vector<std::string>()); }
    if (disconnected) Connect();
    const CommandRun opened = Open(ExampleProductStore::kRootId, true);
    ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
    const CommandRun added = AddToScene();
    EXPECT_EQ(added.Result().dump(), R"({"status_createviewmodel":true})") << added.output.ToJSON();
  }
}

// Removing a model from the scene gives back its occurrence tree while the
// model stays open: the occurrences no longer count against the limit, the
// model is still edited and saved out of the scene, and a new scene builds
// the tree again, with room for one tree only.
TEST_F(OrrinEngModelProvider, RemovingFromTheSceneGivesBackTheOccurrencesAndTheModelStaysOpen) {
  const size_t before = QORPLMStructureTestHooks::LiveOccurrences();
  OpenExample();
  const std::string stored = StoreReader(StorePath()).Column(kLiveInstances, {}).front();
  AddToScene();
  const size_t tree = QORPLMStructureTestHooks::LiveOccurrences() - before;
  ASSERT_GT(tree, 1u);
  QORPLMStructureTestHooks::SetMaxOccurrences(before + 2 * tree - 1);

  // Twice: the second removal finds no scene, and keeps no tree either.
  for (int removal = 0; removal < 2; ++removal) {
    SCOPED_TRACE(removal);
    const CommandRun removed = RunSession("OrrinSessionRemoveModelFromScene");
    EXPECT_EQ(removed.Result().dump(), R"({"status_deleteviewmodel":true})") << removed.output.ToJSON();
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), before);
    EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());
  }
  const CommandRun opened =
      RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
  EXPECT_EQ(opened.Result()["status_isopened"], true) << opened.output.ToJSON();

  // Edited out of the scene: the command's own root occurrence goes with it.
  const CommandRun outOfScene = AddFrameInstance();
  EXPECT_EQ(outOfScene.Result()["status_create_eng_instance"], true) << outOfScene.output.ToJSON();
  EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), before);

  // Shown again, with the new instance, then edited and saved in the scene.
  const CommandRun added = AddToScene();
  EXPECT_EQ(added.Result().dump(), R"({"status_createviewmodel":true})") << added.output.ToJSON();
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), std::vector<std::string>{ExampleProductStore::kRootId});
  EXPECT_GT(QORPLMStructureTestHooks::LiveOccurrences(), before + tree);
  const CommandRun inScene = AddFrameInstance();
  EXPECT_EQ(inScene.Result()["status_create_eng_instance"], true) << inScene.output.ToJSON();
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.Result()["status_save"], true) << saved.output.ToJSON();
  const StoreReader reader(StorePath());
  EXPECT_EQ(std::stoi(reader.Column(kLiveInstances, {}).front()), std::stoi(stored) + 2);
  EXPECT_EQ(reader.Column("SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0 AND owner = ?1 "
                          "AND target = ?2",
                          {ExampleProductStore::kRootId, ExampleProductStore::kFrameId}),
            std::vector<std::string>{"3"});

  ASSERT_EQ(RunSession("OrrinSessionRemoveModelFromScene").hr, S_OK);
  EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), before);
}

TEST_F(OrrinEngModelProvider, ProvidersNeedASession) {
  ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
  PLMIRootOccurrenceProvider* provider = nullptr;
  EXPECT_EQ(PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(provider), E_FAIL);
  EXPECT_EQ(provider, nullptr);
  PLMIRootOccurrencePrivateProvider* privateProvider = nullptr;
  EXPECT_EQ(PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(privateProvider),
            E_FAIL);
  EXPECT_EQ(privateProvider, nullptr);
}

// The session's singleton of root occurrences as the object modeler puts it in
// service: found in service, and moved through every state without a second
// instance being made (which would stop the process) or its lists being lost.
TEST_F(OrrinEngModelProvider, RootOccurrenceSingletonChangesStateWithoutASecondInstance) {
  OpenExample();
  AddToScene();  // registers the model's root occurrence in the session's singleton
  const std::vector<std::string> expected = {ExampleProductStore::kRootId};
  ASSERT_EQ(ProvidedRootOccurrences(nullptr), expected);

  IID iid{};
  ASSERT_EQ(QORDictionary::FindInterfaceByName("OrrinIRootOccurrenceProviderSession", iid), S_OK);
  QORSession* session = QORSession::GetPtrSession();
  ASSERT_NE(session, nullptr);
  QORBaseUnknown_var singleton;
  ASSERT_EQ(session->QueryInterface(iid, reinterpret_cast<void**>(singleton.put())), S_OK);
  ASSERT_TRUE(singleton);
  EXPECT_EQ(singleton->GetComponentState(), QORComponentStateInService);

  const int states[] = {QORComponentStateClosing, QORComponentStateCreated, QORComponentStateInService,
                        QORComponentStateBound, QORComponentStateInService};
  for (const int state : states) {
    SCOPED_TRACE(state);
    EXPECT_EQ(singleton->ChangeComponentState(state), S_OK);
    EXPECT_EQ(singleton->GetComponentState(), state);  // the base carried the change out
    QORBaseUnknown_var again;
    ASSERT_EQ(session->QueryInterface(iid, reinterpret_cast<void**>(again.put())), S_OK);
    EXPECT_EQ(again.get(), singleton.get());
    EXPECT_EQ(ProvidedRootOccurrences(nullptr), expected);
  }
  EXPECT_EQ(singleton->ChangeComponentState(7), E_INVALIDARG);
  EXPECT_EQ(singleton->GetComponentState(), QORComponentStateInService);
}

// Before anyone asks for it, the session has no singleton; the first request
// makes it and it is in service when handed out.
TEST_F(OrrinEngModelProvider, RootOccurrenceSingletonIsInServiceWhenFirstMade) {
  OpenExample();
  IID iid{};
  ASSERT_EQ(QORDictionary::FindInterfaceByName("OrrinIRootOccurrenceProviderSession", iid), S_OK);
  QORSession* session = QORSession::GetPtrSession();
  ASSERT_NE(session, nullptr);
  QORBaseUnknown_var singleton;
  ASSERT_EQ(session->QueryInterface(iid, reinterpret_cast<void**>(singleton.put())), S_OK);
  ASSERT_TRUE(singleton);
  EXPECT_EQ(singleton->GetComponentState(), QORComponentStateInService);
  // The providers find this instance: its lists, still empty, are theirs.
  EXPECT_TRUE(ProvidedRootOccurrences(nullptr).empty());
  AddToScene();
  EXPECT_EQ(ProvidedRootOccurrences(nullptr), std::vector<std::string>{ExampleProductStore::kRootId});
}

// Another object of the session's late type would get a second singleton of
// root occurrences: the invariant stops the process.
class FakeSession : public QORBaseUnknown {
 public:
  FakeSession() { SetLateType("QORSession"); }
};

TEST_F(OrrinEngModelProvider, ASecondRootOccurrenceSingletonIsFatal) {
  OpenExample();
  AddToScene();  // the session's singleton exists now
  IID iid{};
  ASSERT_EQ(QORDictionary::FindInterfaceByName("OrrinIRootOccurrenceProviderSession", iid), S_OK);
  EXPECT_DEATH(
      {
        auto* other = new FakeSession();
        void* singleton = nullptr;
        other->QueryInterface(iid, &singleton);
      },
      "AssertionFailed:NULL == OrrinERootOccurrenceProviderSession::_singleton");
}

}  // namespace
}  // namespace orrinengtest
