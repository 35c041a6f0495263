// The options pages of QORVisOptions as the options dialog reaches them: the
// factories found among the extensions of "QOREditorManager2" by factory
// interface name, the editors they create driven through QORIUserSettings,
// and the pages' widgets used as a user would. Saved settings are read back
// from the repository files.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORCheck.h"
#include "QORDictionary.h"
#include "QORDlgLook.h"
#include "QORDlgMultiList.h"
#include "QORDlgOptionWidgets.h"
#include "QOREditor.h"
#include "QORFrmLayout.h"
#include "QORIGenericFactory.h"
#include "QORIUserSettings.h"
#include "QORMetaClass.h"
#include "QORMsgCatalog.h"
#include "QOROptionsDialog.h"
#include "QORRecord.h"
#include "QORSettingRepository.h"
#include "QORThicknessSettings.h"
#include "QORToolsEditorTestFixture.h"
#include "QORViewer.h"
#include "QORVisManager.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"
#include "QORVisualizationSettingWriters.h"
#include "QORVizDisplayContext.h"

namespace {

using nlohmann::json;

// Tests the option pages through the route the options dialog uses: a factory is found by
// interface name, it creates an editor, and the editor is driven through QORIUserSettings. The
// first tests look at factories, editors and titles; the later ones open pages in a
// QOROptionsDialog, act on widgets or settings, and press Ok, Cancel or Reset. Results are read
// from the widgets, from the viewers and windows, and from the saved repository files. Opening a
// page already refreshes it, so values meant to show at once are set before Open, and values meant
// to count as a change are set after it. Layout, editor, application frame and default dynamic
// quality belong to the process and are put back by the fixtures or the tests.
struct PageName {
  const char* factoryInterface;
  const char* editor;
};
// The address of a row serves as its identity in EachFactoryServesItsOwnEditorOnly, so the loops
// there must run over references into this array and not over copies.
const PageName kPages[] = {
    {"QORILinetypeToolsEditorFactory", "QORLinetypeToolsEditor"},
    {"QORINavigationToolsEditorFactory", "QORNavigationToolsEditor"},
    {"QORIPerfoToolsEditorFactory", "QORPerfoToolsEditor"},
    {"QORIThicknessToolsEditorFactory", "QORThicknessToolsEditor"},
    {"QORIVisualizationToolsEditorFactory", "QORVisualizationToolsEditor"},
};

// A catalog text entered for a scope. Catalogs serve the whole process and
// have no removal: the text the component shows without an entry is entered
// back when the scope ends.
class ScopedCatalogText {
 public:
  // Keeps the pointers and not copies of the strings, so the texts must outlive the object. The
  // callers pass string literals.
  ScopedCatalogText(const char* catalog, const char* key, const char* text, const char* shownWithout)
      : catalog_(catalog), key_(key), shownWithout_(shownWithout) {
    // A constructor cannot return the result, so it is kept for the caller to check through
    // Entered.
    entered_ = QORMsgCatalog::SetMessage(catalog, key, text);
  }
  ~ScopedCatalogText() { QORMsgCatalog::SetMessage(catalog_, key_, shownWithout_); }
  // A copy would enter the old text back at the end of its own scope, while the original is still
  // meant to be in force.
  ScopedCatalogText(const ScopedCatalogText&) = delete;
  ScopedCatalogText& operator=(const ScopedCatalogText&) = delete;
  HRESULT Entered() const { return entered_; }

 private:
  const char* catalog_;
  const char* key_;
  const char* shownWithout_;
  HRESULT entered_ = E_FAIL;
};

// Asks each of the five factories for each of the five editors, 25 pairs in all. The answer must
// be yes only where both loops stand on the same row.
TEST_F(ToolsEditorTest, EachFactoryServesItsOwnEditorOnly) {
  for (const PageName& page : kPages) {
    QORIGenericFactory_var factory = Factory(page.factoryInterface);
    ASSERT_TRUE(factory) << page.factoryInterface;
    for (const PageName& asked : kPages) {
      SCOPED_TRACE(std::string(page.factoryInterface) + " asked for " + asked.editor);
      EXPECT_EQ(factory->Support(asked.editor), &page == &asked);
    }
    EXPECT_FALSE(factory->Support(""));
    // The right name in lower case must be refused: names are compared with their case.
    EXPECT_FALSE(factory->Support("qorlinetypetoolseditor"));
  }
}

TEST_F(ToolsEditorTest, FactoriesAreFoundUnderTheUserSettingsManagerToo) {
  // With RTLD_NOLOAD the call only succeeds if the library is already in the process and does not
  // load it. It still adds a reference, which the dlclose at the end gives back.
  void* library = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  using MetaObject = const QORMetaClass* (*)();
  using ClassId = const IID& (*)();
  for (const PageName& page : kPages) {
    SCOPED_TRACE(page.factoryInterface);
    IID iid;
    // The identifier is looked up by name, so the test needs no header of the single factory
    // interfaces.
    ASSERT_EQ(QORDictionary::FindInterfaceByName(page.factoryInterface, iid), S_OK);
    QORBaseUnknown_var manager;
    manager.attach(new QORBaseUnknown());
    // A plain object is given its type name at run time. The query that follows must then find the
    // factory among the extensions of that name.
    manager->SetLateType("QORUserSettingsManager");
    QORIGenericFactory_var factory;
    ASSERT_EQ(manager->QueryInterface(iid, factory.put_void()), S_OK);
    ASSERT_TRUE(factory);
    EXPECT_TRUE(factory->Support(page.editor));
    QORBaseUnknown* created = factory->Create("QORIUserSettings");
    ASSERT_NE(created, nullptr);
    EXPECT_NE(QOREditor::FromInterface(created), nullptr);
    // A result of 0 shows that the created interface held the only reference and that the editor
    // is gone.
    EXPECT_EQ(created->Release(), 0u);

    // The factory class's exported statics: its identifier and meta-class.
    const std::string factoryClass = std::string(page.editor) + "Factory";
    // Builds the name as the C++ ABI writes it, with its length in front.
    // QORPerfoToolsEditorFactory has 26 letters, so the symbol looked up next is
    // _ZN26QORPerfoToolsEditorFactory10MetaObjectEv, where 10 is the length of MetaObject and v
    // stands for no parameters.
    const std::string mangled = std::to_string(factoryClass.size()) + factoryClass;
    auto meta = reinterpret_cast<MetaObject>(dlsym(library, ("_ZN" + mangled + "10MetaObjectEv").c_str()));
    auto id = reinterpret_cast<ClassId>(dlsym(library, ("_ZN" + mangled + "7ClassIdEv").c_str()));
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(meta()->GetName(), factoryClass.c_str());
    EXPECT_STREQ(meta()->GetFramework(), "VisualizationOptions");
    EXPECT_TRUE(meta()->GetIID() == id());
    // The class has an identifier of its own, different from that of the interface it implements.
    EXPECT_FALSE(id() == iid);
    // And each tie's meta-class.
    const std::string editorTie = std::string("TIEQORIUserSettings") + page.editor;
    // A tie is named from TIE, the interface and the class. Its meta-class carries that name, but
    // the identifier of the interface it ties.
    auto editorTieMeta = reinterpret_cast<MetaObject>(
        dlsym(library, ("_ZN" + std::to_string(editorTie.size()) + editorTie + "10MetaObjectEv").c_str()));
    ASSERT_NE(editorTieMeta, nullptr);
    EXPECT_STREQ(editorTieMeta()->GetName(), editorTie.c_str());
    EXPECT_TRUE(editorTieMeta()->GetIID() == IID_QORIUserSettings);
    const std::string factoryTie = std::string("TIE") + page.factoryInterface + factoryClass;
    auto factoryTieMeta = reinterpret_cast<MetaObject>(
        dlsym(library, ("_ZN" + std::to_string(factoryTie.size()) + factoryTie + "10MetaObjectEv").c_str()));
    ASSERT_NE(factoryTieMeta, nullptr);
    EXPECT_TRUE(factoryTieMeta()->GetIID() == iid);
    // Compares addresses: the tie's parent must be the very meta-class object that the factory
    // class exports.
    EXPECT_EQ(factoryTieMeta()->GetParent(), meta());
  }
  dlclose(library);
}

TEST_F(ToolsEditorTest, CreateAnswersOnlyTheEditorsInterfaces) {
  for (const PageName& page : kPages) {
    const char* factoryInterface = page.factoryInterface;
    SCOPED_TRACE(factoryInterface);
    QORIGenericFactory_var factory = Factory(factoryInterface);
    ASSERT_TRUE(factory);
    // An interface the editor does not answer, or no interface at all: the
    // editor is gone at once (the leak checker would see it otherwise).
    for (const char* name : {"VelmoVisualizationSettingAtt", "QORINoSuchInterface", ""})
      EXPECT_EQ(factory->Create(name), nullptr) << name;

    QORBaseUnknown* created = factory->Create("QORIUserSettings");
    ASSERT_NE(created, nullptr);
    QOREditor* editor = QOREditor::FromInterface(created);
    ASSERT_NE(editor, nullptr);
    // Each Create makes a new editor.
    QORBaseUnknown* second = factory->Create("QORIUserSettings");
    ASSERT_NE(second, nullptr);
    // Both editors are alive at this point, so different addresses really mean different objects.
    // Releasing the first one earlier could let the second reuse its address.
    EXPECT_NE(QOREditor::FromInterface(second), editor);
    // The interface holds the only reference: its release destroys the editor.
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(created->Release(), 0u);
  }
}

// The same editor is asked before and after the catalog entry is made. The second answer must be
// the new text, so the title is looked up on each call and not kept from the first.
TEST_F(ToolsEditorTest, TitlesComeFromTheEditorsCatalogWithBuiltInDefaults) {
  struct Row {
    const char* factoryInterface;
    const char* catalog;
    const char* defaultTitle;
  };
  const Row rows[] = {
      {"QORILinetypeToolsEditorFactory", "QORLinetypeToolsEditor", "Linetype"},
      {"QORINavigationToolsEditorFactory", "QORNavigationToolsEditor", "Navigation"},
      {"QORIPerfoToolsEditorFactory", "QORPerfoToolsEditor", "Performances"},
      {"QORIThicknessToolsEditorFactory", "QORThicknessToolsEditor", "Thickness"},
      {"QORIVisualizationToolsEditorFactory", "QORVisualizationToolsEditor", "Visualization"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.catalog);
    QORIUserSettings_var settings = NewEditor(row.factoryInterface);
    ASSERT_TRUE(settings);
    QOREditor* editor = QOREditor::FromInterface(settings.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetTitle().str(), row.defaultTitle);
    // Lasts for one pass of the loop. Its end enters the default title again, so that later tests
    // in this process see the usual text.
    const ScopedCatalogText title(row.catalog, "TabPage.Title", "Titre traduit", row.defaultTitle);
    ASSERT_TRUE(SUCCEEDED(title.Entered()));
    EXPECT_EQ(editor->GetTitle().str(), "Titre traduit");
  }
}

TEST_F(ToolsEditorTest, EditorsAnswerTheCommonQueries) {
  for (const PageName& page : kPages) {
    SCOPED_TRACE(page.editor);
    QORIUserSettings_var settings = NewEditor(page.factoryInterface);
    ASSERT_TRUE(settings);
    QOREditor* editor = QOREditor::FromInterface(settings.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->IsAvailable(), 1);
    int availability = 0;
    EXPECT_EQ(editor->GetAvailability(availability), S_OK);
    EXPECT_EQ(availability, 1);
    // Deactivating must succeed even for an editor whose page was never opened in a dialog.
    EXPECT_EQ(settings->Deactivate(), S_OK);
  }
}

TEST_F(ToolsEditorTest, UnknownPagesOpenNothing) {
  QOROptionsDialog dialog;
  // Both failures give -1: a factory that does not exist, and one that exists but does not support
  // the editor asked for. Neither may leave a page behind.
  EXPECT_EQ(dialog.OpenPage("QORINoSuchFactory", "QORThicknessToolsEditor"), -1);
  // A factory asked for another page's editor.
  EXPECT_EQ(dialog.OpenPage("QORIThicknessToolsEditorFactory", "QORLinetypeToolsEditor"), -1);
  EXPECT_EQ(dialog.GetPageCount(), 0);
}

// The Linetype editor acts on the linetype repository as a whole.
TEST_F(ToolsEditorTest, LinetypeEditorCommitsRollsBackAndResetsItsRepository) {
  // Starts from a stored repository without any value, so that "Probe" exists only through the
  // writes below.
  WriteStored("LinetypeRepository", json::object());
  QORSettingRepository* repository = QORSettingRepository::GetRepository("LinetypeRepository", 0, 1, nullptr);
  ASSERT_NE(repository, nullptr);
  QORApplicationFrame application;
  QORApplicationFrame::SetApplicationFrame(&application);
  QORIUserSettings_var settings = NewEditor("QORILinetypeToolsEditorFactory");
  ASSERT_TRUE(settings);

  const int32_t first = 7;
  ASSERT_EQ(repository->WriteSetting("Probe", &first, 1), S_OK);
  EXPECT_EQ(settings->Refresh(), S_OK);
  EXPECT_EQ(settings->Commit(), S_OK);
  // The commit asks the application frame for the busy cursor exactly once.
  EXPECT_EQ(application.GetBusyCursorCount(), 1);
  EXPECT_EQ(SavedValues("LinetypeRepository")["Probe"], json(7));

  // Takes 7 as the committed state. The rollback below must return to it from the 9 written next.
  repository->Commit(0);
  const int32_t second = 9;
  ASSERT_EQ(repository->WriteSetting("Probe", &second, 1), S_OK);
  EXPECT_EQ(settings->Rollback(), S_OK);
  int32_t read = 0;
  EXPECT_EQ(repository->ReadSetting("Probe", &read, 1), 1);
  EXPECT_EQ(read, 7);

  EXPECT_EQ(settings->ResetToAdminValues(), S_OK);
  // A result of 0 means that no value is stored. The reset removed "Probe" altogether instead of
  // giving it another value.
  EXPECT_EQ(repository->ReadSetting("Probe", &read, 1), 0);
  QORApplicationFrame::SetApplicationFrame(nullptr);
}

// Walks a widget tree: names, in order, with their state where they have one.
void Describe(const QORDlgObject* w, std::string& out) {
  // Writes the name, then + or - for a check button, then an opening sign that tells whether the
  // widget is sensitive, then its children, then a closing bracket. A sensitive, checked box named
  // Halo without children gives "Halo+()", an insensitive, unchecked one "Halo-[)".
  out += w->GetName();
  if (auto* check = dynamic_cast<const QORDlgCheckButton*>(w)) out += check->GetState() ? "+" : "-";
  out += w->IsSensitive() ? "(" : "[";
  for (const QORDlgObject* child : w->GetChildren()) Describe(child, out);
  out += ")";
}

TEST_F(ToolsEditorTest, LinetypePageRefreshChangesNothing) {
  QOROptionsDialog dialog;
  const int index = dialog.OpenPage("QORILinetypeToolsEditorFactory", "QORLinetypeToolsEditor");
  ASSERT_EQ(index, 0);
  QORDlgTabPage* page = dialog.GetTabPage(index);
  EXPECT_EQ(page->GetTitle().str(), "Linetype");
  QORDlgObject* frame = page->FindChild("QORLinetypeToolsEditor");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetStyle(), 0xC0001);
  std::string before, after;
  Describe(page, before);
  EXPECT_EQ(dialog.GetPageSettings(index)->Refresh(), S_OK);
  Describe(page, after);
  // Comparing the two texts catches a changed name, order, check state or sensitivity anywhere in
  // the page.
  EXPECT_EQ(before, after);
}

class ThicknessPageTest : public ToolsEditorTest {
 protected:
  // Tests here register layouts and application frames that live on their own stack. Clearing them
  // in TearDown also covers a test that an assertion ended early.
  void TearDown() override {
    QORFrmLayout::SetCurrentLayout(nullptr);
    QORApplicationFrame::SetApplicationFrame(nullptr);
  }

  // Opens the Thickness page in a dialog; the page's widgets are found by name.
  int Open(QOROptionsDialog& dialog) {
    // Remembers the page just opened. With several dialogs in one test, Widget and Cell look at
    // the last one.
    const int index = dialog.OpenPage("QORIThicknessToolsEditorFactory", "QORThicknessToolsEditor");
    page_ = dialog.GetTabPage(index);
    return index;
  }
  // Gives null when no page is open, when the name is unknown and when the widget is of another
  // type, so a caller checks one result for all three.
  template <class W>
  W* Widget(const char* name) const {
    return page_ ? dynamic_cast<W*>(page_->FindChild(name)) : nullptr;
  }
  std::string Cell(int row, int column) const {
    QORUnicodeString text;
    auto* list = Widget<QORDlgMultiList>("ThicknessList");
    if (!list || !list->GetColumnItem(column, text, row)) return "<none>";
    return text.str();
  }

  QORDlgTabPage* page_ = nullptr;
};

TEST_F(ThicknessPageTest, PageShowsTheFiftyFiveThicknesses) {
  // Stores 3 for all 55 thicknesses, so that the pixel column can only match if it was read from
  // the stored values.
  WriteStored("ThicknessRepository", {{"Pixel", json(std::vector<int>(55, 3))}});
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  EXPECT_EQ(page_->GetTitle().str(), "Thickness");
  auto* frame = Widget<QORDlgFrame>("QORThicknessToolsEditor");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetStyle(), 0xC0001);
  EXPECT_EQ(frame->GetResourceName(0), "QORThicknessToolsFrame");
  EXPECT_EQ(frame->GetResourceName(1), "");

  auto* list = Widget<QORDlgMultiList>("ThicknessList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetLineCount(), 55);
  for (int row = 0; row < 55; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(row, 0), std::to_string(row + 1));
    EXPECT_EQ(Cell(row, 1), "3");
  }
  // Sizes in millimetres are shown with two decimals in six characters.
  EXPECT_EQ(Cell(0, 2), "  0.13");
  EXPECT_EQ(list->GetColumnTitles().size(), 3u);
  EXPECT_EQ(list->GetColumnTitles()[1].str(), "Size in pixel");
  EXPECT_FALSE(list->IsColumnEditable(0));
  EXPECT_TRUE(list->IsColumnEditable(1));
  EXPECT_TRUE(list->IsColumnEditable(2));
  // The refresh after opening replaced the items.
  EXPECT_EQ(list->GetLastItemFlag(), 128);
}

TEST_F(ThicknessPageTest, CellEntriesAreCheckedBeforeTheyAreWritten) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* list = Widget<QORDlgMultiList>("ThicknessList");
  ASSERT_NE(list, nullptr);
  struct Row {
    int column;
    const char* typed;
    const char* shown;  // what the cell shows afterwards
  };
  // Thickness 10 starts at 1 pixel and 0.13 mm.
  const Row rows[] = {{1, "0", "1"},           {1, "17", "1"},        {1, "16", "16"},
                      {1, "abc", "16"},        {1, "4x", "16"},       {1, "-3", "16"},
                      {2, "999.99", "999.99"}, {2, "1000", "999.99"}, {2, "-1", "999.99"},
                      {2, "abc", "999.99"},    {2, "0", "0"},         {2, "1.5", "1.5"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("column ") + std::to_string(row.column) + " typed " + row.typed);
    // Editing succeeds even when the entry is refused afterwards. False is only given for a column
    // that cannot be edited, as in the number column below.
    ASSERT_TRUE(list->EditCell(9, row.column, row.typed));
    // An entry counts as accepted when the text shown afterwards is the text typed.
    if (std::string(row.shown) != row.typed) {
      // Refused: the stored size is shown again in the list's format.
      if (row.column == 1) {
        EXPECT_EQ(Cell(9, 1), row.shown);
      } else {
        char expected[32];
        // The list pads to six characters with two decimals, so the expected text is built with
        // the same format.
        std::snprintf(expected, sizeof expected, "%6.2f", std::stod(row.shown));
        EXPECT_EQ(Cell(9, 2), expected);
      }
    }
    // Checks the stored size in both cases. After a refused entry it must still be the earlier
    // value.
    if (row.column == 1)
      EXPECT_EQ(QORGetPixelThickness(10, 1), std::stoi(row.shown));
    else
      EXPECT_FLOAT_EQ(QORGetMMThickness(10, 1), std::stof(row.shown));
  }
  // The number column cannot be edited.
  EXPECT_FALSE(list->EditCell(9, 0, "3"));
  EXPECT_EQ(Cell(9, 0), "10");

  // OK saves the thickness repository.
  dialog.Ok();
  json saved = SavedValues("ThicknessRepository");
  ASSERT_TRUE(saved.is_object());
  // Index 9 is thickness 10. The last accepted entries were 16 pixels and 1.5 mm, and these must
  // be in the file.
  EXPECT_EQ(saved["Pixel"][9], json(16));
  EXPECT_NEAR(saved["MM"][9].get<double>(), 1.5, 1e-6);
}

TEST_F(ThicknessPageTest, CancelAndResetBringTheTableBack) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* list = Widget<QORDlgMultiList>("ThicknessList");
  ASSERT_NE(list, nullptr);
  // The edit reaches the settings at once, before any OK. Cancel therefore has to take 5 back to 1
  // in the settings, not just close the page.
  ASSERT_TRUE(list->EditCell(0, 1, "5"));
  EXPECT_EQ(QORGetPixelThickness(1, 1), 5);
  dialog.Cancel();
  EXPECT_EQ(QORGetPixelThickness(1, 1), 1);

  ASSERT_TRUE(list->EditCell(1, 1, "6"));
  dialog.Ok();
  // The 6 was already saved by the OK. A reset must undo saved values as well and bring thickness
  // 2 back to 2 pixels, both in the settings and on the page.
  ASSERT_EQ(dialog.Reset(0), S_OK);
  EXPECT_EQ(QORGetPixelThickness(2, 1), 2);
  EXPECT_EQ(Cell(1, 1), "2");  // the page shows the reset value
}

// Toggles the padlock twice and reads the lock from the repository each time, so the widget and
// the stored state must go together in both directions.
TEST_F(ThicknessPageTest, ThePadlockLocksTheTable) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* lock = Widget<QORDlgLock>("ThicknessLock");
  ASSERT_NE(lock, nullptr);
  QORSettingRepository* repository = QORGetThicknessRepository();
  ASSERT_NE(repository, nullptr);
  QORSettingInfo info;
  lock->Toggle();
  ASSERT_EQ(repository->GetInfo("Pixel", info), S_OK);
  EXPECT_TRUE(info.locked);
  lock->Toggle();
  ASSERT_EQ(repository->GetInfo("Pixel", info), S_OK);
  EXPECT_FALSE(info.locked);
}

TEST_F(ThicknessPageTest, WarningLabelsOnlyOverADisplayContext) {
  QORViewer* viewer = new QORViewer();
  QORFrmWindow window(viewer);
  viewer->Release();  // the window keeps its reference
  QORFrmLayout layout;
  layout.AddWindow(&window);
  QORVizDisplayContext context;
  struct Row {
    bool layout, currentWindow, displayContext, labels;
  };
  // Each row adds one more condition: a layout, a current window in it, a display context in its
  // viewer. The labels may only appear when all three are there.
  const Row rows[] = {{false, false, false, false},
                      {true, false, false, false},
                      {true, true, false, false},
                      {true, true, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.layout << row.currentWindow << row.displayContext);
    QORFrmLayout::SetCurrentLayout(row.layout ? &layout : nullptr);
    layout.SetCurrentWindow(row.currentWindow ? &window : nullptr);
    window.GetViewer()->GetVizViewer()->SetDisplayContext(row.displayContext ? &context : nullptr);
    // A new dialog for each row, so that the page is built under that row's conditions.
    QOROptionsDialog dialog;
    ASSERT_EQ(Open(dialog), 0);
    for (const char* name : {"WarningLabel1", "WarningLabel2", "WarningLabel3"})
      EXPECT_EQ(Widget<QORDlgLabel>(name) != nullptr, row.labels) << name;
  }
  // The context is a local object declared after the window and is destroyed before it, so the
  // viewer must let go of it first.
  window.GetViewer()->GetVizViewer()->SetDisplayContext(nullptr);
}

TEST_F(ThicknessPageTest, SystemFontsChangeAsksForARestart) {
  // Stores 1 first, so the box starts checked and the first toggle is known to switch it off.
  WriteStored("FrameGeneral", {{"SystemFonts", 1}});
  const ScopedCatalogText text("QORGeneralSettingsDialog", "NotifyMode.Basic.Text",
                               "Restart /p1 to use the new fonts.",
                               "Restart your application to take the modifications into account.");
  ASSERT_TRUE(SUCCEEDED(text.Entered()));
  QORApplicationFrame application;
  application.SetApplicationName("Orrin Designer");
  QORApplicationFrame::SetApplicationFrame(&application);

  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* check = Widget<QORDlgCheckButton>("SystemFonts");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->GetState());
  QORSettingRepository* frameGeneral = QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  ASSERT_NE(frameGeneral, nullptr);

  // The count covers the whole process, so the checks below use differences from this value.
  const int shown = QORDlgNotify::GetShownCountForTest();
  check->Toggle();  // unchecked
  int32_t value = -1;
  // Found and already 0, although no OK was pressed: this box writes its setting as soon as it is
  // toggled.
  EXPECT_EQ(frameGeneral->ReadSetting("SystemFonts", &value, 1), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
  auto* notify = Widget<QORDlgNotify>("NotifyMode");
  ASSERT_NE(notify, nullptr);
  // The /p1 of the catalog text has been replaced by the name of the application frame.
  EXPECT_EQ(notify->GetText().str(), "Restart Orrin Designer to use the new fonts.");
  EXPECT_EQ(notify->GetStyle(), 0x8100200);
  QORDlgObject::ProcessDelayedDestructions();

  check->Toggle();  // checked again: written and notified again
  EXPECT_EQ(frameGeneral->ReadSetting("SystemFonts", &value, 1), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 2);
  QORDlgObject::ProcessDelayedDestructions();

  // Reset to the administrator's values takes "SystemFonts" back too.
  check->Toggle();
  // The toggle before had stored 0. After the reset no value is stored at all, which the box shows
  // as on.
  ASSERT_EQ(dialog.Reset(0), S_OK);
  EXPECT_EQ(frameGeneral->ReadSetting("SystemFonts", &value, 1), 0);
  EXPECT_TRUE(check->GetState());  // nothing stored: shown as on
}

TEST_F(ThicknessPageTest, WithoutFrameGeneralTheBoxShowsOnAndWritesNothing) {
  // An unreadable file makes the repository unavailable.
  {
    std::ofstream out(folder_.path() / "FrameGeneral.QORSetting");
    out << "{ not json";
  }
  // Read as a new session would: fails if the process loaded it before.
  QORSettingRepository::ReloadAllForTest();
  // Makes sure that the broken file really took the repository away; without this the rest would
  // test the ordinary case.
  ASSERT_EQ(QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr), nullptr);
  // Recording covers only the opening of the page, so that the one report expected below can only
  // come from there.
  QORCheckTestLog::Start();
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  const std::vector<QORCheckReport> reports = QORCheckTestLog::Reports();
  QORCheckTestLog::Stop();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].expression, "ExpressionCheck:frameGeneral");
  // The line number is that of the check in the checked source, so this value has to follow when
  // lines move there.
  EXPECT_EQ(reports[0].line, 44);

  auto* check = Widget<QORDlgCheckButton>("SystemFonts");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->GetState());
  const int shown = QORDlgNotify::GetShownCountForTest();
  check->Toggle();
  EXPECT_EQ(QORDlgNotify::GetShownCountForTest(), shown + 1);
  // The default text, as no application frame names the application.
  auto* notify = Widget<QORDlgNotify>("NotifyMode");
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(notify->GetText().str(), "Restart your application to take the modifications into account.");
  // Toggling the box must not bring the unavailable repository into being.
  EXPECT_EQ(QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr), nullptr);
  // Nothing else is lost: the thickness table still works.
  ASSERT_TRUE(Widget<QORDlgMultiList>("ThicknessList")->EditCell(0, 1, "2"));
  EXPECT_EQ(QORGetPixelThickness(1, 1), 2);
}

// The Visualization page over two windows, one with a 3D viewer and one with
// a 2D viewer, while a document is open.
class VisualizationPageTest : public ToolsEditorTest {
 protected:
  void SetUp() override {
    // The base fixture goes first; what follows adds viewers, windows, a layout and an editor on
    // top of it.
    ToolsEditorTest::SetUp();
    // The fixture keeps the references from new for itself and releases them in TearDown, so the
    // viewers can still be read whatever the windows do with theirs.
    viewer3D_ = new QOR3DViewer();
    viewer2D_ = new QORViewer();
    window3D_ = std::make_unique<QORFrmWindow>(viewer3D_);
    window2D_ = std::make_unique<QORFrmWindow>(viewer2D_);
    layout_.AddWindow(window3D_.get());
    layout_.AddWindow(nullptr);  // an empty entry is skipped
    layout_.AddWindow(window2D_.get());
    QORFrmLayout::SetCurrentLayout(&layout_);
    QORFrmEditor::SetCurrentEditor(&editor_);
    // The kernel's default dynamic quality serves the whole process: each
    // test starts from the kernel's own and puts back what it found.
    dynamicQuality_ = QORVisRenderingQualityManager::GetDefaultDynamicQuality(0);
    // A default-constructed value gives a known start, so that tests can check single bits of the
    // quality words.
    QORVisRenderingQualityManager::SetDefaultDynamicQuality(QORVisDynamicRenderingQualityData{});
  }
  // Takes the layout and the editor out of use before the windows are destroyed, and destroys the
  // windows before the fixture gives up its viewers.
  void TearDown() override {
    QORVisRenderingQualityManager::SetDefaultDynamicQuality(dynamicQuality_);
    QORVisBaseEnv::SetNewQualityMgtActive(false);
    QORFrmEditor::SetCurrentEditor(nullptr);
    QORFrmLayout::SetCurrentLayout(nullptr);
    window3D_.reset();
    window2D_.reset();
    viewer3D_->Release();
    viewer2D_->Release();
  }

  int Open(QOROptionsDialog& dialog) {
    const int index = dialog.OpenPage("QORIVisualizationToolsEditorFactory", "QORVisualizationToolsEditor");
    page_ = dialog.GetTabPage(index);
    return index;
  }
  QORDlgObject* Find(const char* name) const { return page_ ? page_->FindChild(name) : nullptr; }

  // What a commit can have pushed into a viewer and its window.
  struct Pushed {
    // True when entry 251 of the viewer's colour map has been filled, which serves as the sign
    // that the colours were pushed.
    bool colorMap;
    int draws, backgroundChanges, envInvalidations, highlightColorUpdates;
  };
  // The colour itself is thrown away, since only whether the entry exists matters here. A viewer
  // without a support counts as having no highlight updates.
  static Pushed Of(QORViewer* viewer, const QORFrmWindow& window) {
    float r, g, b;
    return {viewer->GetQORColormap()->GetColor(251, r, g, b), viewer->GetDrawCount(),
            window.GetBackgroundChanges(), viewer->GetInfiniteEnvInvalidations(),
            viewer->GetSupport() ? viewer->GetSupport()->GetHighlightColorUpdates() : 0};
  }
  // Compares with zero and not with an earlier state. That works because the viewers and windows
  // are new for each test.
  void ExpectNothingPushed() {
    for (auto [viewer, window] :
         {std::pair{viewer3D_, window3D_.get()}, std::pair{viewer2D_, window2D_.get()}}) {
      const Pushed p = Of(viewer, *window);
      EXPECT_FALSE(p.colorMap);
      EXPECT_EQ(p.draws, 0);
      EXPECT_EQ(p.backgroundChanges, 0);
      EXPECT_EQ(p.envInvalidations, 0);
      EXPECT_EQ(p.highlightColorUpdates, 0);
    }
  }

  QORViewer* viewer3D_ = nullptr;
  QORViewer* viewer2D_ = nullptr;
  std::unique_ptr<QORFrmWindow> window3D_, window2D_;
  QORFrmLayout layout_;
  QORFrmEditor editor_;
  QORVisDynamicRenderingQualityData dynamicQuality_;
  QORDlgTabPage* page_ = nullptr;
};

TEST_F(VisualizationPageTest, PageHoldsItsOptionFramesInOneColumn) {
  struct Row {
    int look;
    bool antiAliasing;
    int lastRow;
  };
  // Look 2 has the anti-aliasing frame and look 1 does not. The missing frame moves the later ones
  // up by one: VMMFrame from row 10 to 9 and OFFrames from 6 to 5.
  for (const Row& row : {Row{2, true, 10}, Row{1, false, 9}}) {
    SCOPED_TRACE(row.look);
    // The look must be set before the page opens, since it decides which frames are built.
    QORDlgSetVisLookForTest(row.look);
    QOROptionsDialog dialog;
    ASSERT_EQ(Open(dialog), 0);
    EXPECT_EQ(page_->GetTitle().str(), "Visualization");
    QORDlgObject* frame = Find("QORVisualizationToolsEditor");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStyle(), 0xC0001);
    const char* names[] = {"ColFrame", "HighlightFrame", "PreHighlightFrame", "GlowPoliteFrame", "DepFrame"};
    // The first five frames stand before the optional one and keep rows 0 to 4 in both looks.
    for (int i = 0; i < 5; ++i) {
      ASSERT_NE(Find(names[i]), nullptr) << names[i];
      EXPECT_EQ(Find(names[i])->GetGridConstraints().row, i) << names[i];
    }
    EXPECT_EQ(Find("AAlFrame") != nullptr, row.antiAliasing);
    ASSERT_NE(Find("VMMFrame"), nullptr);
    EXPECT_EQ(Find("VMMFrame")->GetGridConstraints().row, row.lastRow);
    EXPECT_EQ(Find("OFFrames")->GetGridConstraints().row, row.lastRow - 4);
  }
}

TEST_F(VisualizationPageTest, HighlightAndAntiAliasingChosenOnThePageReachTheViewers) {
  QORDlgSetVisLookForTest(2);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // The user picks the advanced highlight and switches edge anti-aliasing on.
  QORDlgObject* highlightFrame = Find("HighlightFrame");
  ASSERT_NE(highlightFrame, nullptr);
  // Searched inside the highlight frame and not in the whole page, because the pre-highlight frame
  // has a button of the same name.
  auto* advanced = dynamic_cast<QORDlgRadioButton*>(highlightFrame->FindChild("AdvancedButton"));
  ASSERT_NE(advanced, nullptr);
  advanced->Click();
  auto* edges = dynamic_cast<QORDlgCheckButton*>(Find("EdgesLines"));
  ASSERT_NE(edges, nullptr);
  // Toggle only inverts the state, so the box must be known to be off for the next line to switch
  // it on.
  ASSERT_FALSE(edges->GetState());
  edges->Toggle();
  dialog.Ok();
  for (QORViewer* viewer : {viewer3D_, viewer2D_}) {
    ASSERT_NE(viewer->GetSupport(), nullptr);
    // The button for the advanced highlight stands for mode 1, and rendering data 0 is the
    // highlight, not the pre-highlight.
    EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(0).GetMode(), 1);
    EXPECT_EQ(viewer->GetSupport()->GetHighlightColorUpdates(), 1);
  }
  EXPECT_EQ(viewer3D_->GetAntiAliasingMode(), 1);
  const json saved = SavedValues("VisualizationRepository");
  EXPECT_EQ(saved["HighlightMode"], json(1));
  EXPECT_EQ(saved["AntiAliasingMode"], json(true));

  // Switching it off again on the page reaches the viewers at the next OK.
  edges->Toggle();
  dialog.Ok();
  EXPECT_EQ(viewer3D_->GetAntiAliasingMode(), 0);
}

TEST_F(VisualizationPageTest, RefreshPutsEachStoredValueIntoItsFrame) {
  QORDlgSetVisLookForTest(2);
  ASSERT_EQ(QORSetHighlightMode(2), S_OK);
  ASSERT_EQ(QORSetPreHighlightMode(1), S_OK);
  ASSERT_EQ(QORSetAntiAliasingMode(1), S_OK);
  ASSERT_EQ(QORSetAntiAliasingOffset(0.5f), S_OK);
  ASSERT_EQ(QORSetAllZBufferElementMode(0), S_OK);
  ASSERT_EQ(QORSetStaticBatchingMode(1), S_OK);
  ASSERT_EQ(QORSetUnloadMemoryFromGPU(1), S_OK);
  ASSERT_EQ(QORSetMeshCompressionNormalEnable(0), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);  // opening refreshes the page
  // Takes the frame as well as the button, because both highlight frames use the same button
  // names.
  auto radio = [this](const char* frame, const char* name) {
    QORDlgObject* f = Find(frame);
    auto* r = f ? dynamic_cast<QORDlgRadioButton*>(f->FindChild(name)) : nullptr;
    return r && r->GetState();
  };
  auto checked = [this](const char* name) {
    auto* c = dynamic_cast<QORDlgCheckButton*>(Find(name));
    return c && c->GetState();
  };
  // Highlight mode 2 selects the polite button, while pre-highlight mode 1 selects the advanced
  // one. Different modes show that the two frames are not mixed up.
  EXPECT_TRUE(radio("HighlightFrame", "PoliteButton"));
  EXPECT_FALSE(radio("HighlightFrame", "BasicButton"));
  EXPECT_TRUE(radio("PreHighlightFrame", "AdvancedButton"));
  EXPECT_TRUE(checked("EdgesLines"));
  auto* offset = dynamic_cast<QORDlgSpinner*>(Find("EdgesLinesSpinner"));
  ASSERT_NE(offset, nullptr);
  EXPECT_DOUBLE_EQ(offset->GetValue(), 0.5);
  EXPECT_FALSE(checked("AZBCheckButton"));
  EXPECT_TRUE(checked("BatchCheckButton"));
  EXPECT_TRUE(checked("UnloadMemoryFromGPUCheckButton"));
  EXPECT_FALSE(checked("MeshCompressionNormalEnableCheckButton"));
}

// These four settings change nothing that an open viewer shows, so OK must save them without a
// redraw or any other push.
TEST_F(VisualizationPageTest, SettingsThatNoViewerShowsOnlySave) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetOpaqueFaces(1), S_OK);
  ASSERT_EQ(QORSetDisplayCurrentScale(0), S_OK);
  ASSERT_EQ(QORSetStaticBatchingMode(1), S_OK);
  ASSERT_EQ(QORSetPreselectedElementLinetype(5), S_OK);
  dialog.Ok();
  ExpectNothingPushed();
  json saved = SavedValues("VisualizationRepository");
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["PreselectedElementLinetype"], json(5));
  // One OK saves both repositories the page works on, even though FrameGeneral was not changed
  // here.
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "FrameGeneral.QORSetting"));
  // Committing again without change saves again and pushes nothing.
  std::filesystem::remove(folder_.path() / "VisualizationRepository.QORSetting");
  dialog.Ok();
  ExpectNothingPushed();
  // The file was removed above, so its presence proves that the second OK wrote it again without a
  // change.
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

TEST_F(VisualizationPageTest, EdgeRatioChangeOnlyRedraws) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetSharpeSmoothEdgesRatio(40), S_OK);
  dialog.Ok();
  for (auto [viewer, window] :
       {std::pair{viewer3D_, window3D_.get()}, std::pair{viewer2D_, window2D_.get()}}) {
    const Pushed p = Of(viewer, *window);
    EXPECT_EQ(p.draws, 1);
    EXPECT_EQ(p.backgroundChanges, 0);
    EXPECT_EQ(p.envInvalidations, 0);
    EXPECT_EQ(viewer->GetSupport()->GetNbJitteringSamples(), 0);
    // The colour map keeps the colours of the settings.
    float r = -1, g = -1, b = -1;
    // Entry 251 may still be empty here. If it is filled, it must hold yellow, the colour from the
    // settings, and nothing else.
    if (viewer->GetQORColormap()->GetColor(251, r, g, b)) {
      EXPECT_FLOAT_EQ(r, 1.0f);
      EXPECT_FLOAT_EQ(g, 1.0f);
      EXPECT_FLOAT_EQ(b, 0.0f);
    }
  }
}

TEST_F(VisualizationPageTest, ColoursReachEveryViewersColourMap) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // 255, 0 and 51 divided by 255 arrive in the colour map as 1.0, 0.0 and 0.2.
  ASSERT_EQ(QORSetSelectedElementRGB(255, 0, 51), S_OK);
  dialog.Ok();
  for (QORViewer* viewer : {viewer3D_, viewer2D_}) {
    float r = -1, g = -1, b = -1;
    ASSERT_TRUE(viewer->GetQORColormap()->GetColor(251, r, g, b));
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    EXPECT_TRUE(viewer->GetQORColormap()->GetColor(239, r, g, b));  // the other four go too
    EXPECT_EQ(viewer->GetSupport()->GetHighlightColorUpdates(), 1);
    // New colours go in through the colour map and a highlight update; the page asks for no redraw
    // on top.
    EXPECT_EQ(viewer->GetDrawCount(), 0);
  }
  EXPECT_EQ(window3D_->GetBackgroundChanges(), 0);
}

TEST_F(VisualizationPageTest, FullSceneModeSetsJitterAndDynamicQuality) {
  struct Row {
    int mode, aaOnSSAO, aaDynamic;
    int samples, ssao;
    uint32_t dynamicOff;
  };
  // Mode 3 gives 4 jitter samples, mode 5 gives 16 and mode 7 none. In mode 7 the viewers also get
  // 0 for ambient occlusion although the setting is 1. The off bit is 0 only in the first row,
  // where there are samples and the dynamic setting is on; the second lacks samples and the third
  // has the setting off.
  const Row rows[] = {{3, 1, 1, 4, 1, 0}, {7, 1, 1, 0, 0, 1}, {5, 1, 0, 16, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    QOROptionsDialog dialog;
    ASSERT_EQ(Open(dialog), 0);
    ASSERT_EQ(QORSetFullSceneAntiAliasingMode(row.mode), S_OK);
    ASSERT_EQ(QORSetAAOnSSAO(row.aaOnSSAO), S_OK);
    ASSERT_EQ(QORSetAADynamic(row.aaDynamic), S_OK);
    // The viewers stay the same for all rows and their counts keep growing, so each row is
    // measured against its own start.
    const int invalidations = viewer2D_->GetInfiniteEnvInvalidations();
    dialog.Ok();
    for (QORViewer* viewer : {viewer3D_, viewer2D_}) {
      EXPECT_EQ(viewer->GetSupport()->GetNbJitteringSamples(), row.samples);
      EXPECT_EQ(viewer->GetSupport()->GetAAOnSSAO(), row.ssao);
    }
    EXPECT_EQ(viewer2D_->GetInfiniteEnvInvalidations(), invalidations + 1);
    // Bit 0 of word 1 set means that anti-aliasing is off in the default dynamic quality.
    EXPECT_EQ(QORVisRenderingQualityManager::GetDefaultDynamicQuality(0).words[1] & 1u, row.dynamicOff);
  }
}

TEST_F(VisualizationPageTest, NewQualityManagementLeavesJitterAlone) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // Without the new quality management this mode would give 4 jitter samples, as
  // FullSceneModeSetsJitterAndDynamicQuality shows. Here the count must stay 0.
  ASSERT_EQ(QORSetFullSceneAntiAliasingMode(3), S_OK);
  ASSERT_EQ(QORSetBackgroundRGB(0, 51, 255), S_OK);
  dialog.Ok();
  QORVisBaseEnv::SetNewQualityMgtActive(false);
  EXPECT_EQ(viewer3D_->GetSupport()->GetNbJitteringSamples(), 0);
  EXPECT_EQ(QORVisRenderingQualityManager::GetDefaultDynamicQuality(0).words[1], 0u);
  // The rest of the commit still works: the environment is invalidated and the new background
  // reaches both windows, with 51 as 0.2 and 255 as 1.0.
  EXPECT_EQ(viewer3D_->GetInfiniteEnvInvalidations(), 1);
  EXPECT_EQ(window3D_->GetBackgroundChanges(), 1);
  EXPECT_FLOAT_EQ(window3D_->GetBackgroundColor()[1], 0.2f);
  EXPECT_FLOAT_EQ(window2D_->GetBackgroundColor()[2], 1.0f);
}

TEST_F(VisualizationPageTest, ResetPushesEverythingAtTheNextCommit) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // No setting is changed by hand here. The reset alone makes the next OK push colours,
  // background, environment and a redraw, as if all of them had changed.
  ASSERT_EQ(dialog.Reset(0), S_OK);
  dialog.Ok();
  for (auto [viewer, window] :
       {std::pair{viewer3D_, window3D_.get()}, std::pair{viewer2D_, window2D_.get()}}) {
    const Pushed p = Of(viewer, *window);
    EXPECT_TRUE(p.colorMap);
    EXPECT_EQ(p.draws, 1);
    EXPECT_EQ(p.backgroundChanges, 1);
    EXPECT_EQ(p.envInvalidations, 1);
  }
  // The flag went with that commit.
  dialog.Ok();
  EXPECT_EQ(viewer3D_->GetDrawCount(), 1);
}

TEST_F(VisualizationPageTest, WithoutDocumentOnlyWindowsChange) {
  QORFrmEditor::SetCurrentEditor(nullptr);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetBackgroundRGB(0, 0, 0), S_OK);
  ASSERT_EQ(QORSetSelectedElementRGB(1, 2, 3), S_OK);
  dialog.Ok();
  float r, g, b;
  // The colours belong to the viewers and stay away without a document, while the background
  // belongs to the window and is still changed.
  EXPECT_FALSE(viewer3D_->GetQORColormap()->GetColor(251, r, g, b));
  EXPECT_EQ(window3D_->GetBackgroundChanges(), 1);
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

TEST_F(VisualizationPageTest, GlowHighlightModeShowsInTheGlowFrame) {
  // Mode 3 has no radio button in the highlight frame. It is shown by the checked box in the glow
  // frame, and the radio buttons become insensitive.
  ASSERT_EQ(QORSetHighlightMode(3), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);  // opening refreshes the page
  auto* glow = dynamic_cast<QORDlgCheckButton*>(Find("HigElementActivationButton"));
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->GetState());
  QORDlgObject* highlight = Find("HighlightFrame");
  ASSERT_NE(highlight, nullptr);
  int radios = 0;
  // A std::function, because the lambda has to call itself for the children of each child.
  std::function<void(QORDlgObject*)> walk = [&](QORDlgObject* w) {
    for (QORDlgObject* child : w->GetChildren()) {
      if (dynamic_cast<QORDlgRadioButton*>(child)) {
        ++radios;
        EXPECT_FALSE(child->IsSensitive()) << child->GetName();
      }
      walk(child);
    }
  };
  walk(highlight);
  // Guards the loop above: if the walk found no radio buttons, its checks would not run at all.
  EXPECT_EQ(radios, 3);
}

TEST_F(VisualizationPageTest, CancelRollsBothRepositoriesBack) {
  // Stores 0 as the state the cancel has to return to, so that the 1 written below stands out.
  WriteStored("FrameGeneral", {{"ProjectionType.Default", 0}});
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetBorderEdgesThickness(4), S_OK);
  QORSettingRepository* frameGeneral = QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  ASSERT_NE(frameGeneral, nullptr);
  const int32_t perspective = 1;
  ASSERT_EQ(frameGeneral->WriteSetting("ProjectionType.Default", &perspective, 1), S_OK);
  dialog.Cancel();
  // One cancel takes both repositories back: the thickness to 1 here, and the projection type to 0
  // below.
  EXPECT_EQ(QORGetBorderEdgesThickness(), 1);
  int32_t value = -1;
  EXPECT_EQ(frameGeneral->ReadSetting("ProjectionType.Default", &value, 1), 1);
  EXPECT_EQ(value, 0);
}

TEST_F(PerfoPageTest, RowsWithoutNewQualityManagement) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  EXPECT_EQ(page_->GetTitle().str(), "Performances");
  const char* rows[] = {
      "PerfoAccuracy",      "Perfo2DAccuracy",      "PerfoLOD",  "PerfoCull",           "PerfoTransparency",
      "PerfoMiscellaneous", "PerfoBackFaceCulling", "PerfoHalo", "PerfoAccuratePicking"};
  // The position in the array is the expected row, so the order of the names matters.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Row(rows[i]), i) << rows[i];
  EXPECT_EQ(Find("QualityMgt"), nullptr);
  // Outside capture and replay, the transparency row is the plain variant.
  EXPECT_NE(Find("MediumRadioButtonNRE"), nullptr);
  EXPECT_EQ(dynamic_cast<QORDlgFrame*>(Find("QORPerfoToolsEditor"))->GetResourceName(0),
            "QORPerfoToolsFrame");
}

TEST_F(PerfoPageTest, AccuracyChangeIsCommittedOnce) {
  QORVisManager* manager = QORVisManager::GetVisManager();
  ASSERT_NE(manager, nullptr);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // The manager serves the whole process, so commits are counted from here. The first OK adds one,
  // and the second adds none because the accuracy is the same by then.
  const int before = manager->GetCommitCount();
  ASSERT_EQ(QORSetViz3DCurveAccuracy(0.5f), S_OK);
  dialog.Ok();
  EXPECT_EQ(manager->GetCommitCount(), before + 1);
  dialog.Ok();
  EXPECT_EQ(manager->GetCommitCount(), before + 1);
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

TEST_F(PerfoPageTest, CommitPushesPickingCullingAndUndo) {
  // The setting is a percentage and the viewer takes a fraction: 50 arrives as 0.5.
  ASSERT_EQ(QORSetCullVanishingRatio(50.0f), S_OK);
  ASSERT_EQ(QORSetPickingWindowSize(9), S_OK);
  ASSERT_EQ(QORSetTransparencyMode(1), S_OK);
  ASSERT_EQ(QORSetStaticCull(4), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  struct Row {
    int undoMode;
    bool locked;
  };
  // Undo mode 0 locks undo and redo, and mode 1 frees them. This order also leaves them unlocked
  // at the end.
  for (const Row& row : {Row{0, true}, Row{1, false}}) {
    SCOPED_TRACE(row.undoMode);
    ASSERT_EQ(QORSetUndoMode(row.undoMode), S_OK);
    dialog.Ok();
    EXPECT_EQ(QORVudIsUndoRedoLocked(), row.locked);
  }
  for (QORViewer* viewer : {viewer3D_, viewer2D_}) {
    EXPECT_FLOAT_EQ(viewer->GetCullVanishingRatio(), 0.5f);
    EXPECT_EQ(viewer->GetPickWindowSize(), 9);
    EXPECT_EQ(viewer->GetStaticCull(), 4);
    EXPECT_EQ(viewer->GetSupport()->GetLightViewerMode(), 1);
    // One redraw for each of the two OKs of the loop, although only the undo mode changed between
    // them.
    EXPECT_EQ(viewer->GetDrawCount(), 2);
  }
  // Transparency is a 3D matter.
  EXPECT_EQ(viewer3D_->GetTransparencyMode(), 1);
  EXPECT_EQ(viewer2D_->GetTransparencyMode(), 0);
  // Dynamic outlines are off in the default dynamic quality.
  EXPECT_EQ(QORVisRenderingQualityManager::GetDefaultDynamicQuality(0).words[4] & 1u, 1u);
}

TEST_F(PerfoPageTest, QualityPickingAndLevelOfDetailChosenOnThePageReachTheViewers) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* staticLod = dynamic_cast<QORDlgSlider*>(Find("StaticSlider"));
  auto* dynamicLod = dynamic_cast<QORDlgSlider*>(Find("DynamicSlider"));
  auto* dynamicCull = dynamic_cast<QORDlgSpinner*>(Find("DynamicCullSpinner"));
  auto* picking = dynamic_cast<QORDlgSpinner*>(Find("PickingWindowSizeSpinner"));
  auto* accurate = dynamic_cast<QORDlgCheckButton*>(Find("AccuratePicking"));
  // Checked together and fatal, as the lines below use all five pointers.
  ASSERT_TRUE(staticLod && dynamicLod && dynamicCull && picking && accurate);
  staticLod->Drag(2.5);
  dynamicLod->Drag(12.5);
  dynamicCull->Enter(9);
  picking->Enter(7);
  // The starting state is left open, so the box is toggled only if it is still off.
  if (!accurate->GetState()) accurate->Toggle();
  dialog.Ok();
  // The session's dynamic quality, and each viewer's.
  EXPECT_FLOAT_EQ(QORVizViewer::GetSessionDynamicLOD(), 12.5f);
  EXPECT_EQ(QORVizViewer::GetSessionDynamicCull(), 9);
  EXPECT_FLOAT_EQ(viewer3D_->GetStaticLOD(), 2.5f);
  EXPECT_FLOAT_EQ(viewer3D_->GetDynamicLOD(), 12.5f);
  EXPECT_EQ(viewer3D_->GetDynamicCull(), 9);
  for (QORViewer* viewer : {viewer3D_, viewer2D_}) {
    EXPECT_EQ(viewer->GetPickWindowSize(), 7);
    EXPECT_EQ(viewer->GetAccuratePickMode(), 1);
  }
  const json saved = SavedValues("VisualizationRepository");
  EXPECT_EQ(saved["PickingWindowSize"], json(7));
  EXPECT_EQ(saved["DynamicCull"], json(9));
}

TEST_F(PerfoPageTest, ResetDropsThisPagesSettingsAndKeepsTheOtherPages) {
  ASSERT_EQ(QORSetStaticLOD(4.0f), S_OK);
  ASSERT_EQ(QORSetPickingWindowSize(9), S_OK);
  ASSERT_EQ(QORSetGravity(1), S_OK);
  ASSERT_EQ(QORSetMouseSpeedValue(3), S_OK);
  ASSERT_EQ(QORSetBackgroundRGB(1, 2, 3), S_OK);
  // Saves first, so that the reset has to deal with values already in the file and not only with
  // changes in memory.
  ASSERT_EQ(QORSaveVisualizationRepository(), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  auto* picking = dynamic_cast<QORDlgSpinner*>(Find("PickingWindowSizeSpinner"));
  ASSERT_NE(picking, nullptr);
  EXPECT_EQ(picking->GetValue(), 9);
  ASSERT_EQ(dialog.Reset(0), S_OK);
  // The page shows the administrator's values again.
  EXPECT_EQ(picking->GetValue(), QORGetPickingWindowSize());
  EXPECT_NE(picking->GetValue(), 9);
  dialog.Ok();
  const json saved = SavedValues("VisualizationRepository");
  ASSERT_TRUE(saved.is_object());
  // The keys of this page must be missing from the file, not written with default values. The
  // gravity, mouse speed and background of other pages stay as saved.
  EXPECT_FALSE(saved.contains("StaticLOD"));
  EXPECT_FALSE(saved.contains("PickingWindowSize"));
  EXPECT_EQ(saved["Gravity"], json(true));
  EXPECT_EQ(saved["MouseSpeedValue"], json(3));
  EXPECT_EQ(saved["BackgroundRGB"], json({1, 2, 3}));
}

// Each setting gets a value of its own, so a value put into the wrong widget would be noticed.
TEST_F(PerfoPageTest, RefreshPutsEachStoredValueIntoItsFrame) {
  ASSERT_EQ(QORSetStaticLOD(1.5f), S_OK);
  ASSERT_EQ(QORSetDynamicLOD(6.0f), S_OK);
  ASSERT_EQ(QORSetStaticCull(11), S_OK);
  ASSERT_EQ(QORSetDynamicCull(12), S_OK);
  ASSERT_EQ(QORSetPickingWindowSize(8), S_OK);
  ASSERT_EQ(QORSetAccuratePickingWindowSize(3), S_OK);
  ASSERT_EQ(QORSetAccuratePickingMode(1), S_OK);
  ASSERT_EQ(QORSetIsoparGenerationMode(1), S_OK);
  ASSERT_EQ(QORSetNbIsopars(4), S_OK);
  ASSERT_EQ(QORSetTwoSideLightingMode(0), S_OK);
  ASSERT_EQ(QORSetHaloMode(1), S_OK);
  ASSERT_EQ(QORSetBackFaceCullingMode(2), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);  // opening refreshes the page
  struct Row {
    const char* widget;
    double value;
  };
  const Row values[] = {
      {"StaticSlider", 1.5},      {"DynamicSlider", 6.0},          {"StaticCullSpinner", 11},
      {"DynamicCullSpinner", 12}, {"PickingWindowSizeSpinner", 8}, {"AccuratePickingWindowSizeSpinner", 3},
      {"PerfoNbIsopars", 4}};
  for (const Row& row : values) {
    SCOPED_TRACE(row.widget);
    QORDlgObject* w = Find(row.widget);
    ASSERT_NE(w, nullptr);
    // Sliders and spinners read their value through different methods, so the type decides which
    // is called. A widget of any other type is reported as a failure.
    if (auto* slider = dynamic_cast<QORDlgSlider*>(w))
      EXPECT_DOUBLE_EQ(slider->GetCurrentValue(), row.value);
    else if (auto* spinner = dynamic_cast<QORDlgSpinner*>(w))
      EXPECT_DOUBLE_EQ(spinner->GetValue(), row.value);
    else
      ADD_FAILURE() << "not a value widget";
  }
  struct Check {
    const char* widget;
    bool state;
  };
  // Back face culling mode 2 shows as the general box checked and the box for solids unchecked.
  const Check checks[] = {{"AccuratePicking", true},  {"PerfoIsopar", true},
                          {"TwoSideLighting", false}, {"Halo", true},
                          {"BackFaceCulling", true},  {"BackFaceCullingOnSolids", false}};
  for (const Check& row : checks) {
    SCOPED_TRACE(row.widget);
    auto* box = dynamic_cast<QORDlgCheckButton*>(Find(row.widget));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetState(), row.state);
  }
}

TEST_F(PerfoPageTest, WithoutDocumentUndoAndViewersAreLeftAlone) {
  QORFrmEditor::SetCurrentEditor(nullptr);
  // Mode 0 would lock undo and redo at the OK if a document were open. Without one the lock is
  // left alone, but the settings are still saved.
  ASSERT_EQ(QORSetUndoMode(0), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  dialog.Ok();
  EXPECT_FALSE(QORVudIsUndoRedoLocked());
  EXPECT_EQ(viewer3D_->GetDrawCount(), 0);
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

TEST_F(PerfoPageTest, RollbackTouchesTheQualityRepositoryOnlyUnderNewQualityManagement) {
  for (bool newQuality : {false, true}) {
    SCOPED_TRACE(newQuality);
    QORVisBaseEnv::SetNewQualityMgtActive(newQuality);
    // Works on the editor alone, without opening its page, and creates a new one for each state of
    // the switch.
    QORIUserSettings_var settings = NewEditor("QORIPerfoToolsEditorFactory");
    ASSERT_TRUE(settings);
    ASSERT_EQ(VisQualityRepository::SetLastSelectedPage(0), S_OK);
    ASSERT_EQ(settings->Commit(), S_OK);  // saves both
    QORSettingRepository* quality = VisQualityRepository::GetRepository();
    ASSERT_NE(quality, nullptr);
    // Makes page 0 the committed state of the quality repository; the visualization repository
    // gets its own committed state below. Both are then changed, so that the rollback shows which
    // of them it takes back.
    quality->Commit(0);
    QORSettingRepository* visualization =
        QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(visualization, nullptr);
    visualization->Commit(0);
    ASSERT_EQ(VisQualityRepository::SetLastSelectedPage(1), S_OK);
    ASSERT_EQ(QORSetHaloMode(1), S_OK);
    ASSERT_EQ(settings->Rollback(), S_OK);
    EXPECT_EQ(QORGetHaloMode(), 0);
    // With the switch off the quality repository keeps the 1 written last. With it on, the
    // rollback returns it to 0. The halo mode goes back in both cases.
    EXPECT_EQ(VisQualityRepository::GetLastSelectedPage(), newQuality ? 0 : 1);
  }
}

// The Navigation page over a 3D and a 2D viewer.
class NavigationPageTest : public TwoViewerPageTest {
 protected:
  NavigationPageTest() : TwoViewerPageTest("QORINavigationToolsEditorFactory", "QORNavigationToolsEditor") {}
  // The base fixture holds the viewer as its general type. The cast gives access to the ground,
  // which the tests read and set, and relies on that viewer being a 3D one.
  QOR3DViewer* Viewer3D() const { return static_cast<QOR3DViewer*>(viewer3D_); }
};

TEST_F(NavigationPageTest, PageHoldsFiveFramesInOneColumn) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  EXPECT_EQ(page_->GetTitle().str(), "Navigation");
  const char* names[] = {"SelFrame", "NavFrame", "FWFrame", "MouseSpeedFrame", "RotationAngleFrame"};
  // The position in the array is the expected row of the frame.
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(Find(names[i]), nullptr) << names[i];
    EXPECT_EQ(Find(names[i])->GetGridConstraints().row, i) << names[i];
  }
}

TEST_F(NavigationPageTest, AxisChangeSetsTheGroundOfThreeDViewersOnly) {
  // Set before the page opens, so that the page starts from axis 1 and the 0 written afterwards
  // counts as a change.
  ASSERT_EQ(QORSetGravityAxis(1), S_OK);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetGravityAxis(0), S_OK);  // X to Z
  dialog.Ok();
  EXPECT_EQ(Viewer3D()->GetGroundFirst(), (QORMathDirectionf{0, 0, 1}));
  EXPECT_EQ(Viewer3D()->GetGroundSecond(), (QORMathDirectionf{1, 0, 0}));
  // The new ground is set without a redraw being asked for in either viewer.
  EXPECT_EQ(viewer3D_->GetDrawCount(), 0);
  EXPECT_EQ(viewer2D_->GetDrawCount(), 0);
  // X and Y.
  struct Row {
    int axis;
    QORMathDirectionf first, second;
  };
  // Both rows use the same dialog. Each axis differs from the one before it, 0 to 1 and 1 to 2, so
  // each OK has a change to push.
  for (const Row& row : {Row{1, {1, 0, 0}, {0, 1, 0}}, Row{2, {0, 1, 0}, {0, 0, 1}}}) {
    SCOPED_TRACE(row.axis);
    ASSERT_EQ(QORSetGravityAxis(row.axis), S_OK);
    dialog.Ok();
    EXPECT_EQ(Viewer3D()->GetGroundFirst(), row.first);
    EXPECT_EQ(Viewer3D()->GetGroundSecond(), row.second);
  }
}

TEST_F(NavigationPageTest, HighlightActivationChangeRedrawsEveryViewer) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // A ground that this test can recognise. Finding it unchanged after the OK shows that a
  // highlight change does not push the ground too.
  Viewer3D()->SetGround({0, 1, 0}, {1, 0, 0});
  ASSERT_EQ(QORSetHighlightActivation(0), S_OK);
  dialog.Ok();
  EXPECT_EQ(viewer3D_->GetDrawCount(), 1);
  EXPECT_EQ(viewer2D_->GetDrawCount(), 1);
  EXPECT_EQ(Viewer3D()->GetGroundFirst(), (QORMathDirectionf{0, 1, 0}));  // untouched
  // Committing again without change saves again and pushes nothing.
  std::filesystem::remove(folder_.path() / "VisualizationRepository.QORSetting");
  dialog.Ok();
  EXPECT_EQ(viewer3D_->GetDrawCount(), 1);
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

TEST_F(NavigationPageTest, GravityReachesTheMainViewpoint) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetGravity(1), S_OK);
  dialog.Ok();
  ASSERT_NE(viewer3D_->GetMain3DViewpoint(), nullptr);
  // The viewpoint has followed the setting, which was switched on after the page had opened.
  EXPECT_EQ(viewer3D_->GetMain3DViewpoint()->GetGravity(), 1);
}

TEST_F(NavigationPageTest, RefreshTakesTheNewGravityIntoTheCache) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetGravity(1), S_OK);
  // The page compares the settings with the values it remembers. The refresh makes it remember
  // gravity 1, so the OK sees no difference and the viewpoint stays at 0.
  ASSERT_EQ(dialog.GetPageSettings(0)->Refresh(), S_OK);
  dialog.Ok();
  EXPECT_EQ(viewer3D_->GetMain3DViewpoint()->GetGravity(), 0);  // nothing pushed
}

TEST_F(NavigationPageTest, ResetPushesEverythingAtTheNextCommit) {
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  // Puts in a ground other than the one the settings give, so that the push after the reset can be
  // seen to replace it.
  Viewer3D()->SetGround({0, 1, 0}, {1, 0, 0});
  ASSERT_EQ(dialog.Reset(0), S_OK);
  dialog.Ok();
  EXPECT_EQ(Viewer3D()->GetGroundFirst(), (QORMathDirectionf{0, 0, 1}));
  EXPECT_EQ(viewer3D_->GetDrawCount(), 1);
  EXPECT_EQ(viewer2D_->GetDrawCount(), 1);
  dialog.Ok();  // the flag went with that commit
  EXPECT_EQ(viewer2D_->GetDrawCount(), 1);
}

TEST_F(NavigationPageTest, WithoutDocumentNothingIsPushed) {
  QORFrmEditor::SetCurrentEditor(nullptr);
  QOROptionsDialog dialog;
  ASSERT_EQ(Open(dialog), 0);
  ASSERT_EQ(QORSetHighlightActivation(0), S_OK);
  dialog.Ok();
  EXPECT_EQ(viewer2D_->GetDrawCount(), 0);
  // The changed setting is still saved; only the push to the viewers needs a document.
  EXPECT_TRUE(SavedValues("VisualizationRepository").is_object());
}

}  // namespace
