// Automation value types as the setting controllers exchange them with
// scripts: length-prefixed UTF-16 strings (BSTR), VARIANT_BOOL and a
// one-dimensional array of strings.
#pragma once

#include <cstdint>

#include "QORSettingsExport.h"
#include "QORString.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

extern "C" {
// A new string of length characters copied from text (null text: zeros);
// null when memory runs out. Free it with SysFreeString.
QOR_SETTINGS_API BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
// A copy of a zero-terminated text; null for a null text.
QOR_SETTINGS_API BSTR SysAllocString(const OLECHAR* text);
// Ignores null.
QOR_SETTINGS_API void SysFreeString(BSTR text);
// Length in characters from the prefix; 0 for null.
QOR_SETTINGS_API uint32_t SysStringLen(BSTR text);
}

// A new BSTR holding the text (UTF-16); the caller frees it.
QOR_SETTINGS_API BSTR QORConvertToBSTR(const QORUnicodeString& text);
// The text of a BSTR, read by its length (null gives an empty text).
QOR_SETTINGS_API QORUnicodeString QORConvertFromBSTR(BSTR text);

// Move-only owner of a BSTR.
class QORBSTR {
 public:
  QORBSTR() = default;
  explicit QORBSTR(BSTR s) : s_(s) {}
  QORBSTR(const QORBSTR&) = delete;
  QORBSTR& operator=(const QORBSTR&) = delete;
  QORBSTR(QORBSTR&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  QORBSTR& operator=(QORBSTR&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~QORBSTR() { reset(); }
  BSTR get() const { return s_; }
  BSTR release() {
    BSTR s = s_;
    s_ = nullptr;
    return s;
  }
  void reset(BSTR s = nullptr) {
    if (s_ && s_ != s) SysFreeString(s_);
    s_ = s;
  }
  BSTR* put() {
    reset();
    return &s_;
  }
  QORUnicodeString str() const { return QORConvertFromBSTR(s_); }

 private:
  BSTR s_ = nullptr;
};

// One-dimensional array of strings, as automation passes lists of names. The
// array does not own its strings.
struct SAFEARRAY {
  uint32_t count = 0;
  const BSTR* data = nullptr;
};
