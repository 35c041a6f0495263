// The Performances page of a process under the new quality management. The
// page takes the switch at the process's first page and keeps it for every
// later one, so these run in a program of their own.
#include "QORScopedEnv.h"
#include "QORToolsEditorTestFixture.h"
#include "QORVisualizationRepositories.h"

namespace {

struct NewQualityRows {
  bool lods, culling;
  int quality, miscellaneous;
};
void CheckNewQualityRows(PerfoPageTest& test, const NewQualityRows& row) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  const qortest::ScopedEnv lods("QOR_GENERATE_LODS_ON_SAVE", row.lods ? "1" : nullptr);
  const qortest::ScopedEnv culling("QOR_ENABLE_CLEVER_PIXEL_CULLING", row.culling ? "1" : nullptr);
  QOROptionsDialog dialog;
  ASSERT_EQ(test.Open(dialog), 0);
  EXPECT_EQ(test.Row("PerfoAccuracy"), 0);
  EXPECT_EQ(test.Row("Perfo2DAccuracy"), 1);
  EXPECT_EQ(test.Row("QualityMgt"), row.quality);
  EXPECT_EQ(test.Row("PerfoMiscellaneous"), row.miscellaneous);
  EXPECT_EQ(test.Row("PerfoBackFaceCulling"), row.miscellaneous + 1);
  EXPECT_EQ(test.Row("PerfoHalo"), row.miscellaneous + 2);
  EXPECT_EQ(test.Row("PerfoAccuratePicking"), row.miscellaneous + 3);
  EXPECT_EQ(test.Find("PerfoLOD") != nullptr, row.lods);
  EXPECT_EQ(test.Find("PerfoCull") != nullptr, row.culling);
  // No transparency row: its set operation has nowhere to go.
  EXPECT_EQ(test.Find("PerfoTransparency"), nullptr);
}

TEST_F(PerfoPageTest, RowsWithNewQualityManagement) { CheckNewQualityRows(*this, {false, false, 2, 3}); }

TEST_F(PerfoPageTest, RowsWithNewQualityManagementAndBothVariables) {
  CheckNewQualityRows(*this, {true, true, 4, 5});
}

// A preset name typed in Latin-1 in the rename dialog of the page's quality
// frame: refused there and by the repository, and the page's OK still saves.
TEST_F(PerfoPageTest, ANameThatIsNotUTF8NeverReachesTheSave) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  ASSERT_EQ(VisQualityRepository::SetIsActive(8, true, 1), S_OK);
  ASSERT_EQ(VisQualityRepository::SetPresetName(8, "Fast", 1), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* rename = dynamic_cast<QORDlgPushButton*>(Find("RenamePresetBtn"));
  ASSERT_NE(rename, nullptr);
  rename->Push();
  auto* editor = dynamic_cast<QORDlgEditor*>(Find("NewNameEditor"));
  auto* renameDialog = dynamic_cast<QORDlgDialog*>(Find("PresetRenameDlg"));
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(renameDialog, nullptr);
  EXPECT_FALSE(editor->Type("Caf\xE9"));
  EXPECT_FALSE(renameDialog->IsOkSensitive());
  renameDialog->Press(QORDlgDialog::Action::Ok);
  // Written directly, the repository refuses the name too.
  EXPECT_EQ(VisQualityRepository::SetPresetName(8, "Caf\xE9", 1), E_INVALIDARG);
  EXPECT_EQ(VisQualityRepository::GetPresetName(8, 1).str(), "Fast");
  EXPECT_EQ(dialog.Ok(), S_OK);
  const nlohmann::json saved = SavedValues("VisQualityRepository");
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("Preset.1.8.Name", nlohmann::json()), nlohmann::json("Fast"));
}

}  // namespace
