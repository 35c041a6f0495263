// The repositionability management of product occurrences: whether a
// sub-assembly is rigid or flexible, whether an object may be repositioned
// in the context of its assembly, and the change of rigidity. A component
// created by its class name "QORPrdOccurrenceRepositionabilityMgmt"
// (QORInstantiateComponent).
//
// The objects it answers for: an instance (its own values); an occurrence
// (the values of its instance, or of the root reference for a root
// occurrence); a reference (the values of the instance that shows it first in
// the session's occurrence trees, walked root by root in pre-order, or its
// own when it shows at a root or nowhere). The session keeps no value per
// occurrence: every occurrence of an instance shares the instance's values.
//
// A change of rigidity is a change of the instance (or root reference): it
// becomes Modified and the next save stores it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIAuthRepositionabilityMgmt;

class QOR_PLM_API QORIAuthRepositionabilityMgmt : public QORBaseUnknown {
 public:
  // S_OK and rigidity 0 (flexible) or 1 (rigid). E_INVALIDARG (rigidity
  // untouched) for null or an object it does not answer for; E_FAIL for a
  // removed one.
  virtual HRESULT GetRigidity(const QORBaseUnknown_var& object, int& rigidity) = 0;
  // S_OK and value 1 when the object cannot be repositioned, 0 when it can;
  // a root occurrence never can. Failures as GetRigidity.
  virtual HRESULT GetRepositionability(const QORBaseUnknown_var& object, int& value) = 0;
  // Makes the object flexible (0) or rigid (1). S_OK, also when it already
  // was; E_INVALIDARG for another value, null or an object it does not
  // answer for; E_FAIL for a removed one. Nothing changes on failure.
  virtual HRESULT SetRigidity(const QORBaseUnknown_var& object, int rigidity) = 0;

 protected:
  ~QORIAuthRepositionabilityMgmt() override = default;
};

QOR_DECLARE_VAR(QORIAuthRepositionabilityMgmt);
