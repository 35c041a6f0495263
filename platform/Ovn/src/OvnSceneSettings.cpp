/*
 * Gives OvnScene its interface id and cast, and keeps two process-wide integers, both 0 until set,
 * behind setters and getters that take any value as it is and do no locking.
 */
#include "OvnSceneSettings.h"

const IID IID_OvnScene = {0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x04}};

OvnScene::OvnScene() = default;
OvnScene::~OvnScene() = default;

void* OvnScene::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OvnScene) return static_cast<OvnScene*>(this);
  return QORBaseUnknown::QueryOwnInterface(iid);
}

namespace {
int accuracyMode = 0;
int axisSystemLength = 0;
}  // namespace

void QORSet3DAccuracyMode(int mode) { accuracyMode = mode; }
int QORGet3DAccuracyMode() { return accuracyMode; }
void QORSetAxisSystemLength(int length) { axisSystemLength = length; }
int QORGetAxisSystemLength() { return axisSystemLength; }
