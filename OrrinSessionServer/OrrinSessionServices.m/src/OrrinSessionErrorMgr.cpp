#include "OrrinSessionErrorMgr.h"

#include "QORError.h"

OrrinSessionErrorMgr::OrrinSessionErrorMgr() = default;

OrrinSessionErrorMgr::~OrrinSessionErrorMgr() = default;

HRESULT OrrinSessionErrorMgr::AddError(int severity, const QORString& msgCatalog, const QORString& msgId,
                                       const QORUnicodeString& msgNLS,
                                       const QORUnicodeString& additionalData) {
  entries_.push_back(Entry{severity, msgCatalog, msgId, msgNLS, additionalData});
  return S_OK;
}

HRESULT OrrinSessionErrorMgr::AddError(const QORError* error, const QORUnicodeString& additionalData) {
  if (!error) return E_FAIL;
  // Only warnings (3) and information (4) keep a severity of their own; every
  // other level is reported as an error.
  int severity = 0;
  if (error->GetLevel() == 3)
    severity = 1;
  else if (error->GetLevel() == 4)
    severity = 2;
  return AddError(severity, error->GetMsgCatalog(), error->GetMsgId(), error->GetNLSMessage(),
                  additionalData);
}
