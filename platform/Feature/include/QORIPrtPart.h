// A part: its object in work and its main body.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIPrtPart;

class QOR_FEATURE_API QORIPrtPart : public QORBaseUnknown {
 public:
  // Null when none.
  virtual QORBaseUnknown_var GetInWorkObject() = 0;
  // Null when none.
  virtual QORBaseUnknown_var GetMainBody() = 0;

 protected:
  ~QORIPrtPart() override = default;
};

QOR_DECLARE_VAR(QORIPrtPart);
