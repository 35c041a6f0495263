// The container of a part's features.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIPrtContainer;

class QOR_FEATURE_API QORIPrtContainer : public QORBaseUnknown {
 public:
  // The part; null when the container holds none.
  virtual QORBaseUnknown_var GetPart() = 0;

 protected:
  ~QORIPrtContainer() override = default;
};

QOR_DECLARE_VAR(QORIPrtContainer);
