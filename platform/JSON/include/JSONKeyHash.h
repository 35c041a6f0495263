// The hash of the keys and names that documents bring, for the indexes that
// find them. It is keyed with a secret drawn once per process, so that no
// document can choose keys that all fall into one bucket: such a flood
// turns an index back into a list, and a parse into quadratic time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "QORString.h"

#ifndef QOR_JSON_API
#define QOR_JSON_API __attribute__((visibility("default")))
#endif

namespace JSON {

// SipHash-1-3 of text under the process's key.
QOR_JSON_API uint64_t KeyHashOf(std::string_view text);

// Whether a and b are the same key; counted while a test counts.
QOR_JSON_API bool KeysEqual(std::string_view a, std::string_view b);

// Test hook: while counter is set, every KeysEqual adds one to it (null,
// the default, stops counting). One thread at a time.
QOR_JSON_API void CountKeyComparisons(uint64_t* counter);

// Hash and equality for unordered containers of document keys (std::string
// or QORUnicodeString, looked up by either or by a string_view).
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return static_cast<size_t>(KeyHashOf(text)); }
  size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }
  size_t operator()(const QORUnicodeString& text) const { return (*this)(std::string_view(text.str())); }
};
struct KeyEqual {
  using is_transparent = void;
  static std::string_view View(std::string_view text) { return text; }
  static std::string_view View(const std::string& text) { return text; }
  static std::string_view View(const QORUnicodeString& text) { return text.str(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return KeysEqual(View(a), View(b));
  }
};

}  // namespace JSON
