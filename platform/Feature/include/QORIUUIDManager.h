// Finds the objects of a container by their UUID.
#pragma once

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORUuid.h"

QOR_FEATURE_API extern const IID IID_QORIUUIDManager;

class QOR_FEATURE_API QORIUUIDManager : public QORBaseUnknown {
 public:
  // The object with uuid, with a reference for the caller. depth limits the
  // search below the container (-1: no limit). S_OK, or E_FAIL and null when
  // no object has that UUID (the null UUID included).
  virtual HRESULT FindObjectFromUUID(const QORUuid& uuid, int depth, QORBaseUnknown*& object) = 0;

 protected:
  ~QORIUUIDManager() override = default;
};

QOR_DECLARE_VAR(QORIUUIDManager);
