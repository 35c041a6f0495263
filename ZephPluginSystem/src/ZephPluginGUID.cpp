#include "ZephPluginGUID.h"

#include <objbase.h>

#include <cwchar>
#include <cwctype>

namespace {
constexpr int kBracedLength = 38;

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at `text`; false on anything else (no
// blanks, signs or short fields, which a scanner would let through).
bool ReadHex(const wchar_t* text, int digits, unsigned long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<unsigned long>(digit);
  }
  return true;
}
}  // namespace

GUID ZephPluginGUID::Generate() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) guid = GUID{};
  return guid;
}

void ZephPluginGUID::ToString(const GUID& guid, ZephPluginString& out) {
  wchar_t text[kBracedLength + 1];
  std::swprintf(text, kBracedLength + 1, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  out.Assign(text, kBracedLength);
}

HRESULT ZephPluginGUID::FromString(const ZephPluginString& text, GUID& out) {
  if (text.GetLength() != kBracedLength) return E_FAIL;
  const wchar_t* s = text.GetWideCharPtr();
  if (s[0] != L'{' || s[9] != L'-' || s[14] != L'-' || s[19] != L'-' || s[24] != L'-' || s[37] != L'}') {
    return E_FAIL;
  }
  GUID guid{};
  unsigned long value = 0;
  if (!ReadHex(s + 1, 8, value)) return E_FAIL;
  guid.Data1 = value;
  if (!ReadHex(s + 10, 4, value)) return E_FAIL;
  guid.Data2 = static_cast<unsigned short>(value);
  if (!ReadHex(s + 15, 4, value)) return E_FAIL;
  guid.Data3 = static_cast<unsigned short>(value);
  // Data4: two bytes before the last dash, six after it.
  static constexpr int kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(s + kByteAt[i], 2, value)) return E_FAIL;
    guid.Data4[i] = static_cast<unsigned char>(value);
  }
  out = guid;
  return S_OK;
}
