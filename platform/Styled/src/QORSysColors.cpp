#include "QORSysColors.h"

#include <map>

namespace {
std::map<int, uint32_t>& Scheme() {
  // Button faces, windows, window texts and highlights of the default scheme.
  static auto* scheme = new std::map<int, uint32_t>{
      {COLOR_BTNFACE, 0x00F0F0F0u}, {5, 0x00FFFFFFu}, {8, 0x00000000u}, {13, 0x00D77800u}};
  return *scheme;
}
}  // namespace

uint32_t GetSysColor(int index) {
  auto it = Scheme().find(index);
  return it == Scheme().end() ? 0 : it->second;
}

void QORSetSysColorForTest(int index, uint32_t color) { Scheme()[index] = color; }
