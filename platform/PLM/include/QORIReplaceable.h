// Whether an instance or a representation instance may be replaced by an
// instance of another reference.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIReplaceable;

class QOR_PLM_API QORIReplaceable : public QORBaseUnknown {
 public:
  // replaceable: 1 when the connected user may replace it (it and its owner
  // may be edited), else 0. S_OK; E_FAIL (value untouched) for an object
  // that was removed or whose owner is gone.
  virtual HRESULT IsReplaceable(int& replaceable) = 0;

 protected:
  ~QORIReplaceable() override = default;
};

QOR_DECLARE_VAR(QORIReplaceable);
