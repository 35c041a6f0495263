#include "QORAutomation.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "QORBaseUnknown.h"

// The length in bytes sits in the four bytes before the characters, and a
// terminating zero follows them.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  const uint32_t bytes = length * sizeof(OLECHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<uint32_t>(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof(uint32_t), sizeof bytes);
  return bytes / sizeof(OLECHAR);
}

BSTR QORConvertToBSTR(const QORUnicodeString& text) {
  const std::u16string wide = text.ToUTF16();
  return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

QORUnicodeString QORConvertFromBSTR(BSTR text) {
  if (!text) return QORUnicodeString();
  return QORUnicodeString::FromUTF16(std::u16string(text, SysStringLen(text)));
}

void VariantClear(VARIANT* value) {
  if (!value) return;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if (value->vt == VT_UNKNOWN && value->punkVal) value->punkVal->Release();
  value->vt = VT_EMPTY;
  value->lVal = 0;
}

// {00020400-0000-0000-C000-000000000046}
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
