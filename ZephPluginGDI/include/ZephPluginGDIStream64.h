// ZephPluginGDIStream64: a read-only COM stream over Base64 text, decoded
// while it is read, so that GDI+ can decode an image sent as Base64.
#pragma once

// clang-format off
#include <windows.h>
#include <objidl.h>
#include <oleauto.h>
// clang-format on

#include "ZephPluginGDIExport.h"

class ZEPHPLUGINGDI_API ZephPluginGDIStream64 : public IStream {
 public:
  // Copies the text (by its stored length; null reads as empty). The
  // reference count starts at 1; Release deletes the stream at 0. A text whose
  // length (up to its first NUL) is not a multiple of 4 reads as empty.
  explicit ZephPluginGDIStream64(BSTR text);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Decodes min(count, decoded length - position) bytes; S_OK; E_POINTER for
  // a null target.
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* from, ULONG count, ULONG* written) override;
  // As ZephPluginGDIStream::Seek, over the decoded length.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  // Type lock-bytes and the decoded length; E_FAIL without a target.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

  virtual ~ZephPluginGDIStream64();

  ZephPluginGDIStream64(const ZephPluginGDIStream64&) = delete;
  ZephPluginGDIStream64& operator=(const ZephPluginGDIStream64&) = delete;

 private:
  // The decoded byte at `index`; 0 at or past the decoded length.
  unsigned char DecodeBase64(unsigned long index) const;
  // The 6-bit value of one Base64 character; 0 for any other character.
  static unsigned char DecodeBase64Char(wchar_t c);

  volatile LONG m_refCount;
  wchar_t* m_text;
  unsigned long m_size;
  unsigned long m_position;
};
