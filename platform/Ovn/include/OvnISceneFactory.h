// The session's scene factory: a data extension of the late type "QORSession"
// that QOROvn registers when it loads. It keeps one scene builder per
// session, so a scene built through it can be deleted through it later.
#pragma once

#include "OvnISceneBuilder.h"
#include "OvnSceneSettings.h"
#include "QORBaseUnknown.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

QOR_OVN_API extern const IID IID_OvnISceneFactory;

class QOR_OVN_API OvnISceneFactory : public QORBaseUnknown {
 public:
  // The session's builder, with a reference for the caller; on failure the
  // code and builder null.
  virtual HRESULT GetSceneBuilder(OvnISceneBuilder*& builder) = 0;
  // The session's 3D scene (one per session, made at the first request),
  // with a reference for the caller; on failure the code and scene null.
  virtual HRESULT GetScene(OvnScene*& scene) = 0;

 protected:
  ~OvnISceneFactory() override = default;
};

QOR_DECLARE_VAR(OvnISceneFactory);
