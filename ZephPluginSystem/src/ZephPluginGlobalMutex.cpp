#include "ZephPluginGlobalMutex.h"

ZephPluginGlobalMutex::ZephPluginGlobalMutex(const ZephPluginString& name)
    : m_mutex(CreateMutexW(nullptr, /*bInitialOwner=*/FALSE, name.GetWideCharPtr())) {}

ZephPluginGlobalMutex::~ZephPluginGlobalMutex() {
  if (m_mutex) CloseHandle(m_mutex);
}

int ZephPluginGlobalMutex::Lock() {
  if (!m_mutex) return -1;
  // WAIT_ABANDONED also gives the caller the mutex, but reports -1.
  return WaitForSingleObject(m_mutex, INFINITE) == WAIT_OBJECT_0 ? 0 : -1;
}

int ZephPluginGlobalMutex::Unlock() {
  if (!m_mutex) return -1;
  return ReleaseMutex(m_mutex) ? 0 : -1;
}

ZephPluginGlobalMutexLocker::ZephPluginGlobalMutexLocker(ZephPluginGlobalMutex* mutex) : m_mutex(mutex) {
  if (m_mutex) m_mutex->Lock();
}

ZephPluginGlobalMutexLocker::~ZephPluginGlobalMutexLocker() {
  if (m_mutex) m_mutex->Unlock();
}
