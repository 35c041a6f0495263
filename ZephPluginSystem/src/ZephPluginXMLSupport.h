// Identifiers of MSXML that mingw-w64 does not provide, and owners of the
// automation values the XML classes pass to it. Internal to the library.
#pragma once

#include <msxml2.h>
#include <oleauto.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginUnique.h"

namespace zephxml {

// Version 6 SAX reader and the version-independent DOM document.
inline constexpr CLSID kCLSID_SAXXMLReader60 = {
    0x88d96a0c, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
inline constexpr CLSID kCLSID_DOMDocument = {
    0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

inline constexpr IID kIID_ISAXXMLReader = {
    0xa4f96ed0, 0xf829, 0x476e, {0x81, 0xc0, 0xcd, 0xc7, 0xbd, 0x2a, 0x08, 0x02}};
inline constexpr IID kIID_ISAXContentHandler = {
    0x1545cdfa, 0x9e4e, 0x4497, {0xa8, 0xa4, 0x2b, 0xf7, 0xd0, 0x11, 0x2c, 0x44}};
inline constexpr IID kIID_IXMLDOMDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
inline constexpr IID kIID_IXMLDOMElement = {
    0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

struct BstrTraits {
  using Type = BSTR;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type b) { return b != nullptr; }
  static void Free(Type b) { SysFreeString(b); }
};
using UniqueBstr = ZephPluginUnique<BstrTraits>;

// A BSTR copy of the whole string (embedded NULs included); null when memory
// runs out.
inline UniqueBstr ToBstr(const ZephPluginString& s) {
  return UniqueBstr(SysAllocStringLen(s.GetWideCharPtr(), static_cast<UINT>(s.GetLength())));
}

// A VARIANT that is cleared when it goes.
class UniqueVariant {
 public:
  UniqueVariant() { VariantInit(&m_value); }
  ~UniqueVariant() { VariantClear(&m_value); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;

  VARIANT* get() { return &m_value; }
  // For out-parameters: clears the current value first.
  VARIANT* put() {
    VariantClear(&m_value);
    return &m_value;
  }

 private:
  VARIANT m_value;
};

}  // namespace zephxml
