// The representation instances of a reference: it removes one of them. A
// removed representation instance is no longer listed; one not saved yet is
// let go at once, a saved one is marked deleted in the store by the next
// save. Its representation reference stays.
#pragma once

#include "QORIPrdRepInstance.h"

QOR_PLM_API extern const IID IID_QORIPLMRepInstances;

class QOR_PLM_API QORIPLMRepInstances : public QORBaseUnknown {
 public:
  // S_OK; E_FAIL for null, for one that is not a live representation
  // instance of this reference, or when this reference is removed.
  virtual HRESULT RemoveRepInstance(QORIPrdRepInstance* repInstance) = 0;

 protected:
  ~QORIPLMRepInstances() override = default;
};

QOR_DECLARE_VAR(QORIPLMRepInstances);
