// ZephPluginGlobalMutex: a named system mutex shared by every process that
// opens the same name. ZephPluginGlobalMutexLocker holds one for its lifetime.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginGlobalMutex {
 public:
  // Opens or creates the named mutex, not owned.
  explicit ZephPluginGlobalMutex(const ZephPluginString& name);
  ~ZephPluginGlobalMutex();
  ZephPluginGlobalMutex(const ZephPluginGlobalMutex&) = delete;
  ZephPluginGlobalMutex& operator=(const ZephPluginGlobalMutex&) = delete;

  // Waits without limit. 0 when obtained; -1 without a handle, when the wait
  // fails, or when the mutex was abandoned by a thread that ended holding it:
  // the caller then holds it and must still Unlock it.
  int Lock();
  // 0, or -1 without a handle or when the release fails.
  int Unlock();

 private:
  HANDLE m_mutex;
};

class ZEPHPLUGINSYSTEM_API ZephPluginGlobalMutexLocker {
 public:
  // Locks `mutex` until destruction; nothing for null.
  explicit ZephPluginGlobalMutexLocker(ZephPluginGlobalMutex* mutex);
  ~ZephPluginGlobalMutexLocker();
  ZephPluginGlobalMutexLocker(const ZephPluginGlobalMutexLocker&) = delete;
  ZephPluginGlobalMutexLocker& operator=(const ZephPluginGlobalMutexLocker&) = delete;

 private:
  ZephPluginGlobalMutex* m_mutex;
};
