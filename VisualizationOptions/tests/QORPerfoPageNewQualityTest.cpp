// The Performances page of a process under the new quality management. The
// page takes the switch at the process's first page and keeps it for every
// later one, so these run in a program of their own.
#include "QORScopedEnv.h"
#include "QORToolsEditorTestFixture.h"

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

}  // namespace
