// The identity text of an object, such as a PLM component's physical id. A
// path whose objects all have one can be written as a path of ids and found
// again from it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORString.h"

QOR_SYSTEM_API extern const IID IID_QORIObjectIdentity;

class QOR_SYSTEM_API QORIObjectIdentity : public QORBaseUnknown {
 public:
  // S_OK and the object's id (never empty). On failure id is untouched.
  virtual HRESULT GetObjectId(QORUnicodeString& id) = 0;

 protected:
  ~QORIObjectIdentity() override = default;
};

QOR_DECLARE_VAR(QORIObjectIdentity);
