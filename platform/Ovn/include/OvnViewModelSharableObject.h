// Objects of the view model shared between commands (a scene, its view
// model, a view tree key), counted with AddRef and Release.
#pragma once

#include "QORTypes.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnViewModelSharableObject {
 public:
  OvnViewModelSharableObject() = default;  // count starts at 1
  OvnViewModelSharableObject(const OvnViewModelSharableObject&) = delete;
  OvnViewModelSharableObject& operator=(const OvnViewModelSharableObject&) = delete;
  ULONG AddRef() { return ++refs_; }
  ULONG Release() {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  ULONG GetRefCount() const { return refs_; }

 protected:
  virtual ~OvnViewModelSharableObject() = default;

 private:
  ULONG refs_ = 1;
};
