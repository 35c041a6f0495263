// The 3D behaviour of a mechanical feature.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIMf3DBehavior;

class QOR_FEATURE_API QORIMf3DBehavior : public QORBaseUnknown {
 public:
  // S_OK when the feature is a datum (no history), a failure code otherwise.
  virtual HRESULT IsADatum() = 0;

 protected:
  ~QORIMf3DBehavior() override = default;
};

QOR_DECLARE_VAR(QORIMf3DBehavior);
