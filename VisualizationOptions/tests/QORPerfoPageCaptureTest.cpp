// The Performances page of a process that captures a record at its first
// page. The page takes the record's state at the process's first page and
// keeps it for every later one, so this runs in a program of its own.
#include "QORRecord.h"
#include "QORToolsEditorTestFixture.h"

namespace {

TEST_F(PerfoPageTest, CaptureAtTheFirstPageKeepsTheRecordVariant) {
  QORRecord::GetMain()->SetCapture(true);
  {
    QOROptionsDialog dialog;
    ASSERT_EQ(Open(dialog), 0);
    EXPECT_EQ(Find("MediumRadioButtonNRE"), nullptr);
    EXPECT_NE(Find("PerfoTransparency"), nullptr);
  }
  QORRecord::GetMain()->SetCapture(false);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  EXPECT_EQ(Find("MediumRadioButtonNRE"), nullptr);
  EXPECT_NE(Find("PerfoTransparency"), nullptr);
}

}  // namespace
