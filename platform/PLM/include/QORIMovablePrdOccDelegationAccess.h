// The setters through which a product occurrence is moved: each changes the
// position of the occurrence's instance, so that the occurrence ends up where
// it is asked to stand. Product occurrences answer it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORMathTransformation.h"
#include "QORPLMExport.h"

class QORIMovable;

QOR_PLM_API extern const IID IID_QORIMovablePrdOccDelegationAccess;

class QOR_PLM_API QORIMovablePrdOccDelegationAccess : public QORBaseUnknown {
 public:
  // mode 1 changes the instance's position in the session (the only mode
  // built: E_NOTIMPL for any other). Codes: the instance's
  // (QORIPLMNavInstance::SetPosition); E_FAIL, and nothing changed, for a
  // root occurrence, an occurrence cut from its root, or a father position
  // that cannot be inverted.
  //
  // Places the occurrence at position in the frame of context (context's
  // absolute position, then position). E_FAIL for a null context or one
  // whose absolute position cannot be read.
  virtual HRESULT SetPosition(const QORMathTransformation& position, QORIMovable* context, int mode) = 0;
  // Places the occurrence at position from its root.
  virtual HRESULT SetAbsPosition(const QORMathTransformation& position, int mode) = 0;

 protected:
  ~QORIMovablePrdOccDelegationAccess() override = default;
};

QOR_DECLARE_VAR(QORIMovablePrdOccDelegationAccess);
