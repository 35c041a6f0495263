// Activation of the view model's run-time stacks. The scene builder works
// only once the stack "ovnRTS" is active; activation is for the process and
// is never undone.
//
// Each stack also has a run-time singleton: one component for the process,
// of late type "RTSSingleton_" followed by the stack's name, on which other
// libraries declare extensions (such as the providers the PLM access asks
// for). It is made at the first request and lives as long as the process.
#pragma once

#include "QORTypes.h"

class QORBaseUnknown;

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnRunTimeStack {
 public:
  // S_OK for the stack "ovnRTS", also when it is active already; E_FAIL for
  // any other name, E_INVALIDARG for null or empty (nothing changes then).
  static HRESULT Activate(const char* name);
  static bool IsActive(const char* name);

  // The run-time singleton of the stack "ovnRTS" (late type
  // "RTSSingleton_ovnRTS"), whether or not the stack is active, with a
  // reference for the caller. E_FAIL for any other name, E_INVALIDARG for
  // null or empty, E_OUTOFMEMORY; singleton is null on failure.
  static HRESULT GetSingleton(const char* name, QORBaseUnknown*& singleton);

 private:
  OvnRunTimeStack() = delete;
};
