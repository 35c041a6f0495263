// List of Unicode strings by value: positions count from 1, insertion order,
// duplicates kept.
#pragma once

#include <vector>

#include "QORString.h"

class QORListValQORUnicodeString {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  void Append(const QORUnicodeString& s) { items_.push_back(s); }
  // Position 1 to Size(); anything else gives an empty text.
  QORUnicodeString operator[](int position) const {
    if (position < 1 || position > Size()) return QORUnicodeString();
    return items_[static_cast<size_t>(position - 1)];
  }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<QORUnicodeString> items_;
};
