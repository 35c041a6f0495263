// ZephPluginString: the string of the plug-in family. UTF-16 text with lazily
// built, cached 8-bit views (ANSI code page, UTF-8) and a cached hash.
//
// The text pointer is never null: an empty string points to one shared empty
// buffer. A pointer returned by GetCharPtr or GetUTF8CharPtr stays valid until
// the string is changed and the same view is asked for again, or the string
// dies. No operation throws; an allocation that fails leaves the string as it
// was. Appending grows the text's buffer geometrically, so a text built one
// piece at a time costs in proportion to its length; every other change
// allocates exactly what the text needs.
#pragma once

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginString {
 public:
  // A copy of `length` units of `text`; a negative length means up to the NUL.
  ZephPluginString(const wchar_t* text = nullptr, int length = -1);
  // Converts from the ANSI code page or from UTF-8, rejecting invalid input;
  // null, empty or invalid input gives the empty string. The length stops at
  // the first NUL of the converted text.
  ZephPluginString(const char* text, int length, bool utf8);
  // Copies the text and the cached hash, not the views.
  ZephPluginString(const ZephPluginString& other);
  ~ZephPluginString();

  ZephPluginString& operator=(const ZephPluginString& other);
  ZephPluginString& operator=(const char* ansiText);
  ZephPluginString& operator=(const wchar_t* text);

  void Assign(const ZephPluginString& other);
  void Assign(const char* text, int length, bool utf8);
  // -1 means up to the NUL; any other length <= 0 leaves the string empty.
  void Assign(const wchar_t* text, int length);

  // Nothing is added for a null or empty addition or for 8-bit text that does
  // not convert. 8-bit: any negative length means up to the NUL. Wide: only -1
  // does, any other length <= 0 adds nothing.
  void Append(const ZephPluginString& other);
  void Append(const char* text, int length, bool utf8);
  void Append(const wchar_t* text, int length);

  ZephPluginString operator+(const ZephPluginString& other) const;
  ZephPluginString operator+(const char* ansiText) const;
  ZephPluginString operator+(const wchar_t* text) const;

  void Empty();
  bool IsEmpty() const;
  int GetLength() const;

  const wchar_t* GetWideCharPtr() const;
  // The ANSI view; unmappable characters become the system default character.
  const char* GetCharPtr() const;
  const char* GetUTF8CharPtr() const;

  int Hash() const;
  // Case-sensitive, up to and including the first NUL.
  bool Equals(const ZephPluginString& other) const;
  // Equal lengths and equal text ignoring case (C runtime, current locale).
  bool EqualsIgnoreCase(const ZephPluginString& other) const;
  bool EndsWith(const ZephPluginString& suffix) const;
  // -1 when `from` is outside the text or `sub` is not found at or after it.
  int IndexOf(const ZephPluginString& sub, int from) const;
  int LastIndexOf(wchar_t ch) const;
  // Units [start, end); an end that is negative or past the length means the
  // length. Empty unless 0 <= start < length and start < end.
  ZephPluginString SubString(int start, int end) const;
  ZephPluginString Right(int n) const;
  // Left to right, non-overlapping; inserted text is not scanned again.
  void ReplaceAll(const ZephPluginString& find, const ZephPluginString& with);
  void ToLower();
  void ToUpper();
  void BuildFromNum(int value);
  // The "%d" value at the start of the text; 0 when there is none.
  int ConvertToNum() const;

  // Test hook: the UTF-16 units of text buffer that every string of this
  // module has allocated so far, on every thread. Tests compare it before
  // and after a call to count the work the call did.
  static long long TextUnitsAllocatedForTesting();

 private:
  // New heap copies, or the shared empty buffer for null, empty or
  // unconvertible input; never null.
  static char* ToChar(const wchar_t* text, bool utf8);
  static wchar_t* ToWide(const char* text, int length, bool utf8);

  // Takes ownership of `text` (length units and a NUL, room for `capacity`
  // units and a NUL) and drops the caches.
  void Adopt(wchar_t* text, int length);
  void Adopt(wchar_t* text, int length, int capacity);
  void FreeText();
  // Drops the views' and the hash's validity after an in-place change.
  void Changed();

  wchar_t* m_text;
  int m_length;
  mutable char* m_ansi;
  mutable bool m_ansiValid;
  mutable char* m_utf8;
  mutable bool m_utf8Valid;
  mutable unsigned m_hash;
  mutable bool m_hashValid;
  // Units the text buffer holds besides its NUL (0 for the shared empty one).
  int m_capacity;
};
