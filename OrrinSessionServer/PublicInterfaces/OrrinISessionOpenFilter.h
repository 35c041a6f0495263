// Decides whether an opened root may stay open in the session. Implemented by
// the engineering model server on the late type of the model's root; the open
// service keeps a root only when Filter succeeds and accepts it.
#pragma once

#include "OrrinSessionServerExport.h"
#include "QORBaseUnknown.h"

class OrrinSessionErrorMgr;

ORRIN_SESSION_API extern const IID IID_OrrinISessionOpenFilter;

class ORRIN_SESSION_API OrrinISessionOpenFilter : public QORBaseUnknown {
 public:
  // errors may be null; a refusal may be recorded in it.
  virtual HRESULT Filter(bool editMode, bool& accepted, OrrinSessionErrorMgr* errors) = 0;

 protected:
  ~OrrinISessionOpenFilter() override = default;
};

QOR_DECLARE_VAR(OrrinISessionOpenFilter);
