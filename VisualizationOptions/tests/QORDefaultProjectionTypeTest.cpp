// The default projection type in the general repository "FrameGeneral".
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "QORDefaultProjectionType.h"
#include "QOREnvironment.h"
#include "QORSettingRepository.h"
#include "QORSettingsTestSupport.h"

namespace {

using nlohmann::json;

class ProjectionTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_)); }
  json Saved() const {
    std::ifstream in(folder_.path() / "FrameGeneral.QORSetting");
    if (!in) return nullptr;
    const json doc = json::parse(in, nullptr, false);
    return doc.is_discarded() ? json(nullptr) : doc["values"];
  }
  static QORSettingRepository* Repository() {
    return QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  }
  qortest::TempFolder folder_{"qorprojection"};
};

TEST_F(ProjectionTypeTest, NothingStoredReadsParallel) { EXPECT_EQ(QORGetDefaultProjectionType(), 0); }

TEST_F(ProjectionTypeTest, SetIsReadBackBeforeAndAfterSave) {
  QORSetDefaultProjectionType(1);
  EXPECT_EQ(QORGetDefaultProjectionType(), 1);
  EXPECT_EQ(Saved(), nullptr);
  QORSaveFrameGeneralRepository();
  EXPECT_EQ(Saved()["ProjectionType.Default"], json(1));
}

TEST_F(ProjectionTypeTest, RollbackReturnsToTheLastCommitAndCommits) {
  QORSetDefaultProjectionType(1);
  ASSERT_EQ(Repository()->Commit(0), S_OK);
  QORSetDefaultProjectionType(0);
  EXPECT_EQ(QORRollbackFrameGeneralRepository(), S_OK);
  EXPECT_EQ(QORGetDefaultProjectionType(), 1);
  // The rollback committed: a further rollback keeps the value.
  QORSetDefaultProjectionType(0);
  QORRollbackFrameGeneralRepository();
  EXPECT_EQ(QORGetDefaultProjectionType(), 1);
}

TEST_F(ProjectionTypeTest, ResetTouchesOnlyTheProjectionTypeAndRollbackTheWholeRepository) {
  qortest::TempFolder admin("qorprojectionadmin");
  {
    std::ofstream out(admin.path() / "FrameGeneral.QORSetting");
    out << json{{"values", {{"ProjectionType.Default", 1}, {"SystemFonts", "admin"}}}}.dump();
  }
  ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", admin.str().c_str()), S_OK);
  ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
  QORSettingRepository* repository = Repository();
  ASSERT_NE(repository, nullptr);
  ASSERT_EQ(repository->WriteSetting("SystemFonts", QORUnicodeString("mine")), S_OK);
  QORSetDefaultProjectionType(0);
  EXPECT_EQ(QORResetDefaultProjectionType(), S_OK);
  EXPECT_EQ(QORGetDefaultProjectionType(), 1);
  QORUnicodeString fonts;
  ASSERT_EQ(repository->ReadSetting("SystemFonts", fonts), 1);
  EXPECT_EQ(fonts.str(), "mine");

  QORRollbackFrameGeneralRepository();
  ASSERT_EQ(repository->ReadSetting("SystemFonts", fonts), 1);
  EXPECT_EQ(fonts.str(), "admin");
}

TEST_F(ProjectionTypeTest, UnavailableRepositoryMakesEveryFunctionANoOp) {
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", ""), S_OK);
  ASSERT_EQ(Repository(), nullptr);
  QORSetDefaultProjectionType(1);
  EXPECT_EQ(QORGetDefaultProjectionType(), 0);
  EXPECT_EQ(QORResetDefaultProjectionType(), 0);
  EXPECT_EQ(QORRollbackFrameGeneralRepository(), 0);
  QORSaveFrameGeneralRepository();
  EXPECT_EQ(Saved(), nullptr);
}

}  // namespace
