#include "ZephPluginList.h"

#include <climits>
#include <cstring>
#include <new>

#include "ZephPluginMutex.h"

namespace {
constexpr int kMinCapacity = 8;
}

ZephPluginList::ZephPluginList(int n)
    : m_mutex(new (std::nothrow) ZephPluginMutex), m_count(0), m_capacity(0), m_data(nullptr) {
  const int count = n < 0 ? 0 : n;
  const int capacity = count > kMinCapacity ? count : kMinCapacity;
  m_data = new (std::nothrow) void*[capacity]();
  if (m_data) {
    m_capacity = capacity;
    m_count = count;
  }
}

ZephPluginList::~ZephPluginList() {
  delete[] m_data;
  delete m_mutex;
}

bool ZephPluginList::Grow(int extra) {
  if (extra <= 0) return true;
  if (m_count > INT_MAX - extra) return false;
  const int needed = m_count + extra;
  if (needed <= m_capacity) return true;
  long long capacity = m_capacity > 0 ? m_capacity : kMinCapacity;
  while (capacity < needed) capacity *= 2;
  if (capacity > INT_MAX) capacity = INT_MAX;
  void** data = new (std::nothrow) void*[static_cast<size_t>(capacity)]();
  if (!data) return false;
  if (m_count > 0) std::memcpy(data, m_data, sizeof(void*) * static_cast<size_t>(m_count));
  delete[] m_data;
  m_data = data;
  m_capacity = static_cast<int>(capacity);
  return true;
}

void ZephPluginList::AddTail(void* element) {
  ZephPluginMutexLocker lock(m_mutex);
  if (!Grow(1)) return;
  m_data[m_count++] = element;
}

void ZephPluginList::AddTail(const ZephPluginList& other) {
  // The other list is read under its own lock into a snapshot first, so two
  // lists appended to each other from two threads cannot deadlock, and a list
  // appended to itself adds its elements once.
  void** snapshot = nullptr;
  int n = 0;
  {
    ZephPluginMutexLocker otherLock(other.m_mutex);
    n = other.m_count;
    if (n == 0) return;
    snapshot = new (std::nothrow) void*[static_cast<size_t>(n)];
    if (!snapshot) return;
    std::memcpy(snapshot, other.m_data, sizeof(void*) * static_cast<size_t>(n));
  }
  {
    ZephPluginMutexLocker lock(m_mutex);
    if (Grow(n)) {
      std::memcpy(m_data + m_count, snapshot, sizeof(void*) * static_cast<size_t>(n));
      m_count += n;
    }
  }
  delete[] snapshot;
}

int ZephPluginList::GetSize() const {
  ZephPluginMutexLocker lock(m_mutex);
  return m_count;
}

void* ZephPluginList::GetAt(int index) const {
  ZephPluginMutexLocker lock(m_mutex);
  if (index < 0 || index >= m_count) return nullptr;
  return m_data[index];
}

void* ZephPluginList::SetAt(int index, void* element) {
  ZephPluginMutexLocker lock(m_mutex);
  if (index < 0 || index >= m_count) return nullptr;
  void* previous = m_data[index];
  m_data[index] = element;
  return previous;
}

void* ZephPluginList::Remove(int index) {
  ZephPluginMutexLocker lock(m_mutex);
  if (index < 0 || index >= m_count) return nullptr;
  void* removed = m_data[index];
  std::memmove(m_data + index, m_data + index + 1, sizeof(void*) * static_cast<size_t>(m_count - index - 1));
  m_data[--m_count] = nullptr;
  return removed;
}

int ZephPluginList::Find(void* element) const {
  ZephPluginMutexLocker lock(m_mutex);
  for (int i = 0; i < m_count; ++i) {
    if (m_data[i] == element) return i;
  }
  return -1;
}

bool ZephPluginList::Remove(void* element) {
  ZephPluginMutexLocker lock(m_mutex);
  const int index = Find(element);
  if (index < 0) return false;
  Remove(index);
  return true;
}
