// A contributor of the view model: an extension that feeds view-model
// elements from the object it extends.
#pragma once

#include "QORBaseUnknown.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

QOR_OVN_API extern const IID IID_OvnIViewModelContributorData;

class QOR_OVN_API OvnIViewModelContributorData : public QORBaseUnknown {
 protected:
  ~OvnIViewModelContributorData() override = default;
};

QOR_DECLARE_VAR(OvnIViewModelContributorData);
