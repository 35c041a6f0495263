// Mechanical properties of a feature.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIMechanicalProperties;

class QOR_FEATURE_API QORIMechanicalProperties : public QORBaseUnknown {
 public:
  // True when the feature is deactivated.
  virtual bool IsInactive() = 0;

 protected:
  ~QORIMechanicalProperties() override = default;
};

QOR_DECLARE_VAR(QORIMechanicalProperties);
