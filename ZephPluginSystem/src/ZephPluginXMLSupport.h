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
inline constexpr IID kIID_ISAXLexicalHandler = {
    0x7f85d5f5, 0x47a8, 0x4497, {0xbd, 0xa5, 0x84, 0xba, 0x04, 0x81, 0x9e, 0xa6}};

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

// True when the document's prolog, before its first element, holds a
// document type declaration. Documents from pages and URLs need none, and a
// DTD is what lets a document expand entities without bound or read files
// and URLs of its own choosing.
inline bool DeclaresDocumentType(const wchar_t* text, size_t length) {
  auto at = [&](size_t i, const wchar_t* word) {
    for (size_t k = 0; word[k]; ++k) {
      if (i + k >= length || text[i + k] != word[k]) return false;
    }
    return true;
  };
  auto skipPast = [&](size_t i, const wchar_t* end) {
    while (i < length && !at(i, end)) ++i;
    return i;
  };
  size_t i = 0;
  while (i < length) {
    if (text[i] != L'<') {
      ++i;
      continue;
    }
    if (at(i, L"<?")) {
      i = skipPast(i + 2, L"?>") + 2;
    } else if (at(i, L"<!--")) {
      i = skipPast(i + 4, L"-->") + 3;
    } else {
      return at(i, L"<!");  // a declaration; anything else starts the root element
    }
  }
  return false;
}

}  // namespace zephxml
