// Whether an occurrence can be repositioned in the context of its assembly:
// it can when the sub-assembly occurrence right above it is flexible (the
// rigidity of that occurrence's instance, or of the root reference for a
// root occurrence, is 0) and its own instance is not marked as impossible to
// reposition (repositionability 0). A root occurrence never can.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIPLMRepositionableValue;

class QOR_PLM_API QORIPLMRepositionableValue : public QORBaseUnknown {
 public:
  // S_OK and state 1 when the occurrence can be repositioned, 0 when not.
  // E_FAIL (state untouched) when it no longer hangs under its father.
  virtual HRESULT GetRepositionableValue(uint8_t& state) = 0;

 protected:
  ~QORIPLMRepositionableValue() override = default;
};

QOR_DECLARE_VAR(QORIPLMRepositionableValue);
