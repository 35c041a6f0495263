#include "QORString.h"

#include "QORUTF8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point of UTF-8 at p and advances p; an invalid or cut
// sequence gives U+FFFD and consumes its valid prefix (at least one byte),
// and clears *valid when given.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end, bool* valid = nullptr) {
  const unsigned char lead = *p++;
  auto invalid = [valid] {
    if (valid) *valid = false;
    return kReplacement;
  };
  if (lead < 0x80) return lead;
  int more;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return invalid();
  }
  for (int i = 0; i < more; ++i) {
    if (p == end || *p < lo || *p > hi) return invalid();
    cp = (cp << 6) | (*p++ & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return cp;
}

void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void QORUnicodeString::BuildFromChar(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) EncodeUtf8(static_cast<unsigned char>(*p), out);
  text_ = std::move(out);
}

QORUnicodeString QORUnicodeString::FromLatin1(const char* text) {
  QORUnicodeString s;
  s.BuildFromChar(text);
  return s;
}

void QORUnicodeString::BuildFromUTF8(const char* text) {
  std::string out;
  if (text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::char_traits<char>::length(text);
    while (p != end) EncodeUtf8(DecodeUtf8(p, end), out);
  }
  text_ = std::move(out);
}

bool QORIsUTF8(std::string_view text) {
  bool valid = true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (valid && p != end) DecodeUtf8(p, end, &valid);
  return valid;
}

std::u16string QORUnicodeString::ToUTF16() const {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
  const auto* end = p + text_.size();
  while (p != end) {
    const char32_t cp = DecodeUtf8(p, end);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

QORUnicodeString QORUnicodeString::FromUTF16(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // unpaired surrogate
    }
    EncodeUtf8(cp, out);
  }
  return QORUnicodeString(std::move(out));
}

int QORUnicodeString::GetLengthInChar() const {
  int n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
  const auto* end = p + text_.size();
  while (p != end) {
    DecodeUtf8(p, end);
    ++n;
  }
  return n;
}

int QORUnicodeString::Compare(const QORUnicodeString& other) const {
  if (text_ == other.text_) return 2;
  if (text_.size() != other.text_.size()) return 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(text_[i]), b = static_cast<unsigned char>(other.text_[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    if (a != b) return 0;
  }
  return 1;
}
