// ZephPluginObject: the reference-counted base of threads, HTTP response sinks
// and socket clients. The count starts at 1 and changes atomically; Release
// deletes the object when it reaches 0.
#pragma once

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginObject {
 public:
  ZephPluginObject();
  virtual ~ZephPluginObject();
  ZephPluginObject(const ZephPluginObject&) = delete;
  ZephPluginObject& operator=(const ZephPluginObject&) = delete;

  // The new count.
  unsigned AddRef();
  // The new count; the object is deleted when it is 0.
  unsigned Release();

 private:
  long m_refCount;
};
