/*
 * Holds UTF-16 text with its length and caches two 8-bit views and a hash of it. Assignments build
 * a new buffer and hand it to Adopt, which frees the old one and marks the caches stale; steps
 * that write in place call Changed instead. Empty strings share g_emptyWide, so m_text must be
 * checked before it is freed or written to. Allocation does not throw, and a wide assignment or an
 * append that gets no memory leaves the text as it was.
 */
#include "ZephPluginString.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Shared, never freed and never written: the text of every empty string and
// the 8-bit view of every empty or unconvertible text.
wchar_t g_emptyWide[1] = {L'\0'};
char g_emptyNarrow[1] = {'\0'};

// Only ever added to, so freeing a text does not lower it. Relaxed order is enough because no
// other data is published through it.
std::atomic<long long> g_textUnitsAllocated{0};

// Room for `capacity` units and a NUL, the text ending at `length`.
wchar_t* NewWide(int length, int capacity) {
  // Only the NUL at `length` is set. The units before it are uninitialised until the caller fills
  // them.
  wchar_t* text = new (std::nothrow) wchar_t[static_cast<size_t>(capacity) + 1];
  if (!text) return nullptr;
  g_textUnitsAllocated.fetch_add(static_cast<long long>(capacity) + 1, std::memory_order_relaxed);
  text[length] = L'\0';
  return text;
}

wchar_t* NewWide(int length) { return NewWide(length, length); }

void FreeNarrow(char* text) {
  if (text && text != g_emptyNarrow) delete[] text;
}

int WideLength(const wchar_t* text, int length) {
  return length < 0 ? static_cast<int>(std::wcslen(text)) : length;
}

}  // namespace

ZephPluginString::ZephPluginString(const wchar_t* text, int length)
    : m_text(g_emptyWide),
      m_length(0),
      m_ansi(nullptr),
      m_ansiValid(false),
      m_utf8(nullptr),
      m_utf8Valid(false),
      m_hash(0),
      m_hashValid(true),
      m_capacity(0) {
  // Any negative length means "measure the text" here, whereas Assign takes only -1 that way and
  // treats other negatives as empty.
  if (text) Assign(text, length < 0 ? -1 : length);
}

ZephPluginString::ZephPluginString(const char* text, int length, bool utf8) : ZephPluginString() {
  Assign(text, length, utf8);
}

ZephPluginString::ZephPluginString(const ZephPluginString& other) : ZephPluginString() { Assign(other); }

ZephPluginString::~ZephPluginString() {
  FreeText();
  FreeNarrow(m_ansi);
  FreeNarrow(m_utf8);
}

ZephPluginString& ZephPluginString::operator=(const ZephPluginString& other) {
  Assign(other);
  return *this;
}

ZephPluginString& ZephPluginString::operator=(const char* ansiText) {
  Assign(ansiText, -1, false);
  return *this;
}

ZephPluginString& ZephPluginString::operator=(const wchar_t* text) {
  Assign(text, -1);
  return *this;
}

void ZephPluginString::FreeText() {
  if (m_text != g_emptyWide) delete[] m_text;
  m_text = g_emptyWide;
  m_length = 0;
  m_capacity = 0;
}

void ZephPluginString::Adopt(wchar_t* text, int length) { Adopt(text, length, length); }

void ZephPluginString::Adopt(wchar_t* text, int length, int capacity) {
  // Takes ownership of `text`, which must be a heap buffer or the shared empty one, and not this
  // string's own heap buffer, since that is freed first. The 8-bit buffers stay allocated until
  // their getter replaces them.
  FreeText();
  m_ansiValid = false;
  m_utf8Valid = false;
  if (length <= 0) {
    if (text != g_emptyWide) delete[] text;
    m_hash = 0;
    m_hashValid = true;
    return;
  }
  m_text = text;
  m_length = length;
  m_capacity = capacity;
  m_hashValid = false;
}

void ZephPluginString::Assign(const ZephPluginString& other) {
  if (&other == this) return;
  if (other.m_length == 0) {
    Adopt(g_emptyWide, 0);
    return;
  }
  wchar_t* copy = NewWide(other.m_length);
  if (!copy) return;
  std::wmemcpy(copy, other.m_text, other.m_length);
  Adopt(copy, other.m_length);
  // Must follow Adopt, which has just marked the hash stale. Carrying it over spares the copy from
  // computing it again.
  m_hash = other.m_hash;
  m_hashValid = other.m_hashValid;
}

void ZephPluginString::Assign(const char* text, int length, bool utf8) {
  wchar_t* converted = ToWide(text, length, utf8);
  // Text that cannot be converted, or no memory for it, empties the string, whereas the wide
  // overload keeps the old text when memory is short.
  if (converted == g_emptyWide) {
    Adopt(g_emptyWide, 0);
    return;
  }
  // Measured anew because the buffer may hold a NUL before its end; the text stops at the first
  // one.
  Adopt(converted, static_cast<int>(std::wcslen(converted)));
}

void ZephPluginString::Assign(const wchar_t* text, int length) {
  if (!text || (length <= 0 && length != -1)) {
    Adopt(g_emptyWide, 0);
    return;
  }
  const int n = WideLength(text, length);
  if (n == 0) {
    Adopt(g_emptyWide, 0);
    return;
  }
  // Copied before the old text goes, so assigning a part of itself is safe.
  wchar_t* copy = NewWide(n);
  if (!copy) return;
  std::wmemcpy(copy, text, n);
  Adopt(copy, n);
}

void ZephPluginString::Append(const ZephPluginString& other) {
  if (other.m_length > 0) Append(other.m_text, other.m_length);
}

void ZephPluginString::Append(const char* text, int length, bool utf8) {
  wchar_t* converted = ToWide(text, length, utf8);
  if (converted == g_emptyWide) return;
  Append(converted, -1);
  delete[] converted;
}

void ZephPluginString::Append(const wchar_t* text, int length) {
  if (!text || (length <= 0 && length != -1)) return;
  const int n = WideLength(text, length);
  if (n == 0) return;
  // The joined length would not fit an int, so the string stays unchanged.
  if (n > INT_MAX - m_length) return;
  const int joinedLength = m_length + n;
  if (m_text != g_emptyWide && joinedLength <= m_capacity) {
    // `text` may lie in this very buffer, before its end: nothing it holds
    // is written.
    std::wmemcpy(m_text + m_length, text, n);
    m_length = joinedLength;
    m_text[m_length] = L'\0';
    Changed();
    return;
  }
  // Doubling: a text built one piece at a time is copied a bounded number of
  // times per unit, not once per piece.
  const int doubled = m_length > INT_MAX / 2 - 1 ? INT_MAX - 1 : m_length * 2;
  // With 10 units held and 3 added, joinedLength is 13 and `doubled` is 20. Room for 20 is
  // reserved, and the next 7 units go in without a new buffer.
  int capacity = joinedLength > doubled ? joinedLength : doubled;
  wchar_t* joined = NewWide(joinedLength, capacity);
  if (!joined && capacity > joinedLength) {
    // Short of memory: the exact size may still be had.
    capacity = joinedLength;
    joined = NewWide(joinedLength, capacity);
  }
  if (!joined) return;
  // Both copies come before Adopt frees the old buffer, as `text` may point into it.
  std::wmemcpy(joined, m_text, m_length);
  std::wmemcpy(joined + m_length, text, n);
  Adopt(joined, joinedLength, capacity);
}

ZephPluginString ZephPluginString::operator+(const ZephPluginString& other) const {
  ZephPluginString result(*this);
  result.Append(other);
  return result;
}

ZephPluginString ZephPluginString::operator+(const char* ansiText) const {
  ZephPluginString result(*this);
  result.Append(ansiText, -1, false);
  return result;
}

ZephPluginString ZephPluginString::operator+(const wchar_t* text) const {
  ZephPluginString result(*this);
  result.Append(text, -1);
  return result;
}

void ZephPluginString::Empty() { Adopt(g_emptyWide, 0); }

bool ZephPluginString::IsEmpty() const { return m_length == 0; }

int ZephPluginString::GetLength() const { return m_length; }

const wchar_t* ZephPluginString::GetWideCharPtr() const { return m_text; }

const char* ZephPluginString::GetCharPtr() const {
  // The pointer stays good until this getter is next called after a change, or until the string is
  // destroyed. A failed conversion is cached as empty text and not tried again before the next
  // change.
  if (!m_ansiValid) {
    FreeNarrow(m_ansi);
    m_ansi = ToChar(m_text, false);
    m_ansiValid = true;
  }
  return m_ansi;
}

const char* ZephPluginString::GetUTF8CharPtr() const {
  if (!m_utf8Valid) {
    FreeNarrow(m_utf8);
    m_utf8 = ToChar(m_text, true);
    m_utf8Valid = true;
  }
  return m_utf8;
}

int ZephPluginString::Hash() const {
  if (!m_hashValid) {
    const unsigned n = static_cast<unsigned>(m_length);
    unsigned hash = 0;
    // The position is mixed in so that order counts. "ab" gives (3007 ^ 1) + (3038 ^ 0) = 6044,
    // and "ba" gives (3038 ^ 1) + (3007 ^ 0) = 6046. Unsigned arithmetic lets long texts wrap
    // around.
    for (unsigned i = 0; i < n; ++i) {
      hash += (31u * static_cast<unsigned>(m_text[i])) ^ (n - 1 - i);
    }
    m_hash = hash;
    m_hashValid = true;
  }
  return static_cast<int>(m_hash);
}

bool ZephPluginString::Equals(const ZephPluginString& other) const {
  return std::wcscmp(m_text, other.m_text) == 0;
}

bool ZephPluginString::EqualsIgnoreCase(const ZephPluginString& other) const {
  return m_length == other.m_length && _wcsicmp(m_text, other.m_text) == 0;
}

bool ZephPluginString::EndsWith(const ZephPluginString& suffix) const {
  if (suffix.m_length > m_length) return false;
  return std::wmemcmp(m_text + (m_length - suffix.m_length), suffix.m_text, suffix.m_length) == 0;
}

int ZephPluginString::IndexOf(const ZephPluginString& sub, int from) const {
  // A start at the end gives -1, so an empty string has no match, even for an empty `sub`.
  // Elsewhere an empty `sub` is found at `from`.
  if (from < 0 || from >= m_length) return -1;
  const wchar_t* found = std::wcsstr(m_text + from, sub.m_text);
  return found ? static_cast<int>(found - m_text) : -1;
}

int ZephPluginString::LastIndexOf(wchar_t ch) const {
  for (int i = m_length - 1; i >= 0; --i) {
    if (m_text[i] == ch) return i;
  }
  return -1;
}

ZephPluginString ZephPluginString::SubString(int start, int end) const {
  // `end` is exclusive, and a negative or too large one means the rest of the text. On "abcdef", 2
  // and 4 give "cd", while 2 and -1 give "cdef".
  if (end < 0 || end > m_length) end = m_length;
  if (start < 0 || start >= m_length || start >= end) return ZephPluginString();
  return ZephPluginString(m_text + start, end - start);
}

ZephPluginString ZephPluginString::Right(int n) const {
  if (n <= 0) return ZephPluginString();
  if (n >= m_length) return *this;
  return ZephPluginString(m_text + (m_length - n), n);
}

void ZephPluginString::ReplaceAll(const ZephPluginString& find, const ZephPluginString& with) {
  if (m_length == 0 || find.m_length == 0) return;
  // Copies first: `find` or `with` may be this string itself.
  const ZephPluginString what(find);
  const ZephPluginString by(with);
  ZephPluginString result;
  int copiedFrom = 0;
  int i = 0;
  while (i < m_length) {
    // Matches are taken from left to right without overlap, and inserted text is not searched
    // again: replacing "aa" by "b" in "aaa" gives "ba". The comparison stops at the NUL, so it
    // does not run past the end.
    if (std::wcsncmp(m_text + i, what.m_text, what.m_length) == 0) {
      result.Append(m_text + copiedFrom, i - copiedFrom);
      result.Append(by);
      i += what.m_length;
      copiedFrom = i;
    } else {
      ++i;
    }
  }
  // A match moves copiedFrom on by at least one unit, because `find` is not empty.
  if (copiedFrom == 0) return;  // no match: the text stays as it is
  result.Append(m_text + copiedFrom, m_length - copiedFrom);
  Assign(result);
}

void ZephPluginString::Changed() {
  m_ansiValid = false;
  m_utf8Valid = false;
  m_hashValid = false;
}

void ZephPluginString::ToLower() {
  if (m_length == 0) return;  // never write into the shared empty buffer
  _wcslwr(m_text);
  Changed();
}

void ZephPluginString::ToUpper() {
  if (m_length == 0) return;
  _wcsupr(m_text);
  Changed();
}

void ZephPluginString::BuildFromNum(int value) {
  // The longest value, -2147483648, takes 11 units, so 16 leave room for the NUL.
  wchar_t digits[16];
  const int n = _snwprintf(digits, sizeof digits / sizeof digits[0], L"%d", value);
  Assign(digits, n > 0 ? n : 0);
}

long long ZephPluginString::TextUnitsAllocatedForTesting() {
  return g_textUnitsAllocated.load(std::memory_order_relaxed);
}

int ZephPluginString::ConvertToNum() const {
  int value = 0;
  // Leading spaces are skipped and reading stops at the first character that does not fit: "12abc"
  // gives 12, and "abc" gives 0.
  if (std::swscanf(m_text, L"%d", &value) != 1) return 0;
  return value;
}

char* ZephPluginString::ToChar(const wchar_t* text, bool utf8) {
  if (!text || !*text) return g_emptyNarrow;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The source length of -1 makes the size count the NUL, so 1 means no text and 0 a failure.
  if (size <= 1) return g_emptyNarrow;
  char* narrow = new (std::nothrow) char[size];
  if (!narrow) return g_emptyNarrow;
  if (WideCharToMultiByte(codePage, 0, text, -1, narrow, size, nullptr, nullptr) != size) {
    delete[] narrow;
    return g_emptyNarrow;
  }
  return narrow;
}

wchar_t* ZephPluginString::ToWide(const char* text, int length, bool utf8) {
  if (!text || length == 0 || (length < 0 && !*text)) return g_emptyWide;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int bytes = length < 0 ? -1 : length;
  // MB_ERR_INVALID_CHARS makes one bad byte sequence fail the whole conversion instead of putting
  // a substitute character in its place.
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
  if (units <= 0) return g_emptyWide;
  wchar_t* wide = NewWide(units);
  if (!wide) return g_emptyWide;
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, bytes, wide, units) != units) {
    delete[] wide;
    return g_emptyWide;
  }
  // Callers recognise an empty result by the shared pointer alone. A buffer that starts with a NUL
  // is therefore swapped for it, and any other result is a non-empty buffer the caller must free
  // or adopt.
  if (wide[0] == L'\0') {
    delete[] wide;
    return g_emptyWide;
  }
  return wide;
}
