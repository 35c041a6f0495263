// The features that a feature holds, in order.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"
#include "QORString.h"

QOR_FEATURE_API extern const IID IID_QORIDescendants;

class QOR_FEATURE_API QORIDescendants : public QORBaseUnknown {
 public:
  // The direct children that offer iid, in order, each with a reference.
  virtual std::vector<QORBaseUnknown_var> GetDirectChildren(const IID& iid) = 0;
  // The position (from 1) of child among all descendants; 0 when it is not one.
  virtual int GetPosition(QORBaseUnknown* child) = 0;

 protected:
  ~QORIDescendants() override = default;
};

QOR_DECLARE_VAR(QORIDescendants);
