// Creates a component by its class name (registered in the dictionary with a
// factory that takes no argument) and asks it for an interface.
#pragma once

#include "QORDictionary.h"

// S_OK and *out holding the interface with a reference for the caller;
// E_POINTER for a null out; E_FAIL when the class is unknown or cannot be
// made; E_NOINTERFACE when it does not offer iid (it is released). *out is
// null on every failure.
inline HRESULT QORInstantiateComponent(const char* className, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QORBaseUnknown_var made;
  made.attach(QORCreateExternalObject(className));
  if (!made) return E_FAIL;
  return made->QueryInterface(iid, out);
}
