// A body (tool) of a part; the interface marks the kind.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIBasicTool;

class QOR_FEATURE_API QORIBasicTool : public QORBaseUnknown {
 public:
 protected:
  ~QORIBasicTool() override = default;
};

QOR_DECLARE_VAR(QORIBasicTool);
