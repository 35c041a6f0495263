/*
 * Collects a response body in one growing heap block and ignores the headers. A zero byte is kept
 * after the last body byte, so the content can also be read as a terminated string.
 */
#include "ZephPluginInstanceHttpResponseBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned kInitialCapacity = 64;
}

// If the allocation fails, the capacity stays 0 and SetBodyBlock answers E_FAIL from then on.
ZephPluginInstanceHttpResponseBuffer::ZephPluginInstanceHttpResponseBuffer()
    : m_data(static_cast<unsigned char*>(std::calloc(kInitialCapacity, 1))),
      m_size(0),
      m_capacity(m_data ? kInitialCapacity : 0) {}

ZephPluginInstanceHttpResponseBuffer::~ZephPluginInstanceHttpResponseBuffer() { std::free(m_data); }

HRESULT ZephPluginInstanceHttpResponseBuffer::SetResponseHeaders(const wchar_t*) { return S_OK; }

HRESULT ZephPluginInstanceHttpResponseBuffer::SetBodyBlock(const unsigned char* bytes, unsigned length) {
  if (!m_data) return E_FAIL;
  if (!bytes || length == 0) return S_OK;
  // Summed in 64 bits so that it cannot wrap; the extra 1 is the closing zero byte.
  const unsigned long long needed = static_cast<unsigned long long>(m_size) + length + 1;
  if (needed > 0xFFFFFFFFull) return E_FAIL;
  if (needed > m_capacity) {
    // Doubles until the block fits: with 60 bytes held and 100 arriving, 161 are needed, so 64
    // grows to 128, then 256.
    unsigned long long capacity = m_capacity;
    while (capacity < needed) capacity *= 2;
    if (capacity > 0xFFFFFFFFull) capacity = needed;
    auto* grown = static_cast<unsigned char*>(std::realloc(m_data, static_cast<size_t>(capacity)));
    // A failed realloc leaves the old block valid, so m_data and what it holds stay as they were.
    if (!grown) return E_FAIL;
    // Bytes past m_size must be zero, as the closing byte is not written separately.
    std::memset(grown + m_capacity, 0, static_cast<size_t>(capacity - m_capacity));
    m_data = grown;
    m_capacity = static_cast<unsigned>(capacity);
  }
  std::memcpy(m_data + m_size, bytes, length);
  m_size += length;
  return S_OK;
}

HRESULT ZephPluginInstanceHttpResponseBuffer::EndResponse() { return S_OK; }
