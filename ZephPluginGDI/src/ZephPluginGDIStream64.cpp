/*
 * Presents base64 text as a read-only COM stream of the bytes it encodes. The constructor copies
 * the text and works out the decoded length; Read then decodes each byte when it is asked for, so
 * no decoded copy is kept. Seeking and statistics follow the shared stream rules and count in
 * decoded bytes.
 */
#include "ZephPluginGDIStream64.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "ZephPluginGDIStreamRules.h"

ZephPluginGDIStream64::ZephPluginGDIStream64(BSTR text)
    : m_refCount(1), m_text(nullptr), m_size(0), m_position(0) {
  const UINT length = SysStringLen(text);
  // The extra zeroed character ends the copy, so the length search below cannot run past it. A
  // null BSTR counts as length 0.
  m_text = new (std::nothrow) wchar_t[static_cast<size_t>(length) + 1]();
  // Without the copy the size stays 0: Read returns no bytes, and Seek and Stat fail.
  if (!m_text) return;
  if (length > 0) std::wmemcpy(m_text, text, length);
  // The text ends at its first NUL, whatever its stored length says.
  const size_t used = std::wcslen(m_text);
  // Text that is empty or not made of whole groups of four leaves a stream of size 0.
  if (used % 4 != 0 || used == 0) return;
  // Four characters carry three bytes, less one for each closing equals sign: QUJD gives 3 bytes
  // and QQ== gives 1.
  size_t decoded = used / 4 * 3;
  if (m_text[used - 1] == L'=') {
    --decoded;
    if (m_text[used - 2] == L'=') --decoded;
  }
  m_size = static_cast<unsigned long>(decoded);
}

ZephPluginGDIStream64::~ZephPluginGDIStream64() { delete[] m_text; }

unsigned char ZephPluginGDIStream64::DecodeBase64Char(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<unsigned char>(c - L'A');
  if (c >= L'a' && c <= L'z') return static_cast<unsigned char>(c - L'a' + 26);
  if (c >= L'0' && c <= L'9') return static_cast<unsigned char>(c - L'0' + 52);
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  // Padding counts as zero bits, and so does a character outside the alphabet, which raises no
  // error.
  return 0;
}

// Rebuilds the 24-bit value of the group holding the byte and shifts that byte down. For QUJD and
// index 1 the value is 0x414243, the shift is 8 and the result is 0x42.
unsigned char ZephPluginGDIStream64::DecodeBase64(unsigned long index) const {
  if (index >= m_size) return 0;
  const wchar_t* group = m_text + static_cast<size_t>(index / 3) * 4;
  const unsigned long value = (static_cast<unsigned long>(DecodeBase64Char(group[0])) << 18) |
                              (static_cast<unsigned long>(DecodeBase64Char(group[1])) << 12) |
                              (static_cast<unsigned long>(DecodeBase64Char(group[2])) << 6) |
                              static_cast<unsigned long>(DecodeBase64Char(group[3]));
  return static_cast<unsigned char>(value >> (16 - 8 * (index % 3)));
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::QueryInterface(REFIID iid, void** object) {
  return ZephPluginGDIStreamRules::QueryInterface(this, iid, object);
}

ULONG STDMETHODCALLTYPE ZephPluginGDIStream64::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ZephPluginGDIStream64::Release() {
  const LONG count = InterlockedDecrement(&m_refCount);
  // The count was copied to a local first, since no member may be read after this.
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Read(void* into, ULONG count, ULONG* read) {
  if (!into) return E_POINTER;
  const unsigned long left = m_position < m_size ? m_size - m_position : 0;
  const unsigned long n = std::min<unsigned long>(count, left);
  unsigned char* out = static_cast<unsigned char*>(into);
  // Each byte is found from its own index, so a read may start or stop in the middle of a group.
  for (unsigned long i = 0; i < n; ++i) out[i] = DecodeBase64(m_position + i);
  m_position += n;
  if (read) *read = n;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Seek(LARGE_INTEGER offset, DWORD origin,
                                                      ULARGE_INTEGER* newPosition) {
  // Whether there is data depends on the text copy, not the size: with a size of 0, Stat succeeds
  // but no seek to the start does.
  return ZephPluginGDIStreamRules::Seek(m_text != nullptr, m_size, m_position, offset, origin, newPosition);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                                        ULARGE_INTEGER*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Commit(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Revert() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Stat(STATSTG* out, DWORD) {
  return ZephPluginGDIStreamRules::Stat(m_text != nullptr, m_size, out);
}

HRESULT STDMETHODCALLTYPE ZephPluginGDIStream64::Clone(IStream**) { return E_NOTIMPL; }
