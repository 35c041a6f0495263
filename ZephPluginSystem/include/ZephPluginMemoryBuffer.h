// ZephPluginMemoryBuffer: a growable byte buffer (request bodies, downloads)
// whose content is always followed by at least one zero byte, so it can be used
// as a NUL-terminated string without copying.
#pragma once

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginMemoryBuffer {
 public:
  // Empty, capacity 256.
  ZephPluginMemoryBuffer();
  virtual ~ZephPluginMemoryBuffer();
  ZephPluginMemoryBuffer(const ZephPluginMemoryBuffer&) = delete;
  ZephPluginMemoryBuffer& operator=(const ZephPluginMemoryBuffer&) = delete;

  // Adds the bytes at the end, doubling the capacity as often as needed.
  // Nothing for null data or size 0; the buffer is unchanged when the total
  // would not fit in 32 bits or memory runs out.
  void Append(unsigned char* data, unsigned size);
  // The same for bytes the caller may not change; they are only read. (A
  // template, so that a null pointer still means the form above.)
  template <typename Byte = unsigned char>
  void Append(const Byte* data, unsigned size) {
    Append(const_cast<unsigned char*>(static_cast<const unsigned char*>(data)), size);
  }
  unsigned GetSize() const;
  // copy false: the buffer's own zero-terminated data, valid until the next
  // Append or destruction. copy true: a new[] array of size + 1 bytes (the
  // content and a zero) that the caller deletes with delete[]; null only when
  // memory runs out.
  unsigned char* GetData(bool copy);

 private:
  unsigned m_size;
  unsigned m_capacity;
  unsigned char* m_data;
};
