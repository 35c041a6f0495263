#include "ZephPluginIStreamOverBuffer.h"

#include <cstring>

ZephPluginIStreamOverBuffer::ZephPluginIStreamOverBuffer(unsigned char* data, unsigned long size)
    : m_refCount(1), m_data(data), m_size(size), m_position(0) {}

ZephPluginIStreamOverBuffer::~ZephPluginIStreamOverBuffer() = default;

HRESULT ZephPluginIStreamOverBuffer::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_ISequentialStream && iid != IID_IStream) return E_NOINTERFACE;
  *out = static_cast<IStream*>(this);
  AddRef();
  return S_OK;
}

ULONG ZephPluginIStreamOverBuffer::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refCount)); }

ULONG ZephPluginIStreamOverBuffer::Release() {
  const long count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZephPluginIStreamOverBuffer::Read(void* into, ULONG count, ULONG* read) {
  if (!into) return E_POINTER;
  // Without a buffer there is nothing to read, whatever size was given.
  const unsigned long left = (m_data && m_position < m_size) ? m_size - m_position : 0;
  const unsigned long n = count < left ? count : left;
  if (n) memcpy(into, m_data + m_position, n);
  m_position += n;
  if (read) *read = n;
  return S_OK;
}

HRESULT ZephPluginIStreamOverBuffer::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) {
  if (!m_data) return E_FAIL;
  const unsigned long low = static_cast<unsigned long>(offset.LowPart);
  unsigned long position = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      position = low;
      if (position >= m_size) return E_FAIL;
      break;
    case STREAM_SEEK_CUR:
      position = m_position + low;  // wraps: a negative offset moves back
      if (position >= m_size) return E_FAIL;
      break;
    case STREAM_SEEK_END:
      if (low > m_size) return E_FAIL;
      position = m_size - low;
      break;
    default:
      return E_FAIL;
  }
  m_position = position;
  if (newPosition) newPosition->QuadPart = position;
  return S_OK;
}

HRESULT ZephPluginIStreamOverBuffer::Stat(STATSTG* out, DWORD) {
  if (!m_data || !out) return E_FAIL;
  memset(out, 0, sizeof *out);
  out->type = STGTY_LOCKBYTES;
  out->cbSize.QuadPart = m_size;
  return S_OK;
}

HRESULT ZephPluginIStreamOverBuffer::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
  return E_NOTIMPL;
}
HRESULT ZephPluginIStreamOverBuffer::Commit(DWORD) { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::Revert() { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT ZephPluginIStreamOverBuffer::Clone(IStream**) { return E_NOTIMPL; }
