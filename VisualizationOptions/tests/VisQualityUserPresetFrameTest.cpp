// User quality presets: the list over the repository's slots, adding,
// deleting, renaming and editing, the restart notice and the preset lock.
#include <gtest/gtest.h>

#include <array>

#include "QORDialog.h"
#include "QOREnvironment.h"
#include "QORRecord.h"
#include "QORSettingsTestSupport.h"
#include "QORVisualizationRepositories.h"
#include "VisQualityGPUOverrideFrame.h"
#include "VisQualityParameterFilter.h"
#include "VisQualityUserPresetFrame.h"

namespace {

// Drives the user preset frame through its buttons, list and dialogs, then checks both what the
// widgets show and what VisQualityRepository holds. Seed writes presets into the slots from 8, and
// Open then builds a frame under root_ and refreshes its list, so seeding has to come first. Find
// reaches widgets by name below root_, dialogs included. Closed dialogs and notices stay alive
// until ProcessDelayedDestructions runs. A slot number is the list line plus 8.
class PresetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_));
    VisQualityLoadFlags::ReadEnvironment();
  }
  // Runs before the members are destroyed, so queued dialogs and notices go while root_ still
  // exists.
  void TearDown() override { QORDlgObject::ProcessDelayedDestructions(); }
  // Active presets named as given, in the slots from 8.
  static void Seed(std::initializer_list<const char*> names, int mode = 1) {
    int slot = VisQualityUserPresetFrame::kFirstSlot;
    for (const char* name : names) {
      ASSERT_EQ(VisQualityRepository::SetIsActive(slot, true, mode), S_OK);
      ASSERT_EQ(VisQualityRepository::SetPresetName(slot, name, mode), S_OK);
      VisQualityParameterData data;
      // The exposure tells presets apart: slot 8 gets "1", slot 9 gets "2", slot 10 gets "3".
      data.SetValue("Exposure", std::to_string(slot - 7).c_str());
      ASSERT_EQ(VisQualityRepository::SetPresetData(slot, data, mode), S_OK);
      ++slot;
    }
  }
  VisQualityUserPresetFrame* Open(int mode = 1) {
    auto* frame = new VisQualityUserPresetFrame(&root_, "UserPresetMgtFr", mode);
    frame->RefreshPresetList();
    return frame;
  }
  template <class T = QORDlgObject>
  T* Find(const std::string& name) {
    // Null when no widget has the name, and also when the widget is of another class than T.
    return dynamic_cast<T*>(root_.FindChild(name));
  }
  static std::vector<std::string> Lines(QORDlgSelectorList* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->GetLineCount(); ++i) lines.push_back(list->GetLine(i).str());
    return lines;
  }

  qortest::TempFolder folder_{"qorpresets"};
  QORDlgFrame root_{nullptr, "Root"};
};

// Name and slot are chosen separately. With User.1 in slot 8 and User.3 in slot 9, the lowest
// unused number is 2 while the next slot is 10, so User.2 is listed last.
TEST_F(PresetFrameTest, AddTakesTheFirstFreeNumberAndTheNextSlot) {
  Seed({"User.1", "User.3"});
  VisQualityUserPresetFrame* frame = Open();
  auto* list = Find<QORDlgSelectorList>("UserPresetList");
  EXPECT_EQ(Lines(list), std::vector<std::string>({"User.1", "User.3"}));
  EXPECT_EQ(frame->GetCurrentPreset(), 8);
  Find<QORDlgPushButton>("AddNewPresetBtn")->Push();
  EXPECT_EQ(Lines(list), std::vector<std::string>({"User.1", "User.3", "User.2"}));
  EXPECT_EQ(list->GetSelect(), 2);
  EXPECT_EQ(frame->GetCurrentPreset(), 10);
  EXPECT_TRUE(VisQualityRepository::GetIsActive(10, 1));
  EXPECT_EQ(VisQualityRepository::GetPresetName(10, 1).str(), "User.2");
  // The built-in rasterizer preset fills the new one.
  QORString value;
  ASSERT_EQ(VisQualityRepository::GetPresetData(10, 1).GetValue("ShadowQuality", value), 0);
  EXPECT_EQ(value.str(), "High");
}

// Nine seeded presets fill slots 8 to 16, which leaves slot 17 for one more. None of them has a
// numbered User name, so the added one starts at User.1.
TEST_F(PresetFrameTest, TenPresetsStopTheAddButton) {
  Seed({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
  Open();
  auto* add = Find<QORDlgPushButton>("AddNewPresetBtn");
  EXPECT_TRUE(add->IsSensitive());
  EXPECT_EQ(add->GetShortHelp().str(), "Add new user preset.");
  add->Push();
  EXPECT_EQ(VisQualityRepository::GetPresetName(17, 1).str(), "User.1");
  EXPECT_FALSE(add->IsSensitive());
  EXPECT_EQ(add->GetShortHelp().str(),
            "Reached maximum number of user presets. \nCan't add more user presets!");
  add->Push();
  EXPECT_EQ(Find<QORDlgSelectorList>("UserPresetList")->GetLineCount(), 10);
}

// Deleting closes the gap: the preset in slot 10 moves into slot 9 and slot 10 becomes inactive.
// The selection keeps its line number, so it lands on the preset that moved up.
TEST_F(PresetFrameTest, DeleteMovesLaterPresetsDown) {
  Seed({"One", "Two", "Three"});
  VisQualityUserPresetFrame* frame = Open();
  auto* list = Find<QORDlgSelectorList>("UserPresetList");
  list->SetSelect(1, true);
  EXPECT_EQ(frame->GetCurrentPreset(), 9);
  Find<QORDlgPushButton>("DeletePresetBtn")->Push();
  EXPECT_EQ(Lines(list), std::vector<std::string>({"One", "Three"}));
  EXPECT_EQ(VisQualityRepository::GetPresetName(9, 1).str(), "Three");
  QORString value;
  ASSERT_EQ(VisQualityRepository::GetPresetData(9, 1).GetValue("Exposure", value), 0);
  // Seed gave slot 10 the value 10 - 7 = 3, so reading 3 from slot 9 proves that the data moved
  // along with the name.
  EXPECT_EQ(value.str(), "3");
  EXPECT_FALSE(VisQualityRepository::GetIsActive(10, 1));
  EXPECT_EQ(list->GetSelect(), 1);
  EXPECT_EQ(frame->GetCurrentPreset(), 9);

  // The last line: the previous one is selected; the only one: nothing left.
  Find<QORDlgPushButton>("DeletePresetBtn")->Push();
  EXPECT_EQ(list->GetSelect(), 0);
  EXPECT_EQ(frame->GetCurrentPreset(), 8);
  Find<QORDlgPushButton>("DeletePresetBtn")->Push();
  EXPECT_EQ(list->GetLineCount(), 0);
  // 0 stands for no selected preset; user slots begin at 8.
  EXPECT_EQ(frame->GetCurrentPreset(), 0);
  for (const char* name : {"EditPresetBtn", "DeletePresetBtn", "RenamePresetBtn"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Find(name)->IsSensitive());
  }
  for (int slot = 8; slot <= 17; ++slot) EXPECT_FALSE(VisQualityRepository::GetIsActive(slot, 1));
}

TEST_F(PresetFrameTest, RenameRefusesBlankAndDuplicateNames) {
  Seed({"Fast", "Pretty"});
  VisQualityUserPresetFrame* frame = Open();
  Find<QORDlgPushButton>("RenamePresetBtn")->Push();
  QORDlgDialog* dialog = frame->GetRenameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->IsOkSensitive());
  EXPECT_EQ(Find<QORDlgEditor>("OldNameEditor")->GetText().str(), "Fast");
  auto* editor = Find<QORDlgEditor>("NewNameEditor");
  auto* error = Find<QORDlgLabel>("ErrorLbl");
  struct Row {
    const char* text;
    bool valid;
    const char* message;
  };
  // The preset's own current name counts as a duplicate, but "Fast " passes, so names are compared
  // with their trailing spaces. An empty text gets the same message as blanks. The bytes E9 and C3
  // each announce further UTF-8 bytes that do not follow, so neither text is valid UTF-8.
  const Row rows[] = {{"   ", false, "All spaces"},
                      {"", false, "All spaces"},
                      {"Pretty", false, "Duplicate name"},
                      {"Fast", false, "Duplicate name"},
                      {"Caf\xE9", false, "Invalid characters"},
                      {"B\xC3", false, "Invalid characters"},
                      {"Fast ", true, ""},
                      {"Balanced", true, ""}};
  // Order matters: the accepted rows come last, which checks that an earlier error message is
  // cleared, and the last text typed, "Balanced", is the one OK stores.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(editor->Type(row.text), row.valid);
    EXPECT_EQ(error->GetTitle().str(), row.message);
    EXPECT_EQ(dialog->IsOkSensitive(), row.valid);
  }
  dialog->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(VisQualityRepository::GetPresetName(8, 1).str(), "Balanced");
  EXPECT_EQ(Find<QORDlgSelectorList>("UserPresetList")->GetLine(0).str(), "Balanced");
  EXPECT_EQ(frame->GetRenameDialog(), nullptr);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 2);  // the dialog and the restart notice
  EXPECT_EQ(Find("PresetRenameDlg"), nullptr);
}

TEST_F(PresetFrameTest, EditWritesTheEditedValuesOnOkOnly) {
  Seed({"Mine"});
  VisQualityUserPresetFrame* frame = Open();
  Find<QORDlgPushButton>("EditPresetBtn")->Push();
  QORDlgDialog* dialog = frame->GetEditDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle().str(), "Edit user preset: Mine");
  auto* scroll = dynamic_cast<QORDlgContainer*>(dialog->FindChild("ResizeableContainer"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->GetRectangle(), (std::array<int, 4>{1, 1, 400, -1}));
  EXPECT_TRUE(scroll->IsAttachedOnFourSides());
  auto* exposure = Find<QORDlgSpinner>("ExposureControl");
  ASSERT_NE(exposure, nullptr);
  EXPECT_EQ(exposure->GetValue(), 1.0);
  exposure->StepUp();
  auto* anisotropy = Find<QORDlgSpinner>("AnisotropyControl");
  ASSERT_NE(anisotropy, nullptr);
  anisotropy->SetCurrentValue(2);
  anisotropy->StepUp();
  EXPECT_EQ(anisotropy->GetValue(), 4);
  // Cancel keeps the stored values.
  dialog->Press(QORDlgDialog::Action::Cancel);
  QORString value;
  ASSERT_EQ(VisQualityRepository::GetPresetData(8, 1).GetValue("Exposure", value), 0);
  EXPECT_EQ(value.str(), "1");
  // Removes the cancelled dialog. Until then its ExposureControl still hangs under root_, and Find
  // could return that one instead of the control in the second dialog.
  QORDlgObject::ProcessDelayedDestructions();

  Find<QORDlgPushButton>("EditPresetBtn")->Push();
  Find<QORDlgSpinner>("ExposureControl")->StepUp();
  frame->GetEditDialog()->Press(QORDlgDialog::Action::Ok);
  ASSERT_EQ(VisQualityRepository::GetPresetData(8, 1).GetValue("Exposure", value), 0);
  // One step is 0.01 from the stored 1. A value of 1.02 would mean that the step taken before
  // Cancel had survived.
  EXPECT_EQ(value.str(), "1.01");
}

TEST_F(PresetFrameTest, RestartNoticeOncePerFrameAndNeverDuringReplay) {
  Seed({"One"});
  // Other tests in the same process can show notices too, so the count is compared with its value
  // at the start and not with zero.
  const int shown = QORDlgNotify::GetShownCountForTest();
  Open();
  Find<QORDlgPushButton>("AddNewPresetBtn")->Push();
  Find<QORDlgPushButton>("AddNewPresetBtn")->Push();
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
  auto* notice = Find<QORDlgNotify>("RestartNeededNotif");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetTitle().str(), "Restart needed");
  QORDlgObject::ProcessDelayedDestructions();

  // Replay is set on the main record, which is shared beyond this test, so it has to be switched
  // off again at the end.
  QORRecord::GetMain()->SetReplay(true);
  // The first frame has used up its one notice; a fresh frame is needed to show that replay is
  // what holds the notice back.
  QORDlgFrame other(nullptr, "Other");
  auto* replayed = new VisQualityUserPresetFrame(&other, "UserPresetMgtFr", 1);
  replayed->RefreshPresetList();
  dynamic_cast<QORDlgPushButton*>(other.FindChild("AddNewPresetBtn"))->Push();
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
  QORRecord::GetMain()->SetReplay(false);
}

// The lock is named by mode, so preset, lock and page all use mode 4, and the lock is set before
// the page is built. Under the lock a preset can still be opened for viewing, while its parameters
// and the other buttons are disabled.
TEST_F(PresetFrameTest, PresetLockMakesTheFrameReadOnly) {
  Seed({"Locked"}, 4);
  QORSettingRepository* repository = VisQualityRepository::GetRepository();
  ASSERT_EQ(repository->SetLock(VisQualityRepository::GetUserPresetLockName(4).CastToCharPtr(), true), S_OK);
  QORDlgFrame page(&root_, "Page");
  BuildQualityPage(&page, "GPUOverrideRayTracingFr", 4);
  auto* frame = dynamic_cast<VisQualityUserPresetFrame*>(page.FindChild("UserPresetMgtFr"));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsReadOnly());
  EXPECT_TRUE(Find("EditPresetBtn")->IsSensitive());
  for (const char* name : {"DeletePresetBtn", "AddNewPresetBtn", "RenamePresetBtn"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Find(name)->IsSensitive());
  }
  Find<QORDlgPushButton>("EditPresetBtn")->Push();
  ASSERT_NE(frame->GetEditDialog(), nullptr);
  EXPECT_EQ(frame->GetEditDialog()->GetStyle(), 0x10000200);
  EXPECT_FALSE(frame->GetEditDialog()->FindChild("ParamFrame")->IsSensitive());
}

}  // namespace
