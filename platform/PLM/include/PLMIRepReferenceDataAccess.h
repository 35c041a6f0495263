// Access to the data of a representation: representation references and
// their representation occurrences answer it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIRepReferenceDataAccess;

class QOR_PLM_API PLMIRepReferenceDataAccess : public QORBaseUnknown {
 public:
  // The representation's data object, a QORDocument, with a reference for
  // the caller. E_FAIL and null when the representation reference is gone;
  // E_OUTOFMEMORY.
  virtual HRESULT GetDataObject(QORBaseUnknown*& data) = 0;

 protected:
  ~PLMIRepReferenceDataAccess() override = default;
};

QOR_DECLARE_VAR(PLMIRepReferenceDataAccess);
