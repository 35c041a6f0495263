// How a shape feature combines with its part.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIShapeFeatureProperties;

class QOR_FEATURE_API QORIShapeFeatureProperties : public QORBaseUnknown {
 public:
  // "Add", "Remove" or another operation kind.
  virtual QORUnicodeString GetOperationKind() = 0;

 protected:
  ~QORIShapeFeatureProperties() override = default;
};

QOR_DECLARE_VAR(QORIShapeFeatureProperties);
