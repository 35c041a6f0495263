// ZephPluginIStreamOverBuffer: hands a caller-owned memory buffer to COM
// consumers (XML readers, image decoders) as a read-only IStream. The buffer is
// not copied and must outlive the stream; every writing operation answers
// E_NOTIMPL.
#pragma once

#include <objidl.h>
#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginIStreamOverBuffer : public IStream {
 public:
  // Reference count 1, position 0.
  ZephPluginIStreamOverBuffer(unsigned char* data, unsigned long size);
  ZephPluginIStreamOverBuffer(const ZephPluginIStreamOverBuffer&) = delete;
  ZephPluginIStreamOverBuffer& operator=(const ZephPluginIStreamOverBuffer&) = delete;

  // IUnknown, ISequentialStream and IStream; E_POINTER for a null out pointer,
  // E_NOINTERFACE (and a null *out) for anything else.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // Deletes the stream when the count reaches 0.
  ULONG STDMETHODCALLTYPE Release() override;

  // Copies what is left up to `count` bytes; S_OK also at the end (0 bytes);
  // E_POINTER for a null target. `read` may be null.
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* from, ULONG count, ULONG* written) override;
  // The offset's low 32 bits, unsigned. Set and current (with 32-bit
  // wrap-around, so a negative offset moves back) must land below the size;
  // end moves back `offset` bytes from the size. E_FAIL otherwise, for any
  // other origin and without a buffer; the position is then unchanged.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  // Lock-bytes type and the buffer size, nothing else (no name to free);
  // E_FAIL without a buffer or target.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override;

 protected:
  virtual ~ZephPluginIStreamOverBuffer();

 private:
  long m_refCount;
  unsigned char* m_data;
  unsigned long m_size;
  unsigned long m_position;
};
