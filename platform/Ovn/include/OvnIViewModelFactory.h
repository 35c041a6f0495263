// The session's view-model factory: a code extension of the late type
// "QORSession" that QOROvn registers when it loads. It turns model paths into
// the selection objects of a view tree.
#pragma once

#include "QORBaseUnknown.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class OvnViewTreeKey;
class QORListPtrOvnSelectionObject;
class QORPathElement;

QOR_OVN_API extern const IID IID_OvnIViewModelFactory;

class QOR_OVN_API OvnIViewModelFactory : public QORBaseUnknown {
 public:
  // Appends to list the selection objects that stand for path in the view
  // tree of key (the list owns them); the codes of
  // OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement. On failure
  // the list is unchanged.
  virtual HRESULT CreateSelectionObjectsFromPathElement(QORPathElement* path, const OvnViewTreeKey& key,
                                                        QORListPtrOvnSelectionObject& list) = 0;

 protected:
  ~OvnIViewModelFactory() override = default;
};

QOR_DECLARE_VAR(OvnIViewModelFactory);
