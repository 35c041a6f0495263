#include "ZephPluginMutex.h"

ZephPluginMutex::ZephPluginMutex() { InitializeCriticalSection(&m_section); }

ZephPluginMutex::~ZephPluginMutex() { DeleteCriticalSection(&m_section); }

int ZephPluginMutex::Lock() {
  EnterCriticalSection(&m_section);
  return 0;
}

int ZephPluginMutex::Unlock() {
  LeaveCriticalSection(&m_section);
  return 0;
}

ZephPluginMutexLocker::ZephPluginMutexLocker(ZephPluginMutex* mutex) : m_mutex(mutex) {
  if (m_mutex) m_mutex->Lock();
}

ZephPluginMutexLocker::~ZephPluginMutexLocker() {
  if (m_mutex) m_mutex->Unlock();
}
