// An object that builds its own selection path: the chain of objects from
// its root occurrence down to itself.
#pragma once

#include "QORIObjectIdentity.h"
#include "QORPLMExport.h"
#include "QORPathElement.h"

QOR_PLM_API extern const IID IID_QORIBuildPath;

class QOR_PLM_API QORIBuildPath : public QORIObjectIdentity {
 public:
  // A new path with a reference for the caller: without fatherPath, the
  // objects from the root occurrence down to this one; with it, a copy of
  // fatherPath followed by this object. E_FAIL and null when this object no
  // longer hangs under a root occurrence (its father was released).
  virtual HRESULT BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) = 0;

 protected:
  ~QORIBuildPath() override = default;
};

QOR_DECLARE_VAR(QORIBuildPath);
