#include "QORFontText.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "QORFileUpdate.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseIndex(std::string_view token, int& index) {
  if (token.empty()) return false;
  int64_t value = 0;
  for (char c : token) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = value * 16 + d;
    if (value > std::numeric_limits<int>::max()) return false;
  }
  index = static_cast<int>(value);
  return true;
}

bool ParseValue(std::string_view token, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) return false;
  int64_t value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    value = value * 10 + (token[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool Fail(std::string* error, const char* what, size_t at) {
  if (error) *error = std::string(what) + " at byte " + std::to_string(at);
  return false;
}

}  // namespace

bool QORParseFontText(std::string_view text, std::vector<QORFontEntry>& entries, std::string* error) {
  entries.clear();
  QORFontEntry* open = nullptr;
  size_t i = 0;
  auto next = [&](size_t& begin, std::string_view& token) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) return false;
    begin = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    token = text.substr(begin, i - begin);
    return true;
  };
  size_t at = 0;
  std::string_view token;
  while (next(at, token)) {
    if (token == "$") {
      size_t indexAt = 0;
      std::string_view index;
      if (!next(indexAt, index)) return Fail(error, "glyph index missing", at);
      const bool closes = index.back() == ';';
      if (closes) index.remove_suffix(1);
      QORFontEntry entry;
      if (!ParseIndex(index, entry.glyph)) return Fail(error, "bad glyph index", indexAt);
      entry.begin = at;
      entry.end = i;
      entry.closed = closes;
      entries.push_back(std::move(entry));
      open = closes ? nullptr : &entries.back();
      continue;
    }
    const bool closes = token.back() == ';';
    if (closes) token.remove_suffix(1);
    if (!token.empty()) {
      int32_t value = 0;
      if (!open) return Fail(error, "value outside an entry", at);
      if (!ParseValue(token, value)) return Fail(error, "bad value", at);
      open->values.push_back(value);
    }
    if (open) {
      open->end = i;
      open->closed = closes;
    }
    if (closes) open = nullptr;
  }
  return true;
}

bool QORReadFontFile(const std::string& path, std::string& text) {
  // Grows as the data arrives, never beyond what a font can hold; a pipe or
  // a device is refused before it is opened, and a font rewritten in place
  // is read whole.
  return QORReadFile(path, QORFontTextMaxSize, text) == S_OK;
}
