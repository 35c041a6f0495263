// The object through which a standards editor shows one value of a standard
// in an editor frame: it gives the standard, the name of its type and its
// state, and is told when the frame has written the standard.
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORString.h"

QOR_DIALOG_API extern const IID IID_QORIStandardUIObject;

class QOR_DIALOG_API QORIStandardUIObject : public QORBaseUnknown {
 public:
  // S_OK and the standard with its own reference in *standard; a failure
  // code and null when the object has none.
  virtual HRESULT GetStandard(QORBaseUnknown** standard) = 0;
  // The name of the object's type (the standard's name followed by the kind
  // of value, as in "ISO.LineTypes"); a failure code when it has none.
  virtual HRESULT GetTypeName(QORString& name) = 0;
  // The object's state: non-negative when the value is shown as fixed.
  virtual HRESULT GetState() = 0;
  // The frame has written the standard.
  virtual HRESULT NotifyChange() = 0;

 protected:
  ~QORIStandardUIObject() override;
};
QOR_DECLARE_VAR(QORIStandardUIObject);
