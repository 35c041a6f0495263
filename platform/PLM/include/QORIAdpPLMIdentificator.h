// The identifier of a PLM object, loaded or not: it carries the object's
// physical id and tells whether two identifiers designate the same object.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"

QOR_PLM_API extern const IID IID_QORIAdpPLMIdentificator;

class QOR_PLM_API QORIAdpPLMIdentificator : public QORBaseUnknown {
 public:
  // S_OK and the physical id (never the null id).
  virtual HRESULT GetPLMId(QORPLMPhysicalId& id) = 0;
  // S_OK, same set to whether other designates the same object.
  // E_INVALIDARG for null (same false).
  virtual HRESULT IsSame(QORIAdpPLMIdentificator* other, bool& same) = 0;

 protected:
  ~QORIAdpPLMIdentificator() override = default;
};

QOR_DECLARE_VAR(QORIAdpPLMIdentificator);
