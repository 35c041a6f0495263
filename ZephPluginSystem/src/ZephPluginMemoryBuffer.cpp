#include "ZephPluginMemoryBuffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace {
constexpr unsigned kInitialCapacity = 256;
// Data of a buffer whose first allocation failed: empty and zero-terminated.
unsigned char g_noData[1] = {0};
}  // namespace

ZephPluginMemoryBuffer::ZephPluginMemoryBuffer()
    : m_size(0),
      m_capacity(kInitialCapacity),
      m_data(new (std::nothrow) unsigned char[kInitialCapacity + 1]()) {
  if (!m_data) {
    m_data = g_noData;
    m_capacity = 0;
  }
}

ZephPluginMemoryBuffer::~ZephPluginMemoryBuffer() {
  if (m_data != g_noData) delete[] m_data;
}

void ZephPluginMemoryBuffer::Append(unsigned char* data, unsigned size) {
  if (!data || size == 0) return;
  if (size > UINT_MAX - 1 - m_size) return;  // the size and the final zero must fit in 32 bits
  const unsigned needed = m_size + size;
  if (needed > m_capacity) {
    unsigned long long capacity = m_capacity > 0 ? m_capacity : kInitialCapacity;
    while (capacity < needed) capacity *= 2;
    if (capacity > UINT_MAX - 1) capacity = UINT_MAX - 1;
    unsigned char* grown = new (std::nothrow) unsigned char[capacity + 1]();
    if (!grown) return;
    std::memcpy(grown, m_data, m_size);
    if (m_data != g_noData) delete[] m_data;
    m_data = grown;
    m_capacity = static_cast<unsigned>(capacity);
  }
  std::memcpy(m_data + m_size, data, size);
  m_size = needed;
}

unsigned ZephPluginMemoryBuffer::GetSize() const { return m_size; }

unsigned char* ZephPluginMemoryBuffer::GetData(bool copy) {
  if (!copy) return m_data;
  unsigned char* result = new (std::nothrow) unsigned char[static_cast<size_t>(m_size) + 1];
  if (!result) return nullptr;
  std::memcpy(result, m_data, m_size);
  result[m_size] = 0;
  return result;
}
