// The position and statistics rules that both read-only streams share, over a
// length in bytes. Internal.
#pragma once

// clang-format off
#include <windows.h>
#include <objidl.h>
// clang-format on

#include <cstring>

namespace ZephPluginGDIStreamRules {

// Moves `position` as IStream::Seek asks; E_FAIL (position unchanged) when the
// target falls outside the data, for an unknown origin or without data.
inline HRESULT Seek(bool hasData, unsigned long size, unsigned long& position, LARGE_INTEGER offset,
                    DWORD origin, ULARGE_INTEGER* newPosition) {
  if (!hasData) return E_FAIL;
  const unsigned long low = static_cast<unsigned long>(offset.LowPart);
  unsigned long target = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      target = low;
      if (target >= size) return E_FAIL;
      break;
    case STREAM_SEEK_CUR:
      target = position + low;  // 32-bit wrap-around moves back
      if (target >= size) return E_FAIL;
      break;
    case STREAM_SEEK_END:
      if (low > size) return E_FAIL;
      target = size - low;
      break;
    default:
      return E_FAIL;
  }
  position = target;
  if (newPosition) newPosition->QuadPart = target;
  return S_OK;
}

inline HRESULT Stat(bool hasData, unsigned long size, STATSTG* out) {
  if (!hasData || !out) return E_FAIL;
  std::memset(out, 0, sizeof(*out));
  out->type = STGTY_LOCKBYTES;
  out->cbSize.QuadPart = size;
  return S_OK;
}

inline HRESULT QueryInterface(IStream* self, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = self;
    self->AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace ZephPluginGDIStreamRules
