// The styled preference controls as the styled user interface creates them:
// by class name through the builders the library registers, built from
// style sheets written by the test, driven as a user would.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "QORCallback.h"
#include "QORCheck.h"
#include "QORCommand.h"
#include "QORDictionary.h"
#include "QORSYP.h"
#include "QORScopedEnv.h"
#include "QORSettingRepository.h"
#include "QORSysColors.h"
#include "QORThicknessSettings.h"
#include "QORVidCtl2DViewer.h"
#include "QORVidItems.h"
#include "QORVizVisualizationSettingCtrl.h"
#include "StyledTestFixture.h"
#include "VisQuality.h"
#include "VisQualityUserSettingCtl.h"

namespace {

using nlohmann::json;
using Manager = QORCBrelMePreferencesNotificationManager;

// ---- what every control declares ---------------------------------------------

TEST_F(StyledTest, ControlsAreDeclaredWithTheirBasesAndBuilders) {
  // The declared parent type and the builder's base are separate facts and may differ: the 2D and
  // 3D viewers declare QORVidCtlTweaker as parent, while their builders extend that of the plain
  // accuracy viewer.
  const struct {
    const char* name;
    const char* metaBase;
    const char* builderBase;
  } rows[] = {
      {"QORMePreferencesAccuracyViewer", "QORVidCtlTweaker", "QORVidCtlTweakerint"},
      {"QORMePreferencesAccuracyViewer2D", "QORVidCtlTweaker", "QORMePreferencesAccuracyViewer"},
      {"QORMePreferencesAccuracyViewer3D", "QORVidCtlTweaker", "QORMePreferencesAccuracyViewer"},
      {"QORMePreferencesBackFaceCullingFrame", "QORVidCtlTweakerint", "QORVidCtlTweakerint"},
      {"QORMePreferencesVisQualityManagementUserSettings", "QORBaseUnknown", "QORVidCtlTweakerint"},
      {"QORMePreferencesThicknessPanel", "QORVidCtlTweakerint", "QORVidCtlTweakerint"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORString parent;
    EXPECT_EQ(QORDictionary::GetParentLateType(row.name, parent), S_OK);
    EXPECT_EQ(parent.str(), row.metaBase);
    // The builder is found by name, as the styled user interface finds it.
    std::unique_ptr<QORSYPMetaClassBuilder> builder(QORCreateExternalObject<QORSYPMetaClassBuilder>(
        (std::string(row.name) + "SYPMetaClassBuilder").c_str()));
    // The builder's name is the class name with "SYPMetaClassBuilder" added, so renaming a control
    // without its builder breaks this lookup.
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetClassName(), row.name);
    EXPECT_EQ(builder->GetBaseType(), row.builderBase);
    // The reference is declared after the builder and so is released before the builder is
    // deleted.
    ControlRef c(builder->Create());
    ASSERT_NE(c.get(), nullptr);
    // Each control can be used as an integer tweaker in C++, even the quality settings one, whose
    // declared parent is only QORBaseUnknown.
    EXPECT_NE(dynamic_cast<QORVidCtlTweakerint*>(c.get()), nullptr);
  }
}

// ---- accuracy viewers --------------------------------------------------------

class AccuracyViewerTest : public StyledTest {
 protected:
  // Each variant gets a sheet of its own with the same viewer name, so a variant that looked for
  // another's file name would not go unnoticed in the sheet check below.
  void SetUp() override {
    StyledTest::SetUp();
    const json viewer = json::array({{{"name", "_ctl2dViewer"}, {"type", "QORVidCtl2DViewer"}}});
    for (const char* sheet :
         {"QORMePreferencesAccuracyViewer.QORSYPStyle", "QORMePreferencesAccuracyViewer2D.QORSYPStyle",
          "QORMePreferencesAccuracyViewer3D.QORSYPStyle"})
      WriteSheet(sheet, viewer);
  }
  // Returns null when the sheet supplied no viewer. Callers that draw or count need one.
  static QOR2DViewer* Viewer(const ControlRef& c) {
    auto* ctl = c->TryRetrieveSypNamedObject<QORVidCtl2DViewer>("_ctl2dViewer");
    return ctl ? ctl->GetHiddenViewer() : nullptr;
  }
  // Sides of the reference (first) and current (second) polygons; -1 when
  // the representation holds none.
  static int Sides(const ControlRef& c, int rep) {
    // A result of -2 means that there is no viewer or no such representation, which keeps a
    // missing preview apart from an empty polygon at -1.
    QOR2DViewer* v = Viewer(c);
    if (!v || static_cast<int>(v->GetReps().size()) <= rep) return -2;
    const QOR2DRep* r = v->GetReps()[static_cast<size_t>(rep)];
    return r->GetGPCount() == 0 ? -1 : r->GetGP(0)->GetPointCount();
  }
};

// The plain viewer has no resource of its own and reports its base's name at level 0, while the 2D
// and 3D ones report their own.
TEST_F(AccuracyViewerTest, EachVariantIsBuiltFromItsOwnSheet) {
  const struct {
    const char* name;
    const char* sheet;
    const char* resource;
  } rows[] = {
      {"QORMePreferencesAccuracyViewer", "QORMePreferencesAccuracyViewer.QORSYPStyle", "QORVidCtlTweakerint"},
      {"QORMePreferencesAccuracyViewer2D", "QORMePreferencesAccuracyViewer2D.QORSYPStyle",
       "QORMePreferencesAccuracyViewer2D"},
      {"QORMePreferencesAccuracyViewer3D", "QORMePreferencesAccuracyViewer3D.QORSYPStyle",
       "QORMePreferencesAccuracyViewer3D"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ControlRef c(QORSYP::CreateControl(row.name));
    ASSERT_NE(c.get(), nullptr);
    EXPECT_EQ(c->GetCustomStyleSheet(), row.sheet);
    EXPECT_EQ(c->GetCustomStyle(), "Std");
    EXPECT_EQ(c->GetResourceFilename(0).str(), row.resource);
    EXPECT_EQ(c->GetBuilder()->GetClassName(), row.name);
    auto* tweaker = dynamic_cast<QORVidCtlTweakerint*>(c.get());
    ASSERT_NE(tweaker, nullptr);
    // Null data is refused, and the side counts below show that the refusal leaves the starting
    // preview in place.
    EXPECT_EQ(tweaker->SetData(nullptr), E_FAIL);
    // Before any value: the triangle of sag 5.0 beside the 70-gon reference.
    EXPECT_EQ(Sides(c, 0), 70);
    // With a radius of 10 a triangle leaves a sag of 10 * (1 - cos 60°) = 5.0. The reference's 70
    // sides leave about 0.01.
    EXPECT_EQ(Sides(c, 1), 3);
  }
  ControlRef c(QORSYP::CreateControl("QORMePreferencesAccuracyViewer2D"));
  // Level 1 goes straight to the integer tweaker: the plain accuracy viewer lies between them in
  // the builders but adds no resource name.
  EXPECT_EQ(c->GetResourceFilename(1).str(), "QORVidCtlTweakerint");
  EXPECT_EQ(c->GetResourceFilename(2).str(), "QORVidCtlTweaker");
}

TEST_F(AccuracyViewerTest, PrepareTheViewerOnce) {
  // The system colour is replaced before the control is created, because the viewer takes its
  // background from it while being prepared.
  QORSetSysColorForTest(COLOR_BTNFACE, 0x00336699u);  // red 0x99, green 0x66, blue 0x33
  ControlRef c(QORSYP::CreateControl("QORMePreferencesAccuracyViewer"));
  QOR2DViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->IsGraduatedBackground());
  const auto background = v->GetBackgroundColor();
  EXPECT_FLOAT_EQ(background[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(background[1], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(background[2], 0x33 / 255.0f);
  float r = 0, g = 0, b = 0;
  // Entry 254 of the viewer's colour map is made to match the background, so both have to change
  // together.
  ASSERT_TRUE(v->GetColorMap()->GetColor(254, r, g, b));
  EXPECT_FLOAT_EQ(r, background[0]);
  const QORDlgObject::Grid& grid = v->GetGridConstraints();
  EXPECT_EQ(grid.row, 0);
  EXPECT_EQ(grid.column, 3);
  EXPECT_EQ(grid.width, 1);
  EXPECT_EQ(grid.height, 2);
  EXPECT_EQ(grid.attachment, 30);
  // One reframe after creation shows that preparation frames the view a single time.
  EXPECT_EQ(v->GetReframeCount(), 1);
  // The reference is framed: the circle of radius 10.
  EXPECT_NEAR(v->GetViewBox()[1], 10.0f, 0.02f);
  ASSERT_EQ(v->GetReps().size(), 2u);
  // Reference and current polygons are told apart by their colour.
  EXPECT_EQ(v->GetReps()[0]->GetAttributes(0).GetColorIndex(), 255);
  EXPECT_EQ(v->GetReps()[1]->GetAttributes(0).GetColorIndex(), 253);
}

TEST_F(AccuracyViewerTest, FinerReferenceWhereTheEnvironmentAllowsIt) {
  // The variable must be set before the control is created, since the reference polygon is built
  // with it. The 222 sides leave a sag of about 0.001 on radius 10, ten times finer than the usual
  // 70.
  const qortest::ScopedEnv finer("QOR_ALLOWED_ACCURACY_10-3", "1");
  ControlRef c(QORSYP::CreateControl("QORMePreferencesAccuracyViewer3D"));
  EXPECT_EQ(Sides(c, 0), 222);
}

TEST_F(AccuracyViewerTest, ValueIsTheSagInHundredths) {
  ControlRef c(QORSYP::CreateControl("QORMePreferencesAccuracyViewer"));
  auto* tweaker = dynamic_cast<QORVidCtlTweakerint*>(c.get());
  ASSERT_NE(tweaker, nullptr);
  // The value 20 means a sag of 0.20: 16 sides leave 10 * (1 - cos 11.25°), about 0.192. The value
  // 100 means 1.00 and gives 7 sides, which leave about 0.990. From 500 upward the triangle is the
  // coarsest polygon, and zero or a negative value gives none.
  const struct {
    int value;
    int sides;
  } rows[] = {{20, 16}, {0, -1}, {1, 70}, {500, 3}, {1999, 3}, {2000, 3}, {9000, 3}, {-5, -1}, {100, 7}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    // The draw count is read again for each row, because the same control goes through all the
    // values in turn.
    const int draws = Viewer(c)->GetDrawCount();
    tweaker->ChangeValue(row.value);
    EXPECT_EQ(Sides(c, 1), row.sides);
    // A value without a polygon empties the representation but asks for no draw: the row for 0
    // follows 20, so the 16-gon has to be gone although the count stays the same.
    EXPECT_EQ(Viewer(c)->GetDrawCount(), draws + (row.sides > 0 ? 1 : 0));
    // Rows without a polygon stop here, since there is no primitive to fetch and -1 sides would
    // give a meaningless step.
    if (row.sides < 3) continue;
    // Vertices lie on the circle, half a step past the x axis, and the sag
    // they leave is within the value's.
    QOR2DLineGP* polygon = Viewer(c)->GetReps()[1]->GetGP(0);
    // This is half the angle between two vertices, so it serves both as the offset of the first
    // vertex and as the angle in the sag formula. For 16 sides it is 11.25° and the first vertex
    // is near (9.81, 1.95).
    const double step = std::numbers::pi / row.sides;
    const auto first = polygon->GetPoint(0);
    EXPECT_NEAR(first[0], 10 * std::cos(step), 1e-4);
    EXPECT_NEAR(first[1], 10 * std::sin(step), 1e-4);
    EXPECT_EQ(polygon->GetKind(), 1);
    EXPECT_EQ(polygon->GetClosure(), 2);
    if (row.value < 2000) {
      // The side count is rounded, so the sag may slightly exceed the value: 70 sides leave about
      // 0.01007 for an asked 0.01. The factor 1.2 allows for that.
      EXPECT_LE(10 * (1 - std::cos(step)), row.value / 100.0 * 1.2);
    }
  }
}

TEST_F(AccuracyViewerTest, SheetWithoutViewerLeavesThePreviewEmpty) {
  // This replaces the sheet that SetUp wrote, so it has to come before the control is created.
  WriteSheet("QORMePreferencesAccuracyViewer.QORSYPStyle",
             json::array({{{"name", "Other"}, {"type", "QORVidCtl"}}}));
  ControlRef c(QORSYP::CreateControl("QORMePreferencesAccuracyViewer"));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->TryRetrieveSypNamedObject("_ctl2dViewer"), nullptr);
  // The value change has to get by without a viewer. The test passes if the call simply returns.
  dynamic_cast<QORVidCtlTweakerint*>(c.get())->ChangeValue(20);  // nothing to draw into
}

// ---- back-face culling ---------------------------------------------------------

class BackFaceCullingTest : public StyledTest {
 protected:
  void SetUp() override {
    StyledTest::SetUp();
    // Both boxes share one handler, so a click on either makes it work out the mode from the two
    // states together.
    const json events = {{"CheckStateChanged", "CheckStateCB"}};
    WriteSheet("QORMePreferencesBackFaceCullingFrame.sypstyle",
               json::array({{{"name", "BackFaceCullingOnFaces"},
                             {"type", "QORVidCtlCheckBox"},
                             {"checked", true},
                             {"events", events}},
                            {{"name", "BackFaceCullingOnSolids"},
                             {"type", "QORVidCtlCheckBox"},
                             {"checked", true},
                             {"events", events}}}));
  }
  static QORVidCtlCheckBox* Box(const ControlRef& c, const char* name) {
    return c->TryRetrieveSypNamedObject<QORVidCtlCheckBox>(name);
  }
  // The mode is read back from the saved file and not from memory, so the repository is saved
  // first. A result of -1 means that the file holds no such setting.
  int StoredMode() {
    QORSettingRepository* r = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    EXPECT_NE(r, nullptr);
    EXPECT_EQ(r->SaveRepository(nullptr), S_OK);
    return SavedValues("VisualizationRepository").value("BackFaceCullingMode", -1);
  }
};

TEST_F(BackFaceCullingTest, BoxesShowTheStoredMode) {
  // Modes 0 to 3 cover the four combinations of the two boxes. Out-of-range values such as 5 and
  // -1 show both boxes checked, the same as mode 1.
  const struct {
    int mode;
    bool faces, solids;
  } rows[] = {{0, false, true},  {1, true, true}, {2, true, false},
              {3, false, false}, {5, true, true}, {-1, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    WriteStored("VisualizationRepository", {{"BackFaceCullingMode", row.mode}});
    // Each row reads a fresh file: the repository is loaded once per process,
    // so write through it instead once it exists.
    QORSettingRepository* r = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(r, nullptr);
    const int32_t mode = row.mode;
    // The mode goes into the repository before the control is created, because the boxes take
    // their states from it while the control is being built.
    ASSERT_EQ(r->WriteSetting("BackFaceCullingMode", &mode, 1, 0), S_OK);
    ControlRef c(QORSYP::CreateControl("QORMePreferencesBackFaceCullingFrame"));
    ASSERT_NE(c.get(), nullptr);
    // The style resources are loaded once for each control, a sign that the build ran to its end.
    EXPECT_EQ(c->GetResourcesLoadCount(), 1);
    EXPECT_EQ(Box(c, "BackFaceCullingOnFaces")->GetCheckState(), row.faces);
    EXPECT_EQ(Box(c, "BackFaceCullingOnSolids")->GetCheckState(), row.solids);
  }
}

TEST_F(BackFaceCullingTest, ClickingWritesTheModeTheBoxesGive) {
  ControlRef c(QORSYP::CreateControl("QORMePreferencesBackFaceCullingFrame"));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->GetResourceFilename(0).str(), "QORMePreferencesBackFaceCullingFrame");
  EXPECT_EQ(c->GetResourceFilename(1).str(), "QORVidCtlTweakerint");
  // Stored mode 0: faces off, solids on.
  QORVidCtlCheckBox* faces = Box(c, "BackFaceCullingOnFaces");
  QORVidCtlCheckBox* solids = Box(c, "BackFaceCullingOnSolids");
  ASSERT_TRUE(faces && solids);
  // The four clicks walk through every combination: both on is 1, faces only is 2, neither is 3
  // and solids only is 0 again. These are the pairs that BoxesShowTheStoredMode reads the other
  // way.
  faces->Click();
  EXPECT_EQ(StoredMode(), 1);
  solids->Click();
  EXPECT_EQ(StoredMode(), 2);
  faces->Click();
  EXPECT_EQ(StoredMode(), 3);
  solids->Click();
  EXPECT_EQ(StoredMode(), 0);
}

TEST_F(BackFaceCullingTest, WithoutControllerNoStyleAndNothingWritten) {
  // The failure switch is global, so it is on only around the creation and is turned off before
  // any assertion can leave the test.
  QORVizVisualizationSettingCtrl::FailCreationForTest(true);
  ControlRef c(QORSYP::CreateControl("QORMePreferencesBackFaceCullingFrame"));
  QORVizVisualizationSettingCtrl::FailCreationForTest(false);
  ASSERT_NE(c.get(), nullptr);
  // Without its controller the control still exists but names no style sheet, so its boxes are
  // never made, even though SetUp wrote a sheet for them.
  EXPECT_EQ(c->GetCustomStyleSheet(), "");
  EXPECT_EQ(c->TryRetrieveSypNamedObject("BackFaceCullingOnFaces"), nullptr);
  // The handler alone writes nothing without its boxes.
  QORSYPEventArgs args{c.get(), "CheckStateChanged"};
  // True means that the handler was found and called. That it stored nothing is what the next
  // check shows.
  EXPECT_TRUE(c->InvokeEventHandler("CheckStateCB", args));
  // StoredMode saves the repository itself, so -1 means the setting is absent and not merely
  // unsaved.
  EXPECT_EQ(StoredMode(), -1);
}

// ---- thickness panel ---------------------------------------------------------------

class ThicknessPanelTest : public StyledTest {
 protected:
  // The view kind is a parameter so that a test can supply an items view which is not a grid.
  void WriteGridSheet(const char* view = "grid") {
    WriteSheet(
        "QORMePreferencesThicknessPanel.sypstyle",
        json::array({{{"name", "CustomMultilist"}, {"type", "QORVidCtlAbstractItemsView"}, {"view", view}}}));
  }
  // The list lies behind two steps, from the items view to a sort and filter proxy and from there
  // to the standard list. Null comes back if any link is missing or of another type.
  static QORVidMdlStandardList* List(const ControlRef& c) {
    auto* view = c->TryRetrieveSypNamedObject<QORVidCtlAbstractItemsView>("CustomMultilist");
    auto* proxy = view ? dynamic_cast<QORVidMdlSortFilterProxy*>(view->GetSourceModel()) : nullptr;
    return proxy ? dynamic_cast<QORVidMdlStandardList*>(proxy->GetSourceModel()) : nullptr;
  }
  static std::string Property(QORVidMdlStandardList* list, int row, const char* name) {
    QORUnicodeString value;
    QORSYPDataBlock* block = list->GetData(row);
    return block && SUCCEEDED(block->GetProperty(name, value)) ? value.str() : "<none>";
  }
};

TEST_F(ThicknessPanelTest, GridShowsTheFiftyFiveThicknesses) {
  WriteGridSheet();
  // The sizes are stored before the panel is created, because the grid is filled from the
  // thickness table while the panel is being built.
  ASSERT_EQ(QORSetPixelThickness(7, 9), S_OK);
  ASSERT_EQ(QORSetMMThickness(7, 1.25f), S_OK);
  ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->GetResourcesLoadCount(), 1);
  EXPECT_EQ(c->GetResourceFilename(0).str(), "QORMePreferencesThicknessPanel");
  QORVidMdlStandardList* list = List(c);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRowCount(), 55);
  for (int row = 0; row < 55; ++row) {
    SCOPED_TRACE(row);
    // Rows count from 0 and thicknesses from 1, so row 6 shows thickness 7.
    EXPECT_EQ(Property(list, row, "Index"), std::to_string(row + 1));
    EXPECT_EQ(Property(list, row, "PixelSize"), std::to_string(QORGetPixelThickness(row + 1, 1)));
    char mm[32];
    // Sizes are compared as text, and %g drops trailing zeros: 1.25 stays "1.25" and a whole 2
    // becomes "2". Any other format in the grid would fail here.
    std::snprintf(mm, sizeof mm, "%g", static_cast<double>(QORGetMMThickness(row + 1, 1)));
    EXPECT_EQ(Property(list, row, "MMSize"), mm);
  }
  // The loop compares the grid with the table it was filled from. These two fixed values show that
  // the table held the sizes set above.
  EXPECT_EQ(Property(list, 6, "PixelSize"), "9");
  EXPECT_EQ(Property(list, 6, "MMSize"), "1.25");
}

TEST_F(ThicknessPanelTest, ApplyAndSaveWriteTheGridBack) {
  WriteGridSheet();
  ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
  QORVidMdlStandardList* list = List(c);
  ASSERT_NE(list, nullptr);
  // Rows 2, 4 and 5 belong to thicknesses 3, 5 and 6, which are the numbers read back below.
  ASSERT_EQ(list->GetData(2)->SetProperty("MMSize", "0.5"), S_OK);
  ASSERT_EQ(list->GetData(4)->SetProperty("PixelSize", "12"), S_OK);
  // A size that is not a number keeps the stored one.
  const float before = QORGetMMThickness(6, 1);
  ASSERT_EQ(list->GetData(5)->SetProperty("MMSize", "thick"), S_OK);

  Manager* manager = Manager::GetPreferencesNotificationManager();
  // The write-back is complete when Notify returns, so the table can be checked straight away.
  manager->Notify(Manager::SETTINGS_APPLIED());
  EXPECT_FLOAT_EQ(QORGetMMThickness(3, 1), 0.5f);
  EXPECT_EQ(QORGetPixelThickness(5, 1), 12);
  EXPECT_FLOAT_EQ(QORGetMMThickness(6, 1), before);
  // Saved and committed: the file holds the new sizes, and a rollback keeps them.
  EXPECT_FALSE(SavedValues("ThicknessRepository").is_null());
  EXPECT_NE(SavedValues("ThicknessRepository").dump().find("0.5"), std::string::npos);
  // A rollback drops changes that were not committed, so 0.5 survives only if applying also
  // committed.
  ASSERT_EQ(QORGetThicknessRepository()->Rollback(), S_OK);
  EXPECT_FLOAT_EQ(QORGetMMThickness(3, 1), 0.5f);

  ASSERT_EQ(list->GetData(2)->SetProperty("MMSize", "0.75"), S_OK);
  // The saved event writes the grid back just as the applied one does.
  manager->Notify(Manager::SETTINGS_SAVED());
  EXPECT_FLOAT_EQ(QORGetMMThickness(3, 1), 0.75f);
}

// Counts the thickness repository's changes.
class ModificationCounter : public QORBaseUnknown {
 public:
  // The counter subscribes to one repository and keeps a plain pointer to it, so that repository
  // has to outlive the counter.
  explicit ModificationCounter(QORBaseUnknown* repository) : repository_(repository) {
    AddCallback(this, repository, QORSettingRepository::Repository_Modified(),
                static_cast<QORSubscriberMethod>(&ModificationCounter::OnModified), nullptr);
  }
  ~ModificationCounter() override {
    // The subscription is removed with the same pair of objects and event it was made with.
    // Otherwise the repository would go on calling a counter that no longer exists.
    RemoveCallbacksOn(this, repository_, QORSettingRepository::Repository_Modified(), nullptr);
  }
  int count = 0;

 private:
  void OnModified(QORBaseUnknown*, const char*, void*, void*) { ++count; }
  QORBaseUnknown* repository_;
};

TEST_F(ThicknessPanelTest, EachApplyWritesTheTableOnceWhateverTheTemplateUpdates) {
  WriteGridSheet();
  ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
  ASSERT_NE(List(c), nullptr);
  // If each template update subscribed the panel again, one apply would write the table once per
  // subscription: three subscriptions would give 330 changes instead of 110.
  QORSYP::UpdateTemplateData(c.get());
  QORSYP::UpdateTemplateData(c.get());
  QORSettingRepository* thickness = QORGetThicknessRepository();
  ASSERT_NE(thickness, nullptr);
  // The counter starts after the updates, so it sees only the writes made by the apply.
  ModificationCounter* counter = new ModificationCounter(thickness);
  Manager::GetPreferencesNotificationManager()->Notify(Manager::SETTINGS_APPLIED());
  // Two writes per thickness (millimetres and pixels), once.
  EXPECT_EQ(counter->count, 2 * 55);
  // The counter is reference counted, and giving back its only reference ends the subscription in
  // the destructor.
  counter->Release();
}

TEST_F(ThicknessPanelTest, RowWithoutSizesStopsBeforeTheSave) {
  WriteGridSheet();
  ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
  QORVidMdlStandardList* list = List(c);
  ASSERT_NE(list, nullptr);
  // The new size for thickness 1 must differ from its stored one, or the last check could not tell
  // whether the rollback undid it.
  ASSERT_EQ(list->GetData(0)->SetProperty("MMSize", "2"), S_OK);
  // Row 10, which is thickness 11, loses its data block, so the write-back meets a hole after ten
  // good rows.
  ASSERT_TRUE(list->SetData(10, nullptr));
  Manager::GetPreferencesNotificationManager()->Notify(Manager::SETTINGS_APPLIED());
  // The rows before it are written, nothing is saved or committed.
  EXPECT_FLOAT_EQ(QORGetMMThickness(1, 1), 2.0f);
  // The save comes only after every row has been written, so a hole in the grid leaves no file.
  EXPECT_TRUE(SavedValues("ThicknessRepository").is_null());
  ASSERT_EQ(QORGetThicknessRepository()->Rollback(), S_OK);
  // The early rows had changed only the uncommitted state, which is why the rollback takes the
  // size back.
  EXPECT_NE(QORGetMMThickness(1, 1), 2.0f);
}

TEST_F(ThicknessPanelTest, MissingWidgetsAreReportedAndStopTheGrid) {
  // The two rows fail at successive steps: first there is no items view at all, then there is one
  // whose view is not a grid. The second column is the text of the check that fails, so renaming
  // those variables in the panel breaks this test.
  const struct {
    const char* view;  // null: no items view at all
    const char* reported;
  } rows[] = {{nullptr, "_pAbstracItemView"}, {"list", "pListViewGrid"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reported);
    if (row.view)
      WriteGridSheet(row.view);
    else
      WriteSheet("QORMePreferencesThicknessPanel.sypstyle", json::array());
    // The log runs only while the control is created, so the single report must come from the
    // build.
    QORCheckTestLog::Start();
    ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
    const auto reports = QORCheckTestLog::Reports();
    QORCheckTestLog::Stop();
    ASSERT_NE(c.get(), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expression, row.reported);
    EXPECT_EQ(reports[0].source, "QORMePreferencesThicknessPanel.cpp");
    // The build stopped at the failed check, before the resources were loaded.
    EXPECT_EQ(c->GetResourcesLoadCount(), 0);
    // Nothing listens: an apply saves nothing.
    Manager::GetPreferencesNotificationManager()->Notify(Manager::SETTINGS_APPLIED());
    EXPECT_TRUE(SavedValues("ThicknessRepository").is_null());
  }
}

TEST_F(ThicknessPanelTest, APanelGoneIsNoLongerCalledBack) {
  WriteGridSheet();
  {
    // The inner block ends the panel's life before the event is sent.
    ControlRef c(QORSYP::CreateControl("QORMePreferencesThicknessPanel"));
    ASSERT_NE(List(c), nullptr);
  }
  // The result of 0 shows that no callback was left for this event, so the panel has to remove its
  // own when it goes.
  EXPECT_EQ(Manager::GetPreferencesNotificationManager()->Notify(Manager::SETTINGS_APPLIED()), 0);
  EXPECT_TRUE(SavedValues("ThicknessRepository").is_null());
}

// ---- quality user settings ---------------------------------------------------------

TEST_F(StyledTest, QualityUserSettingsSaveOnEveryApplyAndSave) {
  ControlRef c(QORSYP::CreateControl("QORMePreferencesVisQualityManagementUserSettings"));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->GetCustomStyleSheet(), "VisQualityUserSettingCtl.QORSYPStyle");
  EXPECT_EQ(c->GetBuilder()->GetBaseType(), "QORVidCtlTweakerint");
  auto* control = dynamic_cast<VisQualityUserSettingCtl*>(c.get());
  ASSERT_NE(control, nullptr);
  Manager* manager = Manager::GetPreferencesNotificationManager();
  // No setting is changed before the events, so the control saves on each one without looking for
  // differences.
  manager->Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(control->GetSaveCount(), 1);
  manager->Notify(Manager::SETTINGS_APPLIED());
  manager->Notify(Manager::SETTINGS_SAVED());
  // One save from before plus one for each of the two new events makes three.
  EXPECT_EQ(control->GetSaveCount(), 3);
  manager->Notify(Manager::SETTINGS_CANCLED());
  manager->Notify(Manager::SETTINGS_RESET());
  // Cancelling and resetting do not save, so the count stays at three.
  EXPECT_EQ(control->GetSaveCount(), 3);
  EXPECT_FALSE(SavedValues("VisQualityRepository").is_null());
}

TEST_F(StyledTest, QualityUserSettingsBuilderDeclaresHandlersAndProperty) {
  ControlRef c(QORSYP::CreateControl("QORMePreferencesVisQualityManagementUserSettings"));
  ASSERT_NE(c.get(), nullptr);
  auto* control = dynamic_cast<VisQualityUserSettingCtl*>(c.get());
  const QORSYPMetaClassBuilder::Property* property = c->GetBuilder()->FindProperty("CanAddNewUserPreset");
  ASSERT_NE(property, nullptr);
  // The property has one type for the control and another for scripts: it is an int that scripts
  // see as a bool, which is why it is read below with GetIntProperty.
  EXPECT_EQ(property->type, "int");
  EXPECT_EQ(property->scriptType, "bool");

  QORSYPEventArgs args{c.get(), "Click"};
  ASSERT_TRUE(c->InvokeEventHandler("EditStaticOverride", args));
  // The two edit handlers differ only in the mode they leave behind, 1 for static and 2 for
  // dynamic.
  EXPECT_EQ(control->GetLastEditedOverrideMode(), 1);
  ASSERT_TRUE(c->InvokeEventHandler("EditDynamicOverride", args));
  EXPECT_EQ(control->GetLastEditedOverrideMode(), 2);
  // Ten user preset slots, then no more.
  int can = -1;
  for (int i = 0; i < 10; ++i) {
    // The property is read before each addition, so it must still be 1 with nine presets in place
    // and turn to 0 only after the tenth.
    ASSERT_EQ(QORSYP::GetIntProperty(c.get(), "CanAddNewUserPreset", can), S_OK);
    EXPECT_EQ(can, 1);
    ASSERT_TRUE(c->InvokeEventHandler("AddUserPreset", args));
  }
  ASSERT_EQ(QORSYP::GetIntProperty(c.get(), "CanAddNewUserPreset", can), S_OK);
  EXPECT_EQ(can, 0);
  // An unknown handler name gives false instead of an error, so a misspelt name in a sheet shows
  // only in this result.
  EXPECT_FALSE(c->InvokeEventHandler("NoSuchHandler", args));
}

TEST_F(StyledTest, UnknownControlIsNotCreated) {
  // Unknown, empty and null names all give a null control, so callers must check the result before
  // they use it.
  EXPECT_EQ(QORSYP::CreateControl("QORMePreferencesNoSuchControl"), nullptr);
  EXPECT_EQ(QORSYP::CreateControl(""), nullptr);
  EXPECT_EQ(QORSYP::CreateControl(nullptr), nullptr);
}

}  // namespace
