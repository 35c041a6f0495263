#include "ZephPluginObject.h"

#include <windows.h>

ZephPluginObject::ZephPluginObject() : m_refCount(1) {}

ZephPluginObject::~ZephPluginObject() = default;

unsigned ZephPluginObject::AddRef() { return static_cast<unsigned>(InterlockedIncrement(&m_refCount)); }

unsigned ZephPluginObject::Release() {
  // Atomic: a worker thread drops its reference while the owner drops its own.
  const LONG count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<unsigned>(count);
}
