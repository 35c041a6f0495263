// ZephPluginMutex: the in-process lock of the plug-in family, a critical
// section (recursive for the owning thread). ZephPluginMutexLocker holds one
// for its lifetime.
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginMutex {
 public:
  ZephPluginMutex();
  ~ZephPluginMutex();
  ZephPluginMutex(const ZephPluginMutex&) = delete;
  ZephPluginMutex& operator=(const ZephPluginMutex&) = delete;

  // Waits for the lock; 0.
  int Lock();
  // 0.
  int Unlock();

 private:
  CRITICAL_SECTION m_section;
};

class ZEPHPLUGINSYSTEM_API ZephPluginMutexLocker {
 public:
  // Locks `mutex` until destruction; nothing for null.
  explicit ZephPluginMutexLocker(ZephPluginMutex* mutex);
  ~ZephPluginMutexLocker();
  ZephPluginMutexLocker(const ZephPluginMutexLocker&) = delete;
  ZephPluginMutexLocker& operator=(const ZephPluginMutexLocker&) = delete;

 private:
  ZephPluginMutex* m_mutex;
};
