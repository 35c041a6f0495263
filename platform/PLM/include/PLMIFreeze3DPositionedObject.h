// Whether the 3D position of an instance is frozen: a frozen position is kept
// as it is when the assembly is repositioned. Instances answer it; the state
// is saved with the instance.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIFreeze3DPositionedObject;

class QOR_PLM_API PLMIFreeze3DPositionedObject : public QORBaseUnknown {
 public:
  // S_OK and frozen 1 when frozen, 0 when not; E_FAIL (frozen untouched)
  // for a removed instance.
  virtual HRESULT IsFrozen(uint8_t& frozen) = 0;
  // S_OK (also when it already had that state); E_FAIL, and nothing changed,
  // for an instance that is removed or that the connected user may not edit.
  virtual HRESULT Freeze() = 0;
  virtual HRESULT Unfreeze() = 0;

 protected:
  ~PLMIFreeze3DPositionedObject() override = default;
};

QOR_DECLARE_VAR(PLMIFreeze3DPositionedObject);
