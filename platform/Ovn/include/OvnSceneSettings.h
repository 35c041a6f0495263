// The 3D scene's settings as a value, read from a scene and given back to
// it (OvnScene); and the process-wide visualisation settings of accuracy and
// axis-system length.
#pragma once

#include "QORBaseUnknown.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnSceneSettings {
 public:
  // Sag mode (0 proportional, 2 fixed, 3 coarse), sag value and the last value.
  void Set3DSagInformations(int mode, float sag, float lastValue) {
    sagMode_ = mode;
    sag_ = sag;
    lastValue_ = lastValue;
  }
  void Get3DSagInformations(int& mode, float& sag, float& lastValue) const {
    mode = sagMode_;
    sag = sag_;
    lastValue = lastValue_;
  }

 private:
  int sagMode_ = 0;
  float sag_ = 0.f;
  float lastValue_ = 0.f;
};

QOR_OVN_API extern const IID IID_OvnScene;

// The session's 3D scene, as far as its settings go.
class QOR_OVN_API OvnScene : public QORBaseUnknown {
 public:
  OvnScene();
  void GetSceneSettings(OvnSceneSettings& settings) const { settings = settings_; }
  void SetSceneSettings(const OvnSceneSettings& settings) { settings_ = settings; }

 protected:
  ~OvnScene() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  OvnSceneSettings settings_;
};

QOR_DECLARE_VAR(OvnScene);

// Process-wide visualisation settings (both 0 until set).
QOR_OVN_API void QORSet3DAccuracyMode(int mode);
QOR_OVN_API int QORGet3DAccuracyMode();
QOR_OVN_API void QORSetAxisSystemLength(int length);
QOR_OVN_API int QORGetAxisSystemLength();
