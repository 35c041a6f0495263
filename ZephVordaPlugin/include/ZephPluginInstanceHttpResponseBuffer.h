// ZephPluginInstanceHttpResponseBuffer: collects a response body in memory
// for the instance's own small downloads (property lists, version files). The
// data always ends with a zero byte.
#pragma once

#include <windows.h>

#include "ZephPluginInstanceHttp.h"

class ZephPluginInstanceHttpResponseBuffer : public ZephPluginInstanceHttp {
 public:
  // Capacity 64, zero-filled; without memory the block is null and every body
  // block fails.
  ZephPluginInstanceHttpResponseBuffer();
  ~ZephPluginInstanceHttpResponseBuffer() override;

  HRESULT SetResponseHeaders(const wchar_t* headers) override;
  // E_FAIL without a block or when the grown size does not fit; S_OK and
  // nothing stored for null bytes or length 0.
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override;
  HRESULT EndResponse() override;

  // The sink's own data (null without a block), valid until the next block.
  const unsigned char* GetData() const { return m_data; }
  unsigned GetSize() const { return m_size; }
  unsigned GetCapacity() const { return m_capacity; }

 private:
  unsigned char* m_data;
  unsigned m_size;
  unsigned m_capacity;
};
