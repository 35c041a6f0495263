/*
 * Wraps an unnamed system semaphore: Lock takes one count, waiting without limit, and Unlock gives
 * one back. Both return 0, or -1 on failure or without a semaphore.
 */
#include "ZephPluginSemaphore.h"

ZephPluginSemaphore::ZephPluginSemaphore(int initialCount)
    : m_semaphore(CreateSemaphoreW(nullptr, initialCount, /*lMaximumCount=*/2147483647, nullptr)) {}

ZephPluginSemaphore::~ZephPluginSemaphore() {
  if (m_semaphore) CloseHandle(m_semaphore);
}

int ZephPluginSemaphore::Lock() {
  if (!m_semaphore) return -1;
  return WaitForSingleObject(m_semaphore, INFINITE) == WAIT_FAILED ? -1 : 0;
}

int ZephPluginSemaphore::Unlock() {
  if (!m_semaphore) return -1;
  return ReleaseSemaphore(m_semaphore, 1, nullptr) ? 0 : -1;
}
