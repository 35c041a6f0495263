// The name that the user gives a feature.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIAlias;

class QOR_FEATURE_API QORIAlias : public QORBaseUnknown {
 public:
  virtual QORUnicodeString GetAlias() = 0;

 protected:
  ~QORIAlias() override = default;
};

QOR_DECLARE_VAR(QORIAlias);
