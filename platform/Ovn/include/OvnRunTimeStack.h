// Activation of the view model's run-time stacks. The scene builder works
// only once the stack "ovnRTS" is active; activation is for the process and
// is never undone.
#pragma once

#include "QORTypes.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnRunTimeStack {
 public:
  // S_OK for the stack "ovnRTS", also when it is active already; E_FAIL for
  // any other name, E_INVALIDARG for null or empty (nothing changes then).
  static HRESULT Activate(const char* name);
  static bool IsActive(const char* name);

 private:
  OvnRunTimeStack() = delete;
};
