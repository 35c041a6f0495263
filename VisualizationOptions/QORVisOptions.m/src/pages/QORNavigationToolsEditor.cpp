#include "pages/QORNavigationToolsEditor.h"

#include "QORFrmLayout.h"
#include "QORMathDirectionf.h"
#include "QORMsgCatalog.h"
#include "QORViewer.h"
#include "QORViewpoint.h"
#include "QORVisualizationRepositories.h"
#include "QORVisualizationSettingAccessors.h"
#include "pages/QORNavigationToolsFrame.h"
#include "pages/QORToolsEditorSaveReport.h"

QORNavigationToolsEditor::QORNavigationToolsEditor()
    : QOREditor(ClassName()),
      Gravity(QORGetGravity()),
      GravityAxis(QORGetGravityAxis()),
      HighlightActivation(QORGetHighlightActivation()) {}

QORNavigationToolsEditor::~QORNavigationToolsEditor() { pageFrame = nullptr; }

HRESULT QORNavigationToolsEditor::BuildFrame(QORDlgObject* parent) {
  if (!parent) return E_INVALIDARG;
  try {
    pageFrame = new QORNavigationToolsFrame(parent, ClassName(), 0xC0001);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  resetPending = 0;
  return S_OK;
}

QORUnicodeString QORNavigationToolsEditor::GetTitle() {
  return QORMsgCatalog::BuildMessage(ClassName(), "TabPage.Title", "Navigation");
}

HRESULT QORNavigationToolsEditor::Refresh() {
  // The highlight activation keeps its cached value.
  Gravity = QORGetGravity();
  GravityAxis = QORGetGravityAxis();
  QORNavigationToolsFrame* f = pageFrame;
  if (!f) return S_OK;
  f->SetGravity(Gravity);
  f->SetGravityAxis(GravityAxis);
  f->SetOtherSelectionTimeoutActivity(QORGetOtherSelectionTimeoutActivity());
  f->SetOtherSelectionTimeout(QORGetOtherSelectionTimeout());
  f->SetPreSelectionMode(QORGetPreSelectionMode());
  f->SetPreSelNavigatorStartedByArrowKeys(QORGetPreSelNavigatorStartedByArrowKeys());
  f->SetHighlightActivation(QORGetHighlightActivation());
  f->SetNoZBufferSelectionMode(QORGetNoZBufferSelectionMode());
  f->SetBoundingBoxSelectionMode(QORGetBoundingBoxSelectionMode());
  f->SetFollowGroundMode(QORGetFollowGroundMode());
  f->SetFollowGroundAltitude(QORGetFollowGroundAltitude());
  f->SetViewpointAnimationMode(QORGetViewpointAnimationMode());
  f->SetRotationSphereMode(QORGetRotationSphereMode());
  f->SetMaxSelectionMove(QORGetMaxSelectionMove());
  f->SetDisplayDrillList(QORGetDisplayDrillList());
  f->SetAuxiliaryDrillViewer(QORGetAuxiliaryDrillViewer());
  f->SetFaceHLDrill(QORGetFaceHLDrill());
  f->SetDisplayImmersiveDrillViewer(QORGetDisplayImmersiveDrillViewer());
  f->SetMouseFreeMode(QORGetMouseFreeMode());
  f->SetNavigIconMode(QORGetNavigIconMode());
  f->SetFlyCollisionMode(QORGetFlyCollisionMode());
  f->SetFlyCollisionType(QORGetFlyCollisionType());
  f->SetFlyCollisionSphereRadius(QORGetFlyCollisionSphereRadius());
  f->SetFlySensitivity(QORGetFlySensitivity());
  f->SetMouseSpeedValue(QORGetMouseSpeedValue());
  f->SetKeyboardRotationAngleValue(QORGetKeyboardRotationAngleValue());
  f->SetFlySpeedMode(QORGetFlySpeedMode());
  f->SetFlySpeed(QORGetFlySpeed());
  return S_OK;
}

HRESULT QORNavigationToolsEditor::Commit() {
  if (QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame()) frame->SetBusyCursor();
  const int gravity = QORGetGravity();
  const int axis = QORGetGravityAxis();
  const int highlight = QORGetHighlightActivation();
  const bool reset = resetPending == 1;
  const bool gravityChanged = reset || gravity != Gravity;
  const bool axisChanged = reset || axis != GravityAxis;
  const bool highlightChanged = reset || highlight != HighlightActivation;
  if ((gravityChanged || axisChanged || highlightChanged) && QORFrmEditor::GetCurrentEditor()) {
    QORViewer::InitViewerClassList();
    while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
      if (viewer->IsAKindOf("QOR3DViewer")) {
        auto* viewer3D = static_cast<QOR3DViewer*>(viewer);
        if (gravityChanged)
          if (QOR3DViewpoint* viewpoint = viewer3D->GetMain3DViewpoint()) viewpoint->SetGravity(gravity);
        if (axisChanged) {
          if (axis == 1)
            viewer3D->SetGround(QORMathDirectionf{1, 0, 0}, QORMathDirectionf{0, 1, 0});
          else if (axis == 2)
            viewer3D->SetGround(QORMathDirectionf{0, 1, 0}, QORMathDirectionf{0, 0, 1});
          else
            viewer3D->SetGround(QORMathDirectionf{0, 0, 1}, QORMathDirectionf{1, 0, 0});
        }
      }
      if (highlightChanged) viewer->Draw();
    }
  }
  const HRESULT saved = QORReportPageSave(QORSaveVisualizationRepository(), ClassName(), "VisualizationRepository");
  Gravity = gravity;
  GravityAxis = axis;
  HighlightActivation = highlight;
  resetPending = 0;
  return saved;
}

HRESULT QORNavigationToolsEditor::Rollback() {
  QORRollbackVisualizationRepository();
  return S_OK;
}

HRESULT QORNavigationToolsEditor::ResetToAdminValues() {
  resetPending = 1;
  QORInitializeVisualizationRepository(2, QORVisualizationPageNavigation);
  return S_OK;
}
