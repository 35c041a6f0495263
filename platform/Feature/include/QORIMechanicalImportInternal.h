// A feature imported from another PLM object, and the state of its link.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIMechanicalImportInternal;

class QOR_FEATURE_API QORIMechanicalImportInternal : public QORBaseUnknown {
 public:
  // The link status, such as "I_PLMLinksBrokenRemote".
  virtual QORUnicodeString GetLinkStatus() = 0;

 protected:
  ~QORIMechanicalImportInternal() override = default;
};

QOR_DECLARE_VAR(QORIMechanicalImportInternal);
