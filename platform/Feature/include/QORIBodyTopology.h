// The kind of topology a result body carries.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIBodyTopology;

class QOR_FEATURE_API QORIBodyTopology : public QORBaseUnknown {
 public:
  enum class Kind { Exact, Polyhedral, Other };
  virtual Kind GetTopologyKind() = 0;

 protected:
  ~QORIBodyTopology() override = default;
};

QOR_DECLARE_VAR(QORIBodyTopology);
