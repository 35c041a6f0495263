// The script module "QORVisOptions" as the script engine loads it: the
// library by name, its descriptor through QORVisOptions_get, then calls of
// its functions by name with the arguments a preference panel passes.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ESWorld.h"
#include "QORCommand.h"
#include "QORDialog.h"
#include "QORMsgCatalog.h"
#include "QORVisualizationRepositories.h"
#include "StyledTestFixture.h"

namespace {

using nlohmann::json;
using Manager = QORCBrelMePreferencesNotificationManager;

// Runs the module's functions inside a script world of the test's own. SetUp takes the settings
// folder and the library from StyledTest and then loads the module into world_. The tests drive it
// by name through Call, or through world_.Call where the raw result matters, and check the effect
// in the repositories or their saved files. Google Test builds a new fixture for each test, so no
// test sees another's world or settings folder.
class ScriptModuleTest : public StyledTest {
 protected:
  void SetUp() override {
    StyledTest::SetUp();
    // The base SetUp must come first: it points the settings at the temporary folder and loads the
    // library by name.
    ASSERT_EQ(world_.LoadNativeModule("QORVisOptions", "QORVisOptions"), S_OK);
  }
  // Commands are destroyed with a delay, so this deletes those a test left pending while world_
  // and the temporary folders still exist.
  void TearDown() override { QORCommand::ProcessDelayedDestructions(); }

  // Calls a function with the given arguments (none for nullopt); its text.
  std::string Call(const char* function, std::optional<std::string> argument = std::nullopt) {
    // With nullopt the array stays empty, which is not the same call as one that passes an empty
    // string.
    ES::Array* arguments = ES::Array::NewPtr(&world_);
    if (argument) arguments->Push(ES::String::NewPtr(&world_, argument->c_str()));
    ES::Handle result = world_.Call("QORVisOptions", function, *arguments);
    EXPECT_NE(result, nullptr) << function;
    // The check above does not stop the test, so a null result becomes a text that matches no
    // expected value instead of being dereferenced.
    return result ? result->ToText() : "<none>";
  }

  // Writes past the module, straight into the repository, so a test can set a state that no
  // handler would produce. A failing assertion here ends only this helper, not the calling test.
  static void StoreInt(const char* repository, const char* key, int32_t value) {
    QORSettingRepository* r = QORSettingRepository::GetRepository(repository, 0, 1, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->WriteSetting(key, &value, 1, 0), S_OK);
  }

  // As a member of the derived class it is destroyed before the folders that StyledTest owns.
  ES::World world_;
};

TEST_F(ScriptModuleTest, DescriptorNamesTheModuleAndItsInitialisation) {
  using Get = const ES::NativeModuleDescriptor* (*)();
  auto get = reinterpret_cast<Get>(QORLibrary::GetFunction(handle_, "QORVisOptions_get"));
  ASSERT_NE(get, nullptr);
  // This symbol is data, not a function: the descriptor object itself, so its address can be
  // compared with what the getter returns.
  const auto* exported = static_cast<const ES::NativeModuleDescriptor*>(
      QORLibrary::GetFunction(handle_, "QORVisOptions_module"));
  ASSERT_EQ(get(), exported);
  EXPECT_EQ(exported->version, 1u);
  EXPECT_NE(exported->init, nullptr);
  // 13 is the length of the name without its terminator, the same length that init receives below.
  EXPECT_EQ(std::memcmp(exported->name, "QORVisOptions", 13), 0);
  // Initialising without a world does nothing but succeed.
  EXPECT_TRUE(exported->init(nullptr, exported->name, 13, nullptr));
}

TEST_F(ScriptModuleTest, EngineFindsOnlyTheModuleTheLibraryDescribes) {
  ES::World other;
  // The library is there, but its descriptor has a different name from the one asked for, so the
  // load fails.
  EXPECT_EQ(other.LoadNativeModule("QORVisOptions", "QORVisOption"), E_FAIL);
  EXPECT_EQ(other.LoadNativeModule("QORNoSuchLibrary", "QORVisOptions"), E_FAIL);
  // A library name with a path in it is refused as a bad argument, a different result from the
  // E_FAIL of a library that cannot be found.
  EXPECT_EQ(other.LoadNativeModule("../QORVisOptions", "QORVisOptions"), E_INVALIDARG);
  ES::Array* arguments = ES::Array::NewPtr(&world_);
  EXPECT_EQ(world_.Call("QORVisOptions", "NoSuchFunction_CPP", *arguments), nullptr);
  // Both loads into this world failed, so the function is unknown here although world_ has it:
  // modules belong to one world.
  EXPECT_EQ(other.Call("QORVisOptions", "InitAccuracyFrame3D_CPP", *arguments), nullptr);
}

TEST_F(ScriptModuleTest, EachWorldGetsItsOwnResults) {
  // A second world loads the module, calls it, and ends; the first world's
  // calls, and their results, must not depend on it.
  auto second = std::make_unique<ES::World>();
  ASSERT_EQ(second->LoadNativeModule("QORVisOptions", "QORVisOptions"), S_OK);
  ES::Array* secondArguments = ES::Array::NewPtr(second.get());
  ES::Handle secondResult = second->Call("QORVisOptions", "GetSLIModeVisibility_CPP", *secondArguments);
  ASSERT_NE(secondResult, nullptr);
  EXPECT_EQ(secondResult->ToText(), "0");
  // Ends the second world before the first makes its calls, so anything the two wrongly shared
  // would be gone by then.
  second.reset();

  ES::Array* arguments = ES::Array::NewPtr(&world_);
  arguments->Push(ES::String::NewPtr(&world_, "2,3"));
  ES::Handle result = world_.Call("QORVisOptions", "OnChange3DAccuracyValue_CPP", *arguments);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ToText(), "3");
  EXPECT_EQ(Call("GetSLIModeVisibility_CPP"), "0");

  // And a world loaded later does not take the first one's results.
  ES::World third;
  ASSERT_EQ(third.LoadNativeModule("QORVisOptions", "QORVisOptions"), S_OK);
  // The 3 written through the first world is still read through it after another world has loaded
  // the module.
  EXPECT_EQ(Call("Get3DAccuracyValue_CPP"), "3");
}

TEST_F(ScriptModuleTest, RegistersTheTwentySevenFunctionsInOrder) {
  ES::Namespace* ns = world_.GetModuleObject("QORVisOptions", 13, nullptr)->GetNamespace();
  ASSERT_TRUE(ns->IsCommitted());
  // The vectors are compared element by element, so a renamed, added or moved function fails. The
  // spelling "Projectio" is part of the name that scripts call.
  const std::vector<std::string> expected = {"GetThicknessPanelSettingCPP",
                                             "UpdateThicknessPanelSettingCPP",
                                             "GetProjectioTypeFromRepo_CPP",
                                             "ProjTypeOnChange_CPP",
                                             "GetBoundingBoxModeSetting_CPP",
                                             "Get3DAccuracyValue_CPP",
                                             "OnChange3DAccuracyValue_CPP",
                                             "Get2DAccuracyValue_CPP",
                                             "OnChange2DAccuracyValue_CPP",
                                             "InitAccuracyFrame3D_CPP",
                                             "InitAccuracyFrame2D_CPP",
                                             "Init_MePrefSyncVisuRepoUpdate_CPP",
                                             "Init_MePrefSyncPerfoRepoUpdate_CPP",
                                             "Init_MePrefSyncNavigRepoUpdate_CPP",
                                             "Init_MePrefSyncSelectionRepoUpdate_CPP",
                                             "Init_MePrefSyncVindralRepoUpdate_CPP",
                                             "Init_MePrefSyncLineRepoUpdate_CPP",
                                             "Init_MePrefSyncThickRepoUpdate_CPP",
                                             "GetSLIModeVisibility_CPP",
                                             "GetSLIModeValue_CPP",
                                             "OnChangeSLIModeValue_CPP",
                                             "GetLightSceneGraphMode_CPP",
                                             "OnChangeLightSceneGraphMode_CPP",
                                             "GetUnloadMemoryFromGPU_CPP",
                                             "OnChangeUnloadMemoryFromGPU_CPP",
                                             "GetMeshCompressionNormalEnable_CPP",
                                             "OnChangeMeshCompressionNormalEnable_CPP"};
  EXPECT_EQ(ns->GetFunctionNames(), expected);
  // Only the two ThicknessPanel functions return a number. Init_MePrefSyncThickRepoUpdate_CPP does
  // not contain that text, so it is expected to return a string like the rest.
  for (const std::string& name : expected)
    EXPECT_EQ(ns->GetResultType(name.c_str()),
              name.find("ThicknessPanel") != std::string::npos ? "int" : "ES::String*")
        << name;
}

// Each Boolean change handler with the getter of the same setting, and
// where the setting is stored.
struct BooleanHandler {
  const char* handler;
  const char* getter;
  const char* repository;
  const char* key;
};

TEST_F(ScriptModuleTest, BooleanHandlersSwitchOnExactlyForZeroToOne) {
  const BooleanHandler handlers[] = {
      {"OnChangeUnloadMemoryFromGPU_CPP", "GetUnloadMemoryFromGPU_CPP", "VisualizationRepository",
       "UnloadMemoryFromGPU"},
      {"OnChangeMeshCompressionNormalEnable_CPP", "GetMeshCompressionNormalEnable_CPP",
       "VisualizationRepository", "MeshCompressionNormalEnable"},
      {"OnChangeLightSceneGraphMode_CPP", "GetLightSceneGraphMode_CPP", "VisualizationRepository",
       "LightSceneGraph"},
      {"OnChange2DAccuracyValue_CPP", "Get2DAccuracyValue_CPP", "VisualizationRepository",
       "Viz2DAccuracyMode"},
      {"OnChangeSLIModeValue_CPP", "GetSLIModeValue_CPP", "VisualizationRepository", "SLIMode"},
      {"ProjTypeOnChange_CPP", "GetProjectioTypeFromRepo_CPP", "FrameGeneral", "ProjectionType.Default"},
  };
  struct Change {
    std::optional<std::string> argument;
    const char* result;
  };
  // Each case that must give "0" follows a "0,1", so the setting is on beforehand and the switch
  // to off can be seen. "1,1" gives "0" although its new value is 1, and "0,1 " fails for its
  // trailing space: the whole text has to match.
  const Change changes[] = {{"0,1", "1"}, {"1,0", "0"},        {"0,1", "1"}, {"1,1", "0"},
                            {"0,1", "1"}, {std::nullopt, "0"}, {"0,1", "1"}, {"0,1 ", "0"}};
  for (const BooleanHandler& h : handlers) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(h.handler) + " " + c.argument.value_or("<no argument>"));
      EXPECT_EQ(Call(h.handler, c.argument), c.result);
      EXPECT_EQ(Call(h.getter), c.result);
      QORSettingRepository* r = QORSettingRepository::GetRepository(h.repository, 0, 1, nullptr);
      ASSERT_NE(r, nullptr);
      // SavedValues reads the file, not the repository in memory, so the change has to be saved
      // first.
      ASSERT_EQ(r->SaveRepository(nullptr), S_OK);
      const json saved = SavedValues(h.repository);
      // Must stop the test here, since indexing a const json object with a missing key is
      // undefined.
      ASSERT_TRUE(saved.contains(h.key));
      // Some of these settings may be saved as a JSON boolean and others as an integer; both are
      // reduced to on or off.
      const bool on = saved[h.key].is_boolean() ? saved[h.key].get<bool>() : saved[h.key].get<int>() != 0;
      EXPECT_EQ(on, std::string(c.result) == "1");
    }
  }
  QORCommand::ProcessDelayedDestructions();
  // The SLI handler in the table shows a notice on each call, and TearDown clears only commands,
  // so the notices are destroyed here.
  QORDlgObject::ProcessDelayedDestructions();
}

TEST_F(ScriptModuleTest, AccuracyHandlerTakesTheTextAfterTheComma) {
  // The returned text and the stored number are checked apart: "2,x" returns "x" but stores 0.
  // Text is needed on both sides of the comma, so ",3", "3," and "3" all give 0, while "1,12"
  // keeps both digits.
  const struct {
    std::optional<std::string> argument;
    const char* result;
    // Also sets the value stored beforehand, mode + 7: a row that expects 0 starts from 7, so a
    // handler that wrote nothing would be noticed.
    int mode;
  } rows[] = {{"2,3", "3", 3}, {",3", "0", 0},         {"3,", "0", 0},  {"1,12", "12", 12},
              {"3", "0", 0},   {std::nullopt, "0", 0}, {"0,2", "2", 2}, {"2,x", "x", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.argument.value_or("<no argument>"));
    // A different value first, so the write is seen.
    StoreInt("VisualizationRepository", "Viz3DAccuracyMode", row.mode + 7);
    EXPECT_EQ(Call("OnChange3DAccuracyValue_CPP", row.argument), row.result);
    EXPECT_EQ(Call("Get3DAccuracyValue_CPP"), std::to_string(row.mode));
  }
}

TEST_F(ScriptModuleTest, ConstantAndSettingGetters) {
  EXPECT_EQ(Call("InitAccuracyFrame3D_CPP"), "0");
  EXPECT_EQ(Call("InitAccuracyFrame2D_CPP"), "0");
  EXPECT_EQ(Call("GetBoundingBoxModeSetting_CPP"), "0");
  QORSettingRepository* visu = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
  ASSERT_NE(visu, nullptr);
  // This overload takes the Boolean itself, where StoreInt passes a pointer and a count of 1.
  ASSERT_EQ(visu->WriteSetting("BoundingBoxSelectionMode", true, 0), S_OK);
  EXPECT_EQ(Call("GetBoundingBoxModeSetting_CPP"), "1");
  // The SLI option is never shown, whatever its state.
  EXPECT_EQ(Call("GetSLIModeVisibility_CPP"), "0");
  StoreInt("VisualizationRepository", "SLIMode", 2);
  // The stored 2 comes back as "1": the getter reports on or off, not the number.
  EXPECT_EQ(Call("GetSLIModeValue_CPP"), "1");
  EXPECT_EQ(Call("GetSLIModeVisibility_CPP"), "0");
}

TEST_F(ScriptModuleTest, SLIModeChangeTellsTheUserToRestart) {
  ASSERT_TRUE(
      SUCCEEDED(QORMsgCatalog::SetMessage("QORSLIOptimizationFrame", "SLIModeNotification.Title", "SLI")));
  ASSERT_TRUE(SUCCEEDED(QORMsgCatalog::SetMessage("QORSLIOptimizationFrame",
                                                  "SLIModeNotification.TextSimpleRestart", "simple")));
  ASSERT_TRUE(SUCCEEDED(QORMsgCatalog::SetMessage("QORSLIOptimizationFrame",
                                                  "SLIModeNotification.TextConfigRestart", "config")));
  QORApplication application;
  QORDlgDialog mainWindow(nullptr, "MainWindow");
  application.SetMainWindow(&mainWindow);
  QORApplication::SetMainApplication(&application);

  // Only state 2 leads to the simple restart text; 0 and 1 both lead to the configuration text.
  const struct {
    int linkedGPUState;
    const char* text;
  } rows[] = {{2, "simple"}, {0, "config"}, {1, "config"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.linkedGPUState);
    StoreInt("VisualizationRepository", "LinkedGPUState", row.linkedGPUState);
    const int shown = QORDlgNotify::GetShownCountForTest();
    // The mode is already on from the second row on, yet each call must show a notice again.
    EXPECT_EQ(Call("OnChangeSLIModeValue_CPP", "0,1"), "1");
    EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
    // Found by name among the main window's children, which also proves that the notice took that
    // window as its parent.
    auto* notice = dynamic_cast<QORDlgNotify*>(mainWindow.FindChild("NotifyMode"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetStyle(), 0x8100200);
    EXPECT_EQ(notice->GetTitle().str(), "SLI");
    EXPECT_EQ(notice->GetText().str(), row.text);
    // The notice has already asked for its destruction but lives until this call. Exactly one may
    // be pending, and it must be gone before the next row looks up the same name.
    EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
    EXPECT_EQ(mainWindow.FindChild("NotifyMode"), nullptr);
  }
  // Without an application frame the notice still shows, with no parent.
  QORApplication::SetMainApplication(nullptr);
  const int shown = QORDlgNotify::GetShownCountForTest();
  EXPECT_EQ(Call("OnChangeSLIModeValue_CPP", "1,0"), "0");
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
  EXPECT_EQ(Call("GetSLIModeValue_CPP"), "0");
}

TEST_F(ScriptModuleTest, SystemFontsThroughATemporaryThicknessPanel) {
  // The projection type is set to 1 only so that the last check can show that writing SystemFonts
  // leaves its neighbour unchanged.
  WriteStored("FrameGeneral", {{"SystemFonts", 0}, {"ProjectionType.Default", 1}});
  // Unlike Call, this returns the number itself. -99 marks a missing result or one of another
  // kind, so a text "0" cannot pass for the number 0.
  auto call = [this](const char* function, std::optional<std::string> argument) {
    ES::Array* arguments = ES::Array::NewPtr(&world_);
    if (argument) arguments->Push(ES::String::NewPtr(&world_, argument->c_str()));
    ES::Handle result = world_.Call("QORVisOptions", function, *arguments);
    return result && result->GetKind() == ES::Value::Kind::Number
               ? static_cast<ES::Number*>(result.get())->Get()
               : -99.0;
  };
  EXPECT_EQ(call("GetThicknessPanelSettingCPP", std::nullopt), 0);
  EXPECT_EQ(call("UpdateThicknessPanelSettingCPP", "1"), 1);
  EXPECT_EQ(call("GetThicknessPanelSettingCPP", std::nullopt), 1);
  // Only "0" and "1" are written.
  for (const char* text : {"2", "", "1,0", "true"}) {
    SCOPED_TRACE(text);
    // A refused text returns 0 while the setting stays 1, so the result alone does not tell what
    // is stored; the getter does.
    EXPECT_EQ(call("UpdateThicknessPanelSettingCPP", text), 0);
    EXPECT_EQ(call("GetThicknessPanelSettingCPP", std::nullopt), 1);
  }
  EXPECT_EQ(call("UpdateThicknessPanelSettingCPP", std::nullopt), 0);
  EXPECT_EQ(call("UpdateThicknessPanelSettingCPP", "0"), 0);
  EXPECT_EQ(call("GetThicknessPanelSettingCPP", std::nullopt), 0);
  // The rest of the repository is left alone.
  EXPECT_EQ(Call("GetProjectioTypeFromRepo_CPP"), "1");
}

TEST_F(ScriptModuleTest, SystemFontsTakeNumbersAsScriptsPrintThem) {
  // A panel may pass the setting as a number: it is read as its text, as a
  // script prints it.
  struct Row {
    double number;
    int written;  // the setting afterwards; -1: left alone
  };
  // The order matters: a 1 comes before each zero that must be seen to write. -0.0 counts as "0".
  // 1.0000000000000002 is the next double above 1, so printing it with too few digits would turn
  // it into "1" and return 1 instead of 0.
  const Row rows[] = {{1, 1},
                      {-0.0, 0},
                      {1, 1},
                      {0.1, -1},
                      {1.0000000000000002, -1},
                      {0, 0},
                      {1, 1},
                      {std::numeric_limits<double>::infinity(), -1},
                      {0.0, 0},
                      {std::nan(""), -1}};
  // Follows what the repository should hold, since a row marked -1 must leave the previous row's
  // value in place.
  int stored = 0;
  WriteStored("FrameGeneral", {{"SystemFonts", stored}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    ES::Array* arguments = ES::Array::NewPtr(&world_);
    arguments->Push(ES::Number::NewPtr(&world_, row.number));
    ES::Handle result = world_.Call("QORVisOptions", "UpdateThicknessPanelSettingCPP", *arguments);
    ASSERT_NE(result, nullptr);
    // A number that is not written returns "0", whatever the setting holds.
    EXPECT_EQ(result->ToText(), std::to_string(row.written < 0 ? 0 : row.written));
    if (row.written >= 0) stored = row.written;
    EXPECT_EQ(Call("GetThicknessPanelSettingCPP"), std::to_string(stored));
  }
}

TEST_F(ScriptModuleTest, SystemFontsWithoutFrameGeneralRepository) {
  // Without a settings folder no repository is available.
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", ""), S_OK);
  auto call = [this](const char* function, const char* argument) {
    ES::Array* arguments = ES::Array::NewPtr(&world_);
    if (argument) arguments->Push(ES::String::NewPtr(&world_, argument));
    ES::Handle result = world_.Call("QORVisOptions", function, *arguments);
    return result ? result->ToText() : "<none>";
  };
  EXPECT_EQ(call("GetThicknessPanelSettingCPP", nullptr), "0");
  // The value is taken, but the panel has nowhere to write it.
  EXPECT_EQ(call("UpdateThicknessPanelSettingCPP", "1"), "1");
  EXPECT_EQ(call("GetThicknessPanelSettingCPP", nullptr), "0");
  EXPECT_EQ(Call("GetProjectioTypeFromRepo_CPP"), "0");
  // The handler's answer comes from its argument, so it is "1" even though nothing could be
  // stored, as the getter shows next.
  EXPECT_EQ(Call("ProjTypeOnChange_CPP", "0,1"), "1");
  EXPECT_EQ(Call("GetProjectioTypeFromRepo_CPP"), "0");
}

TEST_F(ScriptModuleTest, EveryStartOfASyncCommandMakesANewCommand) {
  // Counts are compared with this starting value, so commands alive before the test do not matter.
  const int live = QORCommand::GetLiveCountForTest();
  EXPECT_EQ(Call("Init_MePrefSyncVisuRepoUpdate_CPP"), "0");
  // The second start of the same function adds a command instead of reusing the first: 2 here and
  // 6 from the loop make the 8 expected below.
  EXPECT_EQ(Call("Init_MePrefSyncVisuRepoUpdate_CPP"), "0");
  for (const char* start : {"Init_MePrefSyncPerfoRepoUpdate_CPP", "Init_MePrefSyncNavigRepoUpdate_CPP",
                            "Init_MePrefSyncSelectionRepoUpdate_CPP", "Init_MePrefSyncVindralRepoUpdate_CPP",
                            "Init_MePrefSyncLineRepoUpdate_CPP", "Init_MePrefSyncThickRepoUpdate_CPP"})
    EXPECT_EQ(Call(start), "0") << start;
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live + 8);

  // Each listens: an apply saves the default projection type through both
  // visualization commands and the thickness table through its command.
  EXPECT_EQ(Call("ProjTypeOnChange_CPP", "0,1"), "1");
  Manager* manager = Manager::GetPreferencesNotificationManager();
  EXPECT_EQ(manager->Notify(Manager::SETTINGS_APPLIED()), 8);
  // Read from the file without a save by the test, so the apply itself must have written it. -1
  // stands for a key missing from the file.
  EXPECT_EQ(SavedValues("FrameGeneral").value("ProjectionType.Default", -1), 1);
  EXPECT_FALSE(SavedValues("ThicknessRepository").is_null());

  // A save ends them all.
  EXPECT_EQ(manager->Notify(Manager::SETTINGS_SAVED()), 8);
  // The notification only schedules the destruction; the commands are deleted here, which brings
  // the live count back to its start.
  EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 8);
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
  // With the commands gone nobody is left to notify, so none of them stayed registered with the
  // manager.
  EXPECT_EQ(manager->Notify(Manager::SETTINGS_SAVED()), 0);
}

}  // namespace
