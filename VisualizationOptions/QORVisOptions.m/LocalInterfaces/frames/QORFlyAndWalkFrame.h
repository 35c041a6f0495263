// Fly and walk option frame of the Navigation page: free mouse mode, the
// navigation icon, fly collision (point or sphere with its radius) and the
// fly speed (automatic or custom).
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORFlyAndWalkFrame : public QORVisOptionFrame {
 public:
  QORFlyAndWalkFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetMouseFreeMode(int flag);
  void SetNavigIconMode(int flag);
  void SetFlyCollisionMode(int flag);
  void SetFlyCollisionType(int type);
  void SetFlyCollisionSphereRadius(float value);
  // Also stores a mode that differs from the stored one.
  void SetFlySpeedMode(int mode);
  // Clamped to 0..1000; also stores a speed that differs from the stored one.
  void SetFlySpeed(int speed);

 private:
  void OnFly(QORDlgObject* sender);

  QORDlgCheckButton* _mouseFree = nullptr;
  QORDlgCheckButton* _navigIcon = nullptr;
  QORDlgLock* _collisionLock = nullptr;
  QORDlgCheckButton* _fly = nullptr;
  QORDlgRadioButton* _point = nullptr;
  QORDlgRadioButton* _sphere = nullptr;
  QORDlgEditor* _radius = nullptr;
  QORDlgLock* _speedLock = nullptr;
  QORDlgRadioButton* _automatic = nullptr;
  QORDlgRadioButton* _custom = nullptr;
  QORDlgSlider* _speed = nullptr;
};

// Mouse speed option frame: one slider 0 to 100.
class QORMouseSpeedFrame : public QORVisOptionFrame {
 public:
  QORMouseSpeedFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetMouseSpeedValue(int value);

 private:
  QORDlgSlider* _slider = nullptr;
};

// Keyboard rotation angle option frame: one spinner 0 to 360 degrees.
class QORRotationAngleFrame : public QORVisOptionFrame {
 public:
  QORRotationAngleFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetKeyboardRotationAngleValue(int value);

 private:
  QORDlgSpinner* _spinner = nullptr;
};
