// The shape every option frame shares: the settings component made by name,
// an empty frame when it cannot be made, catalog names, administrator locks,
// silent and notifying set operations.
#include <functional>

#include "QORMsgCatalog.h"
#include "QOROptionFramesTestSupport.h"
#include "frames/QORAAliasingFrame.h"
#include "frames/QORAccuracyFrame.h"
#include "frames/QORAccuratePickingFrame.h"
#include "frames/QORBackFaceCullingFrame.h"
#include "frames/QORColorsFrame.h"
#include "frames/QORCullFrame.h"
#include "frames/QORDepthFrame.h"
#include "frames/QORFlyAndWalkFrame.h"
#include "frames/QORGlowPoliteFrame.h"
#include "frames/QORHaloFrame.h"
#include "frames/QORHighlightRadioFrame.h"
#include "frames/QORLODFrame.h"
#include "frames/QORMiscellaneousFrame.h"
#include "frames/QORNavigationFrame.h"
#include "frames/QOROpaqueFacesFrame.h"
#include "frames/QORSelectionFrame.h"
#include "frames/QORTransparencyFrame.h"
#include "frames/QORVisuDisplayOptionsFrame.h"
#include "frames/QORVisuMemoryManagementFrame.h"
#include "frames/QORVisuStaticBatchingFrame.h"

namespace {

struct FrameKind {
  const char* catalog;
  std::function<QORVisOptionFrame*(QORDlgObject*)> make;
  // Calls every set operation of the frame.
  std::function<void(QORVisOptionFrame*)> setAll;
  bool repositoryLocks;  // locks from the repository: no internal interface needed
};

template <class F>
F* As(QORVisOptionFrame* f) {
  return static_cast<F*>(f);
}

std::vector<FrameKind> AllFrames() {
  return {
      {"QORColorsFrame", [](QORDlgObject* p) { return new QORColorsFrame(p, "ColFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* c = As<QORColorsFrame>(f);
         c->SetBackgroundRGB(1, 2, 3);
         c->SetPreselectedElementLinetype(3);
         c->SetColorBackgroundMode(1);
         c->SetBorderEdgesMode(1);
         c->SetBorderEdgesThickness(2);
         c->RefreshPreview();
       },
       false},
      {"QORAAliasingFrame", [](QORDlgObject* p) { return new QORAAliasingFrame(p, "AAlFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* a = As<QORAAliasingFrame>(f);
         a->SetAntiAliasingMode(1);
         a->SetAntiAliasingOffset(0.5);
         a->SetFullSceneAntiAliasingMode(4);
         a->SetAAOnSSAO(1);
         a->SetAADynamic(1);
       },
       false},
      {"QORDepthFrame", [](QORDlgObject* p) { return new QORDepthFrame(p, "DepFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORDepthFrame>(f)->SetAllZBufferElementMode(0); }, false},
      {"QORHaloFrame", [](QORDlgObject* p) { return new QORHaloFrame(p, "PerfoHalo", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORHaloFrame>(f)->SetHaloMode(1); }, false},
      {"QOROpaqueFacesFrame", [](QORDlgObject* p) { return new QOROpaqueFacesFrame(p, "OFFrames", 0xC0001); },
       [](QORVisOptionFrame*) {}, false},
      {"QORHighlightFrame",
       [](QORDlgObject* p) { return new QORHighlightFrame(p, "HighlightFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         As<QORHighlightFrame>(f)->SetHighlightMode(1);
         As<QORHighlightFrame>(f)->SetRadioSensitivity(0);
       },
       true},
      {"QORPreHighlightFrame",
       [](QORDlgObject* p) { return new QORPreHighlightFrame(p, "PreHighlightFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORPreHighlightFrame>(f)->SetPreHighlightMode(2); }, true},
      {"QORGlowPoliteFrame",
       [](QORDlgObject* p) { return new QORGlowPoliteFrame(p, "GlowPoliteFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* g = As<QORGlowPoliteFrame>(f);
         g->SetHighlightGlow(1);
         g->SetPreHighlightGlow(1);
         g->SetAdvancedSelectedElementRGB(1, 2, 3);
         g->SetAdvancedPreSelectedElementRGB(1, 2, 3);
       },
       true},
      {"QORAccuracyFrame",
       [](QORDlgObject* p) { return new QORAccuracyFrame(p, "PerfoAccuracy", 0xC0001, 0); },
       [](QORVisOptionFrame* f) {
         auto* a = As<QORAccuracyFrame>(f);
         a->SetAccuracyMode(1);
         a->SetProportionalAccuracy(0.2);
         a->SetFixedAccuracy(0.5);
         a->SetCurveAccuracy(0.5);
         a->SetOptimizedMeshMode(2);
       },
       false},
      {"QORLODFrame", [](QORDlgObject* p) { return new QORLODFrame(p, "PerfoLOD", 0xC0001); },
       [](QORVisOptionFrame* f) {
         As<QORLODFrame>(f)->SetStaticLOD(3);
         As<QORLODFrame>(f)->SetDynamicLOD(4);
         As<QORLODFrame>(f)->SetGenerateLODsOnSave(1);
       },
       false},
      {"QORCullFrame", [](QORDlgObject* p) { return new QORCullFrame(p, "PerfoCull", 0xC0001); },
       [](QORVisOptionFrame* f) {
         As<QORCullFrame>(f)->SetStaticCull(9);
         As<QORCullFrame>(f)->SetDynamicCull(9);
         As<QORCullFrame>(f)->SetCullVanishingRatio(9);
       },
       false},
      {"QORBackFaceCullingFrame",
       [](QORDlgObject* p) { return new QORBackFaceCullingFrame(p, "PerfoBackFaceCulling", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORBackFaceCullingFrame>(f)->SetBackFaceCullingMode(2); }, false},
      {"QORTransparencyFrame",
       [](QORDlgObject* p) { return new QORNRETransparencyFrame(p, "PerfoTransparency", 0xC0001); },
       [](QORVisOptionFrame* f) {
         As<QORTransparencyFrame>(f)->SetTransparencyMode(2);
         As<QORTransparencyFrame>(f)->SetButtonsSensitivity(16);
       },
       false},
      {"QORTransparencyFrame",
       [](QORDlgObject* p) { return new QORRecordTransparencyFrame(p, "PerfoTransparency", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORTransparencyFrame>(f)->SetTransparencyMode(2); }, false},
      {"QORVisuMemoryManagementFrame",
       [](QORDlgObject* p) { return new QORVisuMemoryManagementFrame(p, "VMMFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         As<QORVisuMemoryManagementFrame>(f)->SetUnloadMemoryFromGPU(1);
         As<QORVisuMemoryManagementFrame>(f)->SetMeshCompressionNormalEnable(1);
       },
       false},
      {"QORVisuDisplayOptionsFrame",
       [](QORDlgObject* p) { return new QORVisuDisplayOptionsFrame(p, "VDOFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORVisuDisplayOptionsFrame>(f)->SetDisplayCurrentScale(0); }, false},
      {"QORVisuStaticBatchingFrame",
       [](QORDlgObject* p) { return new QORVisuStaticBatchingFrame(p, "VSBFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORVisuStaticBatchingFrame>(f)->SetStaticBatchingMode(1); }, false},
      {"QORAccuratePickingFrame",
       [](QORDlgObject* p) { return new QORAccuratePickingFrame(p, "PerfoAccuratePicking", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* a = As<QORAccuratePickingFrame>(f);
         a->SetPickingWindowSize(10);
         a->SetAccuratePickingWindowSize(3);
         a->SetAccuratePickingMode(1);
       },
       false},
      {"QORMiscellaneousFrame",
       [](QORDlgObject* p) { return new QORMiscellaneousFrame(p, "PerfoMiscellaneous", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* m = As<QORMiscellaneousFrame>(f);
         m->SetIsoparGenerationMode(1);
         m->SetNbIsopars(4);
         m->SetTwoSideLightingMode(0);
         m->SetOutlinesDynamic(0);
       },
       false},
      {"QORSelectionFrame",
       [](QORDlgObject* p) { return new QORSelectionFrame(p, "SelectionFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* s = As<QORSelectionFrame>(f);
         s->SetOtherSelectionTimeoutActivity(1);
         s->SetHighlightActivation(0);
         s->SetMaxSelectionMove(9);
       },
       false},
      {"QORNavigationFrame",
       [](QORDlgObject* p) { return new QORNavigationFrame(p, "NavigationFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* n = As<QORNavigationFrame>(f);
         n->SetGravity(1);
         n->SetGravityAxis(2);
         n->SetFollowGroundAltitude(3);
         n->SetRotationSphereMode(1);
       },
       false},
      {"QORFlyAndWalkFrame",
       [](QORDlgObject* p) { return new QORFlyAndWalkFrame(p, "FlyAndWalkFrame", 0xC0001); },
       [](QORVisOptionFrame* f) {
         auto* w = As<QORFlyAndWalkFrame>(f);
         w->SetFlyCollisionMode(1);
         w->SetFlyCollisionSphereRadius(2);
         w->SetNavigIconMode(1);
       },
       false},
      {"QORMouseSpeedFrame",
       [](QORDlgObject* p) { return new QORMouseSpeedFrame(p, "MouseSpeedFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORMouseSpeedFrame>(f)->SetMouseSpeedValue(50); }, false},
      {"QORRotationAngleFrame",
       [](QORDlgObject* p) { return new QORRotationAngleFrame(p, "RotationAngleFrame", 0xC0001); },
       [](QORVisOptionFrame* f) { As<QORRotationAngleFrame>(f)->SetKeyboardRotationAngleValue(50); }, false},
  };
}

// Every setting a frame could write.
bool AnySettingWritten() {
  QORSettingRepository* repository = QORGetVisualizationRepository();
  if (!repository) return false;
  bool any = false;
#define QOR_TEST_CHECK_WRITTEN(kind, N, d0, d1, d2) \
  {                                                 \
    QORSettingInfo info;                            \
    repository->GetInfo(#N, info);                  \
    any = any || info.modified;                     \
  }
  QOR_VIS_SETTING_ATTRIBUTES(QOR_TEST_CHECK_WRITTEN)
#undef QOR_TEST_CHECK_WRITTEN
  return any;
}

}  // namespace

TEST_F(OptionFrameTest, WithoutComponentEveryFrameIsEmptyAndItsSetOperationsDoNothing) {
  QORVizVisualizationSettingCtrl::FailCreationForTest(true);
  for (const FrameKind& kind : AllFrames()) {
    SCOPED_TRACE(kind.catalog);
    QORVisOptionFrame* frame = kind.make(Page());
    EXPECT_EQ(frame->GetSettingCtrl(), nullptr);
    EXPECT_TRUE(frame->GetChildren().empty());
    kind.setAll(frame);
    EXPECT_TRUE(frame->GetChildren().empty());
    delete frame;
  }
  EXPECT_FALSE(AnySettingWritten());
}

TEST_F(OptionFrameTest, WithoutInternalInterfaceOnlyRepositoryLockedFramesAreBuilt) {
  QORVizVisualizationSettingCtrl::FailInternalQueryForTest(true);
  for (const FrameKind& kind : AllFrames()) {
    SCOPED_TRACE(kind.catalog);
    std::unique_ptr<QORVisOptionFrame> frame(kind.make(Page()));
    // The component is kept either way and released with the frame.
    EXPECT_NE(frame->GetSettingCtrl(), nullptr);
    EXPECT_EQ(frame->GetOptionsContainer() != nullptr, kind.repositoryLocks);
    kind.setAll(frame.get());
  }
}

TEST_F(OptionFrameTest, CatalogIsTheClassNameAtLevelZeroAndTheBaseAnswerAbove) {
  for (const FrameKind& kind : AllFrames()) {
    SCOPED_TRACE(kind.catalog);
    std::unique_ptr<QORVisOptionFrame> frame(kind.make(Page()));
    EXPECT_EQ(frame->GetResourceName(0), kind.catalog);
    EXPECT_EQ(frame->GetResourceName(1), QORDlgFrame(nullptr, "", 0).GetResourceName(0));
  }
}

TEST_F(OptionFrameTest, WidgetTitlesComeFromTheFrameCatalogByWidgetName) {
  ASSERT_TRUE(SUCCEEDED(QORMsgCatalog::SetMessage("QORHaloFrame", "Halo", "Halo effect")));
  QORHaloFrame frame(Page(), "PerfoHalo", 0xC0001);
  auto* halo = Find<QORDlgCheckButton>(&frame, "Halo");
  ASSERT_NE(halo, nullptr);
  EXPECT_EQ(halo->GetTitle(), QORUnicodeString("Halo effect"));
}

TEST_F(OptionFrameTest, FramesSitInTheirHeaderFrameWithTheirOwnComponent) {
  const int before = QORVizVisualizationSettingCtrl::GetCreationCountForTest();
  auto* depth = new QORDepthFrame(Page(), "DepFrame", 0xC0001);
  auto* halo = new QORHaloFrame(Page(), "PerfoHalo", 0xC0001);
  EXPECT_EQ(QORVizVisualizationSettingCtrl::GetCreationCountForTest(), before + 2);
  ASSERT_NE(depth->GetSettingCtrl(), nullptr);
  EXPECT_NE(depth->GetSettingCtrl(), halo->GetSettingCtrl());
  // Each frame holds exactly one reference to its own component.
  for (QORVisOptionFrame* f :
       {static_cast<QORVisOptionFrame*>(depth), static_cast<QORVisOptionFrame*>(halo)}) {
    EXPECT_EQ(f->GetSettingCtrl()->AddRef(), 2u);
    EXPECT_EQ(f->GetSettingCtrl()->Release(), 1u);
  }
  auto* header = dynamic_cast<QORDlgToolsOptionsFrame*>(depth->FindChild("DepthFrame"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetStyle(), 1);
  EXPECT_EQ(header->GetGridConstraints().row, 0);
  EXPECT_EQ(header->GetOptionsContainer(), depth->GetOptionsContainer());
  auto* button = Find<QORDlgCheckButton>(depth, "AZBCheckButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetParent(), depth->GetOptionsContainer());
  EXPECT_EQ(button->GetGridConstraints().column, 1);
  EXPECT_EQ(Find<QORDlgLock>(depth, "AZBLock")->GetGridConstraints().column, 0);
}

TEST_F(OptionFrameTest, AdministratorLockMakesGuardedWidgetsInsensitiveEvenWhenTheirBoxIsChecked) {
  LockByAdministrator("VisualizationRepository", {{"AntiAliasingOffset", true}});
  QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
  auto* lock = Find<QORDlgLock>(&frame, "AAliasingLock");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->GetAssociatedDialogSensitivity(), 16);
  auto* edges = Find<QORDlgCheckButton>(&frame, "EdgesLines");
  auto* spinner = Find<QORDlgSpinner>(&frame, "EdgesLinesSpinner");
  EXPECT_FALSE(edges->IsSensitive());
  frame.SetAntiAliasingMode(1);
  EXPECT_TRUE(edges->GetState());
  EXPECT_FALSE(spinner->IsSensitive());
  // The full-scene lock guards other settings: its widgets stay usable.
  EXPECT_TRUE(Find<QORDlgCheckButton>(&frame, "FullScene")->IsSensitive());
}

TEST_F(OptionFrameTest, SilentSetOperationsNeverWriteAndNotifyingOnesWriteThroughTheCallback) {
  QORAAliasingFrame aa(Page(), "AAlFrame", 0xC0001);
  QORHaloFrame halo(Page(), "PerfoHalo", 0xC0001);
  aa.SetAntiAliasingMode(1);
  aa.SetAntiAliasingOffset(0.5);
  halo.SetHaloMode(1);
  EXPECT_FALSE(AnySettingWritten());
  EXPECT_EQ(halo.GetHaloMode(), 0);

  aa.SetAAOnSSAO(1);  // notifying: the box's own callback writes it
  EXPECT_TRUE(Written("AAOnSSAO"));
  EXPECT_EQ(QORGetAAOnSSAO(), 1);
  EXPECT_FALSE(Written("AntiAliasingMode"));
}
