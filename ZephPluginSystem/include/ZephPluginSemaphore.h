// ZephPluginSemaphore: an unnamed counting semaphore (maximum 2147483647).
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginSemaphore {
 public:
  explicit ZephPluginSemaphore(int initialCount = 0);
  ~ZephPluginSemaphore();
  ZephPluginSemaphore(const ZephPluginSemaphore&) = delete;
  ZephPluginSemaphore& operator=(const ZephPluginSemaphore&) = delete;

  // Waits without limit for one count; -1 only when the wait fails.
  int Lock();
  // Adds one count; 0, or -1 when that fails.
  int Unlock();

 private:
  HANDLE m_semaphore;
};
