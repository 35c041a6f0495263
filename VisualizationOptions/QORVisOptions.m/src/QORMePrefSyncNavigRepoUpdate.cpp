#include "QORMePrefSyncNavigRepoUpdate.h"

#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORViewer.h"
#include "QORVisualizationSettingAccessors.h"

namespace {
// Style of the warning window: a notification with a close button.
constexpr int kWarningStyle = 0x8100000;
}  // namespace

QORMePrefSyncNavigRepoUpdate::QORMePrefSyncNavigRepoUpdate()
    : QORMePrefSyncRepoUpdate("QORMePrefSyncNavigRepoUpdate") {
  _gravity = QORGetGravity();
  _gravityAxis = QORGetGravityAxis();
}

QORMePrefSyncNavigRepoUpdate::~QORMePrefSyncNavigRepoUpdate() = default;

void QORMePrefSyncNavigRepoUpdate::TakeSnapshot() {
  _gravity = QORGetGravity();
  _gravityAxis = QORGetGravityAxis();
}

void QORMePrefSyncNavigRepoUpdate::ApplyToViewers() {
  if (!QORFrmEditor::GetCurrentEditor()) return;
  const bool gravity = QORGetGravity() != 0;
  const int axis = QORGetGravityAxis();
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    if (!viewer->IsAKindOf("QORNavigation3DViewer")) continue;
    auto* navigation = static_cast<QORNavigation3DViewer*>(viewer);
    QOR3DViewpoint* viewpoint = navigation->GetMain3DViewpoint();
    if (viewpoint) viewpoint->SetGravity(gravity ? 2 : 0);
    if (gravity) {
      QORMathDirectionf first{0, 0, 1}, second{1, 0, 0};
      if (axis == 1) {
        first = {1, 0, 0};
        second = {0, 1, 0};
      } else if (axis == 2) {
        first = {0, 1, 0};
        second = {0, 0, 1};
      }
      navigation->SetGround(first, second);
      navigation->Draw();
    } else if (viewpoint) {
      viewpoint->SetGravityDirection(axis == 1   ? QORVisVector{1, 0, 0}
                                     : axis == 2 ? QORVisVector{0, 1, 0}
                                                 : QORVisVector{0, 0, 1});
    }
  }
}

void QORMePrefSyncNavigRepoUpdate::SaveSettings() { WarnGravityDirection(); }
void QORMePrefSyncNavigRepoUpdate::CommitSettings() { WarnGravityDirection(); }

void QORMePrefSyncNavigRepoUpdate::WarnGravityDirection() {
  const int axis = QORGetGravityAxis();
  const bool gravity = QORGetGravity() != 0;
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    if (!viewer->IsAKindOf("QORNavigation3DViewer")) continue;
    const int orientation = static_cast<QORNavigation3DViewer*>(viewer)->GetWorldOrientation();
    const bool against = (orientation == 1 && axis != 2) || (orientation == 0 && axis != 0);
    QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame();
    if (!gravity || !against || !frame) continue;
    frame->ShowNotification(
        "WorldOrientationVersusFly",
        QORMsgCatalog::BuildMessage("QORNavigation3DViewer", "TitleGravityDirWarning", ""),
        QORMsgCatalog::BuildMessage("QORNavigation3DViewer", "TextGravityDirWarning", ""), kWarningStyle);
    return;
  }
}
