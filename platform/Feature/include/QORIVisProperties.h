// Visual properties of a feature.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIVisProperties;

class QOR_FEATURE_API QORIVisProperties : public QORBaseUnknown {
 public:
  // The show attribute: 0 shown, 1 not shown. A failure code leaves it untouched.
  virtual HRESULT GetShow(int& show) = 0;

 protected:
  ~QORIVisProperties() override = default;
};

QOR_DECLARE_VAR(QORIVisProperties);
