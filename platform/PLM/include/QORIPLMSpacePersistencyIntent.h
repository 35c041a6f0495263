// Whether a space holds something to save: a new, modified or removed
// component that was not saved yet.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIPLMSpacePersistencyIntent;

class QOR_PLM_API QORIPLMSpacePersistencyIntent : public QORBaseUnknown {
 public:
  // S_OK and the answer.
  virtual HRESULT HasPersistencyIntent(bool& somethingToSave) = 0;

 protected:
  ~QORIPLMSpacePersistencyIntent() override = default;
};

QOR_DECLARE_VAR(QORIPLMSpacePersistencyIntent);
