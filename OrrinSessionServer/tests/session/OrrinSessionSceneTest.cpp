// Scene commands: the client's scene and view model of the opened model, the
// root's selection object, and what they forbid while they exist.
#include "OrrinSessionTestSupport.h"
#include "OvnSelectionObject.h"
#include "OvnTestHooks.h"
#include "OvnViewModelSharableObject.h"

namespace orrinsessiontest {
namespace {

using Step = OvnTestHooks::SceneBuilderStep;

// Each test starts and ends with OvnTestHooks reset, so injected failures, the conversion count
// and recorded builder calls do not pass from one test to the next.
class OrrinSessionScene : public SessionCommandTest {
 protected:
  void SetUp() override {
    SessionCommandTest::SetUp();
    OvnTestHooks::Reset();
  }
  void TearDown() override {
    // The hooks are reset before the base teardown because that teardown itself runs the remove
    // and disconnect commands. A Delete failure left injected would keep the scene held, and a
    // held scene makes OrrinSessionDisconnect fail.
    OvnTestHooks::Reset();
    SessionCommandTest::TearDown();
  }

  // Connected, with the example root open and accepted.
  void OpenModel() {
    // A fatal assertion inside LoadExtension leaves only that helper; the wrapper makes OpenModel
    // return as well. The extension comes first because the root passes the open filter and gives
    // its model through it.
    ASSERT_NO_FATAL_FAILURE(LoadExtension());
    ConnectTst();
    OpenRoot();
  }

  // The default null sends no param_input at all, while ordered_json::object() sends the text
  // "{}". The tests use both forms.
  CommandRun AddToScene(const ordered_json& input = nullptr) {
    return Run("OrrinSessionAddModelToScene", 1, input);
  }
  CommandRun RemoveFromScene() { return Run("OrrinSessionRemoveModelFromScene"); }

  // The typed object "root" of an output: its id path and tree key.
  static std::pair<std::string, std::string> RootSelection(const CommandRun& run) {
    Ovn::Parameters nested;
    // A missing or unreadable "root" gives a pair of empty strings and no failure here, so the
    // caller's comparison has to notice it.
    if (FAILED(run.output.ReadParameters("root", OvnSelectionObject::_Type, nested))) return {};
    QORUnicodeString idPath, treeKey;
    EXPECT_EQ(nested.ReadString("idPath", idPath), S_OK);
    EXPECT_EQ(nested.ReadString("treeKey", treeKey), S_OK);
    return {idPath.str(), treeKey.str()};
  }

  // Takes the getter as a member pointer so that scene and view model share one check. False
  // covers three cases: no session manager, a failed getter and a null object. The reference the
  // getter hands out is released at once, so asking does not keep the object alive.
  static bool Holds(HRESULT (OrrinISessionServerManager::*get)(OvnViewModelSharableObject*&)) {
    OrrinISessionServerManager_var manager;
    if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) return false;
    OvnViewModelSharableObject* object = nullptr;
    if (FAILED((manager.get()->*get)(object)) || !object) return false;
    object->Release();
    return true;
  }
  static bool HoldsScene() { return Holds(&OrrinISessionServerManager::GetScene); }
  static bool HoldsViewModel() { return Holds(&OrrinISessionServerManager::GetViewModel); }

  // Reduces the recorded calls to step and result, in call order, so a whole sequence can be
  // compared in one expectation.
  static std::vector<std::pair<Step, HRESULT>> BuilderCalls() {
    std::vector<std::pair<Step, HRESULT>> calls;
    for (const OvnTestHooks::SceneBuilderCall& call : OvnTestHooks::GetSceneBuilderCalls())
      calls.emplace_back(call.step, call.result);
    return calls;
  }

  // Expects the failure that Open, Close and Disconnect share while a scene is held: E_FAIL, no
  // result, and a diagnostic that carries the exception.
  static void ExpectViewModelsMustBeDeletedFirst(const CommandRun& run) {
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
    const ordered_json diagnostic = run.Diagnostic();
    EXPECT_EQ(diagnostic["status_operation"], "failure");
    const std::string exception = diagnostic.value("exception", std::string());
    // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0 on a
    // match and npos otherwise. Text after the "Line: 480" line is left free.
    EXPECT_EQ(exception.rfind(
                  "Exception: ViewModelsMustBeDeletedFirst\nFile: OrrinEngOpenSaveServices\nLine: 480\n", 0),
              0u)
        << exception;
    EXPECT_TRUE(diagnostic.contains("stack_trace"));
  }
};

TEST_F(OrrinSessionScene, MainRoadShowsAndRemovesTheModel) {
  OpenModel();
  const CommandRun add = AddToScene({{"bSpecTree", true}});
  ASSERT_EQ(add.hr, S_OK) << add.output.ToJSON();
  // The dump is compared as text, and ordered_json keeps insertion order, so the order of the keys
  // is checked along with their values.
  EXPECT_EQ(add.Result().dump(), R"({"status_createviewmodel":true})");
  EXPECT_EQ(add.Diagnostic().dump(), R"({"status_operation":"success","bSkipVMUpdate":false})");
  const auto [idPath, treeKey] = RootSelection(add);
  EXPECT_EQ(idPath, ExampleProductStore::kRootId);
  EXPECT_FALSE(treeKey.empty());
  EXPECT_TRUE(HoldsScene());
  EXPECT_TRUE(HoldsViewModel());
  ASSERT_EQ(OvnTestHooks::GetSceneBuilderCalls().size(), 1u);
  EXPECT_TRUE(OvnTestHooks::GetSceneBuilderCalls()[0].withSpecTree);
  EXPECT_TRUE(OvnTestHooks::GetSceneBuilderCalls()[0].withRepresentations);

  const CommandRun remove = RemoveFromScene();
  EXPECT_EQ(remove.hr, S_OK);
  EXPECT_EQ(remove.Result().dump(), R"({"status_deleteviewmodel":true})");
  EXPECT_FALSE(HoldsScene());
  EXPECT_FALSE(HoldsViewModel());
  // The count is already 1 after opening alone, as RemoveWithoutASceneSucceeds shows, so neither
  // the add nor the removal prepares the root again.
  EXPECT_EQ(PrepareCount(), 1);

  // Close and Disconnect go through only because the scene was removed first; the contract failure
  // tests below show both refused while it is held.
  EXPECT_EQ(Run("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
  EXPECT_EQ(Run("OrrinSessionDisconnect").Result().dump(), R"({"status_disconnect":true})");
}

TEST_F(OrrinSessionScene, WithoutFeatureTreeOnlyTheSceneIsKept) {
  OpenModel();
  const CommandRun add = AddToScene({{"bSpecTree", false}});
  ASSERT_EQ(add.hr, S_OK) << add.output.ToJSON();
  EXPECT_TRUE(HoldsScene());
  EXPECT_FALSE(HoldsViewModel());
  ASSERT_EQ(OvnTestHooks::GetSceneBuilderCalls().size(), 1u);
  EXPECT_FALSE(OvnTestHooks::GetSceneBuilderCalls()[0].withSpecTree);
}

TEST_F(OrrinSessionScene, TheLastSelectionObjectStandsForTheRoot) {
  OpenModel();
  // The conversion is made to give three selection objects, and "root" must still carry the id of
  // the opened root.
  OvnTestHooks::SetViewModelConversionCount(3);
  const CommandRun add = AddToScene();
  ASSERT_EQ(add.hr, S_OK) << add.output.ToJSON();
  EXPECT_EQ(add.Result().dump(), R"({"status_createviewmodel":true})");
  EXPECT_EQ(RootSelection(add).first, ExampleProductStore::kRootId);
}

TEST_F(OrrinSessionScene, AFailedConversionIsReported) {
  OpenModel();
  OvnTestHooks::FailViewModelConversion(E_OUTOFMEMORY);
  const CommandRun add = AddToScene(ordered_json::object());
  // The injected code comes back unchanged as the command's own result; it is not turned into a
  // general E_FAIL.
  EXPECT_EQ(add.hr, E_OUTOFMEMORY);
  EXPECT_FALSE(add.HasResult());
  EXPECT_TRUE(HoldsScene());  // built before the conversion; removed as usual
  EXPECT_EQ(RemoveFromScene().hr, S_OK);
}

// Connects but opens nothing. The add still reports success, so a caller learns that nothing was
// shown only from the absent "root".
TEST_F(OrrinSessionScene, NothingIsBuiltWithoutASingleRoot) {
  ConnectTst();
  const CommandRun add = AddToScene(ordered_json::object());
  EXPECT_EQ(add.hr, S_OK);
  EXPECT_EQ(add.Result().dump(), R"({"status_createviewmodel":true})");
  EXPECT_FALSE(add.output.Exists("root"));
  EXPECT_TRUE(OvnTestHooks::GetSceneBuilderCalls().empty());
  // The occurrence run-time is told about broken occurrences all the same.
  void* runtime = dlopen("libPLMOccurrenceRT.so", RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD does not load anything: the handle is non-null only if the library is already in
  // the process. The flag read below therefore belongs to the copy in use.
  ASSERT_NE(runtime, nullptr) << dlerror();
  const auto disabled =
      reinterpret_cast<int (*)()>(dlsym(runtime, "PLMOccurrenceIsBrokenQueryInterfaceDisabled"));
  ASSERT_NE(disabled, nullptr);
  EXPECT_EQ(disabled(), 1);
  dlclose(runtime);
}

// ConnectTst is not called, and the base teardown deletes any session of an earlier test, so both
// commands run with no session.
TEST_F(OrrinSessionScene, BothCommandsFailWithoutASession) {
  for (const char* command : {"OrrinSessionAddModelToScene", "OrrinSessionRemoveModelFromScene"}) {
    SCOPED_TRACE(command);
    const CommandRun run = Run(command, 1, ordered_json::object());
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
  }
}

TEST_F(OrrinSessionScene, CloseWithTheSceneShownIsAContractFailure) {
  OpenModel();
  ASSERT_EQ(AddToScene(ordered_json::object()).hr, S_OK);
  ExpectViewModelsMustBeDeletedFirst(Run("OrrinSessionClose"));
  // The refused close must leave the model as it was: the root stays open, and the same command
  // succeeds once the scene is removed.
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));

  ASSERT_EQ(RemoveFromScene().Result().dump(), R"({"status_deleteviewmodel":true})");
  const CommandRun close = Run("OrrinSessionClose");
  EXPECT_EQ(close.hr, S_OK);
  EXPECT_EQ(close.Result().dump(), R"({"status_close":true})");
  EXPECT_EQ(RootCount(), 0);
}

TEST_F(OrrinSessionScene, OpenAndDisconnectWithTheSceneShownAreContractFailures) {
  OpenModel();
  ASSERT_EQ(AddToScene(ordered_json::object()).hr, S_OK);
  ExpectViewModelsMustBeDeletedFirst(Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kFrameId)));
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));

  // Asking for the root that is already open is no contract failure, even with the scene shown:
  // the command succeeds, reports that it opened nothing and says that a scene exists. Only the
  // request for another model, kFrameId above, is refused.
  const CommandRun again = Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kRootId));
  EXPECT_EQ(again.hr, S_OK);
  EXPECT_EQ(again.Result().dump(),
            R"({"status_open":false,"status_isOpened":true,"status_bSceneCreated":true})");

  ExpectViewModelsMustBeDeletedFirst(Run("OrrinSessionDisconnect"));
  EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":true})");
}

TEST_F(OrrinSessionScene, ASecondAddKeepsTheFirstSceneAndDeletesItsOwnBuild) {
  OpenModel();
  const CommandRun first = AddToScene(ordered_json::object());
  ASSERT_EQ(first.hr, S_OK);
  const CommandRun second = AddToScene(ordered_json::object());
  ASSERT_EQ(second.hr, S_OK) << second.output.ToJSON();
  EXPECT_EQ(second.Result().dump(), R"({"status_createviewmodel":true})");
  // The root is shown in the first scene still.
  EXPECT_EQ(RootSelection(second), RootSelection(first));
  // The second add builds a scene of its own before it gives way to the first, hence Create,
  // Create, Delete. The one Delete belongs to the surplus build.
  EXPECT_EQ(BuilderCalls(), (std::vector<std::pair<Step, HRESULT>>{
                                {Step::Create, S_OK}, {Step::Create, S_OK}, {Step::Delete, S_OK}}));

  // The removal deletes the scene shown, not a leftover build.
  ASSERT_EQ(RemoveFromScene().Result().dump(), R"({"status_deleteviewmodel":true})");
  EXPECT_EQ(BuilderCalls().back(), std::make_pair(Step::Delete, S_OK));
  EXPECT_FALSE(HoldsScene());
  EXPECT_EQ(Run("OrrinSessionClose").hr, S_OK);
  // Removal can be repeated, even after the close. The total stays at 4, two Create and two Delete
  // calls, because this last removal finds no scene.
  EXPECT_EQ(RemoveFromScene().Result().dump(), R"({"status_deleteviewmodel":true})");
  EXPECT_EQ(BuilderCalls().size(), 4u);  // nothing left to delete: no builder call
}

TEST_F(OrrinSessionScene, AFailedRemovalIsNotReportedAsDone) {
  OpenModel();
  ASSERT_EQ(AddToScene(ordered_json::object()).hr, S_OK);
  // The injected failure stays in force until S_OK is set for the same step further down.
  OvnTestHooks::FailSceneBuilder(Step::Delete, E_FAIL);
  const CommandRun remove = RemoveFromScene();
  EXPECT_EQ(remove.hr, E_FAIL);
  EXPECT_FALSE(remove.HasResult());
  EXPECT_EQ(remove.Status(), "failure");
  EXPECT_TRUE(HoldsScene());
  // The view model is not held although the scene still is, so the refused close below shows that
  // a scene alone is enough to block it.
  EXPECT_FALSE(HoldsViewModel());
  ExpectViewModelsMustBeDeletedFirst(Run("OrrinSessionClose"));

  OvnTestHooks::FailSceneBuilder(Step::Delete, S_OK);
  // The failed removal left the scene held, so a plain second removal can finish the work and the
  // close is allowed again.
  EXPECT_EQ(RemoveFromScene().Result().dump(), R"({"status_deleteviewmodel":true})");
  EXPECT_FALSE(HoldsScene());
  EXPECT_EQ(Run("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
}

TEST_F(OrrinSessionScene, RemoveWithoutASceneSucceeds) {
  OpenModel();
  const CommandRun remove = RemoveFromScene();
  EXPECT_EQ(remove.hr, S_OK);
  EXPECT_EQ(remove.Result().dump(), R"({"status_deleteviewmodel":true})");
  EXPECT_TRUE(BuilderCalls().empty());
  // No add has run here, so this one preparation comes from opening the model.
  EXPECT_EQ(PrepareCount(), 1);
}

}  // namespace
}  // namespace orrinsessiontest
