// A design feature of a part: its type, its update status, its father in
// the tree and the container that holds it.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORISpecObject;

class QOR_FEATURE_API QORISpecObject : public QORBaseUnknown {
 public:
  // Empty when the feature has no type.
  virtual QORUnicodeString GetType() = 0;
  virtual bool IsUpToDate() = 0;
  // Null at the top of the tree.
  virtual QORBaseUnknown_var GetFather() = 0;
  // The container of the feature's part; null when it is in none.
  virtual QORBaseUnknown_var GetFeatContainer() = 0;

 protected:
  ~QORISpecObject() override = default;
};

QOR_DECLARE_VAR(QORISpecObject);
