// A feature with a geometric result.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIGeometricalElement;

class QOR_FEATURE_API QORIGeometricalElement : public QORBaseUnknown {
 public:
  // The result body; null when the feature has none.
  virtual QORBaseUnknown_var GetBodyResult() = 0;

 protected:
  ~QORIGeometricalElement() override = default;
};

QOR_DECLARE_VAR(QORIGeometricalElement);
