// The options dialog opened, changed and closed as a user does it, several
// times in a row: what OK saved stays saved whatever later dialogs do, and a
// save the disk refuses is reported and kept for another try.
#include <filesystem>
#include <fstream>
#include <string>

#include "QORConfirmedSettingsFixture.h"
#include "QORDialog.h"
#include "QORDlgOptionWidgets.h"
#include "QOROptionsDialog.h"
#include "QORVisualizationSettingAccessors.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ConfirmedOptionsDialogTest : public ConfirmedSettingsTest {
 protected:
  // Opens the Visualization page and picks a colour in the named row of its
  // colours frame, as the user does.
  static void ChooseColour(QOROptionsDialog& dialog, const char* row, int red, int green, int blue) {
    const int index = dialog.OpenPage("QORIVisualizationToolsEditorFactory", "QORVisualizationToolsEditor");
    ASSERT_EQ(index, 0);
    QORDlgObject* holder = dialog.GetTabPage(index)->FindChild(row);
    ASSERT_NE(holder, nullptr) << row;
    ASSERT_FALSE(holder->GetChildren().empty());
    auto* combo = dynamic_cast<QORVisComboColor*>(holder->GetChildren().at(0));
    ASSERT_NE(combo, nullptr) << row;
    combo->Choose(red, green, blue);
  }
};

TEST_F(ConfirmedOptionsDialogTest, ALaterCancelDoesNotUndoAnEarlierOk) {
  {
    QOROptionsDialog dialog;
    ChooseColour(dialog, "ColorBackground", 200, 40, 60);
    EXPECT_EQ(dialog.Ok(), S_OK);
  }
  ASSERT_EQ(SavedValues("VisualizationRepository").value("BackgroundRGB", json()), json({200, 40, 60}));
  {
    QOROptionsDialog dialog;
    ChooseColour(dialog, "ColorHandle", 1, 2, 3);
    dialog.Cancel();
  }
  unsigned int r = 0, g = 0, b = 0;
  QORGetBackgroundRGB(r, g, b);
  EXPECT_EQ((json{r, g, b}), json({200, 40, 60}));
  QORGetHandlesRGB(r, g, b);
  EXPECT_NE((json{r, g, b}), json({1, 2, 3}));
  {
    QOROptionsDialog dialog;
    ChooseColour(dialog, "ColorSelectedElement", 10, 20, 30);
    EXPECT_EQ(dialog.Ok(), S_OK);
  }
  const json saved = SavedValues("VisualizationRepository");
  EXPECT_EQ(saved.value("BackgroundRGB", json()), json({200, 40, 60}));
  EXPECT_EQ(saved.value("SelectedElementRGB", json()), json({10, 20, 30}));
  EXPECT_FALSE(saved.contains("HandlesRGB"));
}

// The same through the settings component's own commit and rollback: a save
// is the point a rollback returns to, in every repository.
TEST_F(ConfirmedOptionsDialogTest, RollbackAfterASaveReturnsToWhatWasSaved) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings->put_BorderEdgesThickness(4), S_OK);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  ASSERT_EQ(settings->put_BorderEdgesThickness(6), S_OK);
  ASSERT_EQ(settings->Rollback(), S_OK);
  long thickness = 0;
  ASSERT_EQ(settings->get_BorderEdgesThickness(&thickness), S_OK);
  EXPECT_EQ(thickness, 4);
  EXPECT_EQ(SavedValues("VisualizationRepository").value("BorderEdgesThickness", json()), json(4));
}

// Each page's OK, with the settings folder made unusable: a regular file
// stands where the folder was (permissions would not stop the superuser).
TEST_F(ConfirmedOptionsDialogTest, ARefusedSaveIsReportedAndKeptForAnotherTry) {
  struct Page {
    const char* factory;
    const char* editor;
    const char* repository;
  };
  const Page pages[] = {
      {"QORIVisualizationToolsEditorFactory", "QORVisualizationToolsEditor", "VisualizationRepository"},
      {"QORINavigationToolsEditorFactory", "QORNavigationToolsEditor", "VisualizationRepository"},
      {"QORIPerfoToolsEditorFactory", "QORPerfoToolsEditor", "VisualizationRepository"},
      {"QORIThicknessToolsEditorFactory", "QORThicknessToolsEditor", "ThicknessRepository"},
      {"QORILinetypeToolsEditorFactory", "QORLinetypeToolsEditor", "LinetypeRepository"},
  };
  const fs::path away = Folder().string() + ".away";
  for (const Page& page : pages) {
    SCOPED_TRACE(page.editor);
    QORError::CleanErrors();
    QORSettingRepository* repository = QORSettingRepository::GetRepository(page.repository, 0, 1, nullptr);
    ASSERT_NE(repository, nullptr);
    const int32_t value = 7;
    QOROptionsDialog dialog;
    ASSERT_EQ(dialog.OpenPage(page.factory, page.editor), 0);
    ASSERT_EQ(repository->WriteSetting("ConfirmedProbe", &value, 1), S_OK);

    fs::rename(Folder(), away);
    std::ofstream(Folder()) << "not a folder";
    const HRESULT refused = dialog.Ok();
    fs::remove(Folder());
    fs::rename(away, Folder());

    EXPECT_TRUE(FAILED(refused));
    QORError_var error;
    error.attach(QORError::QORGetLastError(refused));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetMsgCatalog().str(), page.editor);
    EXPECT_EQ(error->GetMsgId().str(), "SaveFailed");
    // One error per refused repository; the page's own is among them.
    bool named = false;
    for (int i = 0; i < QORError::GetErrorCount(); ++i) {
      QORError_var each;
      each.attach(QORError::GetError(i));
      named = named || (each && each->GetNLSMessage().str().find(page.repository) != std::string::npos);
    }
    EXPECT_TRUE(named);
    // Still in memory, for the user's next try.
    int32_t kept = 0;
    EXPECT_EQ(repository->ReadSetting("ConfirmedProbe", &kept, 1), 1);
    EXPECT_EQ(kept, 7);
    // The next OK saves it.
    EXPECT_EQ(dialog.Ok(), S_OK);
    EXPECT_EQ(SavedValues(page.repository).value("ConfirmedProbe", json()), json(7));
  }
}

}  // namespace
