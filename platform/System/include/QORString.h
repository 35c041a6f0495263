// 8-bit and Unicode strings of the platform. Both keep their text as UTF-8;
// the Unicode string offers the wide views callers convert through.
#pragma once

#include <string>
#include <string_view>

#include "QORTypes.h"

class QOR_SYSTEM_API QORString {
 public:
  QORString() = default;
  QORString(const char* text) : text_(text ? text : "") {}
  QORString(std::string text) : text_(std::move(text)) {}

  const char* CastToCharPtr() const { return text_.c_str(); }
  const char* ConvertToChar() const { return text_.c_str(); }
  int GetLengthInChar() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  std::string& str() { return text_; }

  QORString& operator+=(const QORString& o) { text_ += o.text_; return *this; }
  friend QORString operator+(QORString a, const QORString& b) { return a += b; }
  friend bool operator==(const QORString& a, const QORString& b) { return a.text_ == b.text_; }
  friend bool operator<(const QORString& a, const QORString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};

class QOR_SYSTEM_API QORUnicodeString {
 public:
  QORUnicodeString() = default;
  QORUnicodeString(const char* utf8) : text_(utf8 ? utf8 : "") {}
  QORUnicodeString(std::string utf8) : text_(std::move(utf8)) {}
  QORUnicodeString(std::string_view utf8) : text_(utf8) {}
  QORUnicodeString(const QORString& s) : text_(s.str()) {}

  // Text from 8-bit characters (Latin-1), as exception messages arrive.
  void BuildFromChar(const char* text);
  static QORUnicodeString FromLatin1(const char* text);
  // Text from UTF-8; invalid sequences are replaced by U+FFFD.
  void BuildFromUTF8(const char* text);

  const char* ConvertToChar() const { return text_.c_str(); }
  QORString ToQORString() const { return QORString(text_); }
  std::u16string ToUTF16() const;
  static QORUnicodeString FromUTF16(const std::u16string& s);

  int GetLengthInByte() const { return static_cast<int>(text_.size()); }
  int GetLengthInChar() const;

  // 2 when the texts are identical, 1 when they differ only in the case of
  // ASCII letters, 0 otherwise.
  int Compare(const QORUnicodeString& other) const;
  bool IsEmpty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  std::string& str() { return text_; }

  QORUnicodeString& operator+=(const QORUnicodeString& o) { text_ += o.text_; return *this; }
  friend QORUnicodeString operator+(QORUnicodeString a, const QORUnicodeString& b) { return a += b; }
  friend bool operator==(const QORUnicodeString& a, const QORUnicodeString& b) { return a.text_ == b.text_; }
  friend bool operator!=(const QORUnicodeString& a, const QORUnicodeString& b) { return a.text_ != b.text_; }
  friend bool operator<(const QORUnicodeString& a, const QORUnicodeString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};
