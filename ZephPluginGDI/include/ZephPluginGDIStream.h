// ZephPluginGDIStream: a read-only COM stream over a caller's byte buffer, as
// GDI+ decoders read images. The buffer is not copied and must outlive the
// stream and whatever keeps a reference to it (a bitmap decoded from it).
#pragma once

// clang-format off
#include <windows.h>
#include <objidl.h>
// clang-format on

#include "ZephPluginGDIExport.h"

class ZEPHPLUGINGDI_API ZephPluginGDIStream : public IStream {
 public:
  // The reference count starts at 1; Release deletes the stream at 0.
  ZephPluginGDIStream(const unsigned char* data, unsigned long size);

  // IUnknown, ISequentialStream and IStream; E_NOINTERFACE otherwise (with
  // *object null), E_POINTER for a null out pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Copies min(count, size - position) bytes and advances; S_OK also at the
  // end (0 bytes); E_POINTER for a null target.
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* from, ULONG count, ULONG* written) override;
  // The offset's low 32 bits, unsigned. Set and current must land below the
  // size; from the end the offset must not exceed it. E_FAIL otherwise, for
  // another origin or without a buffer; the position is then unchanged.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  // Type lock-bytes and the size, nothing else; E_FAIL without buffer or target.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

  virtual ~ZephPluginGDIStream();

  ZephPluginGDIStream(const ZephPluginGDIStream&) = delete;
  ZephPluginGDIStream& operator=(const ZephPluginGDIStream&) = delete;

 private:
  volatile LONG m_refCount;
  const unsigned char* m_data;
  unsigned long m_size;
  unsigned long m_position;
};
