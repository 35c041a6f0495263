/*
 * Presents a block of memory as a read-only COM stream with a moving read position. Reads copy
 * from the block, while seeking, statistics and interface lookup go to the rules shared with the
 * base64 stream.
 */
#include "ZephPluginGDIStream.h"

#include <algorithm>
#include <cstring>

#include "ZephPluginGDIStreamRules.h"

// The bytes are borrowed, not copied or freed, so they must outlive the stream. The creator holds
// the first reference and gives it up with Release.
ZephPluginGDIStream::ZephPluginGDIStream(const unsigned char* data, unsigned long size)
    : m_refCount(1), m_data(data), m_size(size), m_position(0) {}

ZephPluginGDIStream::~ZephPluginGDIStream() = default;

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::QueryInterface(REFIID iid, void** object) {
  return ZephPluginGDIStreamRules::QueryInterface(this, iid, object);
}

ULONG STDMETHODCALLTYPE ZephPluginGDIStream::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ZephPluginGDIStream::Release() {
  // The result is kept in a local because the member is gone after the delete.
  const LONG count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Read(void* into, ULONG count, ULONG* read) {
  if (!into) return E_POINTER;
  // Without a buffer there is nothing to read, whatever size was given.
  const unsigned long left = (m_data && m_position < m_size) ? m_size - m_position : 0;
  // A read past the end is shortened and still succeeds: with size 10 and position 8, asking for 4
  // gives 2 bytes, and the next read gives 0.
  const unsigned long n = std::min<unsigned long>(count, left);
  if (n > 0) {
    std::memcpy(into, m_data + m_position, n);
    m_position += n;
  }
  if (read) *read = n;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Seek(LARGE_INTEGER offset, DWORD origin,
                                                    ULARGE_INTEGER* newPosition) {
  // The position is passed by reference and moves only if the target is accepted.
  return ZephPluginGDIStreamRules::Seek(m_data != nullptr, m_size, m_position, offset, origin, newPosition);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                                      ULARGE_INTEGER*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Commit(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Revert() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Stat(STATSTG* out, DWORD) {
  return ZephPluginGDIStreamRules::Stat(m_data != nullptr, m_size, out);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream::Clone(IStream**) { return E_NOTIMPL; }
