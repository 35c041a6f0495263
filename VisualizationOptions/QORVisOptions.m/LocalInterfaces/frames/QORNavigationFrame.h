// Navigation option frame of the Navigation page: gravity and its axis and,
// from look level 2 on, ground following with its height, viewpoint
// animation and the rotation sphere.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORNavigationFrame : public QORVisOptionFrame {
 public:
  QORNavigationFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetGravity(int flag);
  // 1 X, 2 Y, anything else Z.
  void SetGravityAxis(int axis);
  void SetFollowGroundMode(int flag);
  void SetFollowGroundAltitude(float value);
  void SetViewpointAnimationMode(int flag);
  void SetRotationSphereMode(int flag);

 private:
  void OnChange(QORDlgObject* sender);
  void SelectAxis(int axis);

  int lookLevel = 0;
  QORDlgLock* _gravityLock = nullptr;
  QORDlgCheckButton* _gravity = nullptr;
  QORDlgRadioButton* _axes[3] = {};  // X, Y, Z
  QORDlgCheckButton* _followGround = nullptr;
  QORDlgEditor* _height = nullptr;
  QORDlgCheckButton* _animation = nullptr;
  QORDlgCheckButton* _rotationSphere = nullptr;
};
