// The outcome of a feature's last update.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIUpdateError;

class QOR_FEATURE_API QORIUpdateError : public QORBaseUnknown {
 public:
  // 1 when the last update failed.
  virtual int GetUpdateState() = 0;
  // False when no error is kept; otherwise its type and diagnostic text.
  virtual bool GetLastUpdateError(int& type, QORUnicodeString& diagnostic) = 0;

 protected:
  ~QORIUpdateError() override = default;
};

QOR_DECLARE_VAR(QORIUpdateError);
