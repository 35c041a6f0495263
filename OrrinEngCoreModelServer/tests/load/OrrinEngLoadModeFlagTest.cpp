// The two environment flags of the load-mode switch, read once when the
// engineering library loads. This program does not link the library: each
// test sets its flag first and then has the library loaded by name, as the
// host would; every test runs in a process of its own.
#include <stdlib.h>

#include <algorithm>

#include "OrrinEngLoadTestSupport.h"
#include "QORPLMStoreTestHooks.h"

namespace orrinengloadtest {
namespace {

class OrrinEngLoadModeFlags : public PlantTest {
 protected:
  void TearDown() override {
    injector_.Remove();
    unsetenv("OrrinEngForceVisuMode");
    unsetenv("OrrinEngNoVisuModeFallback");
    PlantTest::TearDown();
  }

  int Writes(const char* physicalId) const {
    const auto record = injector_.GetRecord();
    return static_cast<int>(std::count_if(record.begin(), record.end(), [&](const auto& r) {
      return r.operation == QORPLMStoreOperation::kSetLoadMode && r.physicalId == physicalId;
    }));
  }

  QORPLMStoreFaultInjector injector_;
};

TEST_F(OrrinEngLoadModeFlags, ForceVisuModeDefinedEmptySetsVisualizationOnEveryRepresentationOfAnOccurrence) {
  ASSERT_EQ(setenv("OrrinEngForceVisuMode", "", 1), 0);  // defined, even empty
  LoadEngineering();
  OpenPlant(true);  // "UVMode" everywhere
  // One representation switched by itself: the flag plays no part there.
  ASSERT_EQ(ChangeById("VisuMode", kConveyorShape).hr, S_OK);
  ASSERT_EQ(SessionModes(), (std::vector<std::string>{"UVMode", "UVMode", "VisuMode"}));

  injector_.Install();
  const CommandRun run = ChangeBySelection("EditMode", {kPlant});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"status_switch_to_target_mode", true}}));
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"VisuMode", "VisuMode", "VisuMode"}));
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 1}));
  // From an occurrence the mode is set even where it is already there, and
  // the robot's shape, shown twice, once.
  EXPECT_EQ(Writes(kConveyorShape), 1);
  EXPECT_EQ(Writes(kRobotShape), 1);
  EXPECT_EQ(Writes(kLayoutShape), 1);
}

TEST_F(OrrinEngLoadModeFlags, ForceVisuModeFromAReferenceLeavesWhatIsInVisualizationAlone) {
  ASSERT_EQ(setenv("OrrinEngForceVisuMode", "1", 1), 0);
  LoadEngineering();
  OpenPlant(true);
  ASSERT_EQ(ChangeById("VisuMode", kConveyorShape).hr, S_OK);
  // Also a representation switched by itself obeys the name it was given.
  ASSERT_EQ(ChangeById("DMUMode", kLayoutShape).hr, S_OK);
  ASSERT_EQ(SessionModes(), (std::vector<std::string>{"DMUMode", "UVMode", "VisuMode"}));

  injector_.Install();
  const CommandRun run = ChangeById("EditMode", kPlant);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"VisuMode", "VisuMode", "VisuMode"}));
  EXPECT_EQ(Writes(kConveyorShape), 0);
  EXPECT_EQ(Writes(kRobotShape), 1);  // the second visit finds it switched
  EXPECT_EQ(Writes(kLayoutShape), 1);
}

TEST_F(OrrinEngLoadModeFlags, NoVisuModeFallbackLeavesAFailedRepresentationAsItWas) {
  ASSERT_EQ(setenv("OrrinEngNoVisuModeFallback", "yes", 1), 0);
  LoadEngineering();
  OpenPlant(true);
  injector_.Install();
  injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1, E_FAIL);  // the layout's change
  const CommandRun run = ChangeBySelection("EditMode", {kPlant});
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"UVMode", "EditMode", "EditMode"}));
  EXPECT_EQ(Writes(kLayoutShape), 1);  // no fall-back

  // From a reference likewise: the robot's shape is the first there.
  injector_.ClearRecord();
  injector_.ClearRules();
  injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1, E_FAIL);
  const CommandRun again = ChangeById("DMUMode", kPlant);
  EXPECT_EQ(again.hr, E_FAIL);
  EXPECT_EQ(SessionModes(),
            (std::vector<std::string>{"DMUMode", "DMUMode", "DMUMode"}));  // its second visit switched it
  EXPECT_EQ(StoredModes(), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(Writes(kRobotShape), 2);
}

TEST_F(OrrinEngLoadModeFlags, FlagsSetAfterTheLibraryLoadedChangeNothing) {
  LoadEngineering();
  ASSERT_EQ(setenv("OrrinEngForceVisuMode", "", 1), 0);
  ASSERT_EQ(setenv("OrrinEngNoVisuModeFallback", "", 1), 0);
  OpenPlant(true);
  injector_.Install();
  injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1, E_FAIL);
  const CommandRun run = ChangeBySelection("EditMode", {kPlant});
  EXPECT_EQ(run.hr, E_FAIL);
  // The target was kept and the failed layout fell back to visualization.
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"VisuMode", "EditMode", "EditMode"}));
}

}  // namespace
}  // namespace orrinengloadtest
