// Page frame of the Navigation page: the selection, navigation, fly and walk,
// mouse speed and rotation angle frames in one column, and one set operation
// per value that the editor's refresh passes down, forwarded to the option
// frame that shows it (nothing when that frame is missing).
#pragma once

#include "QORDialog.h"

class QORSelectionFrame;
class QORNavigationFrame;
class QORFlyAndWalkFrame;
class QORMouseSpeedFrame;
class QORRotationAngleFrame;

class QORNavigationToolsFrame : public QORDlgFrame {
 public:
  QORNavigationToolsFrame(QORDlgObject* parent, const char* name, int style);
  ~QORNavigationToolsFrame() override;

  void SetOtherSelectionTimeoutActivity(unsigned int value);
  void SetOtherSelectionTimeout(float value);
  void SetPreSelectionMode(int value);
  void SetPreSelNavigatorStartedByArrowKeys(int value);
  void SetHighlightActivation(int value);
  void SetNoZBufferSelectionMode(int value);
  void SetBoundingBoxSelectionMode(int value);
  void SetMaxSelectionMove(int value);
  void SetDisplayDrillList(int value);
  void SetAuxiliaryDrillViewer(int value);
  void SetFaceHLDrill(int value);
  void SetDisplayImmersiveDrillViewer(int value);
  void SetGravity(int value);
  void SetGravityAxis(int value);
  void SetFollowGroundMode(int value);
  void SetFollowGroundAltitude(float value);
  void SetViewpointAnimationMode(int value);
  void SetRotationSphereMode(int value);
  void SetMouseFreeMode(int value);
  void SetNavigIconMode(int value);
  void SetFlyCollisionMode(int value);
  void SetFlyCollisionType(int value);
  void SetFlyCollisionSphereRadius(float value);
  // The fly and walk frame shows no fly sensitivity.
  void SetFlySensitivity(int) {}
  void SetFlySpeedMode(int value);
  void SetFlySpeed(int value);
  void SetMouseSpeedValue(int value);
  void SetKeyboardRotationAngleValue(int value);

 private:
  // Option frames belong to the dialog tree; null until built.
  QORSelectionFrame* selectionFrame = nullptr;
  QORNavigationFrame* navigationFrame = nullptr;
  QORFlyAndWalkFrame* flyAndWalkFrame = nullptr;
  QORMouseSpeedFrame* mouseSpeedFrame = nullptr;
  QORRotationAngleFrame* rotationAngleFrame = nullptr;
};
