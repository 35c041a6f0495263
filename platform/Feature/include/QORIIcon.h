// The icon that a feature shows in the tree.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIIcon;

class QOR_FEATURE_API QORIIcon : public QORBaseUnknown {
 public:
  // S_OK and the name, or a failure code and name untouched.
  virtual HRESULT GetIconName(QORUnicodeString& name) = 0;

 protected:
  ~QORIIcon() override = default;
};

QOR_DECLARE_VAR(QORIIcon);
