#include "QORStackTrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kMaxFrames = 256;
}

// Not inlined, so that frame 0 is always this function.
__attribute__((noinline)) HRESULT QORStackTrace::Capture() {
  frames_.assign(kMaxFrames, nullptr);
  const int n = ::backtrace(frames_.data(), kMaxFrames);
  frames_.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // Interceptors (the sanitizers wrap backtrace) can add frames above this
  // one: keep the caller's frame at index 1 so callers can skip a fixed count.
  void* const caller = __builtin_return_address(0);
  for (size_t i = 1; i < frames_.size(); ++i) {
    if (frames_[i] == caller) {
      frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(i - 1));
      break;
    }
  }
  return n > 0 ? S_OK : E_FAIL;
}

HRESULT QORStackTrace::GetFrame(int index, char* buffer, size_t size) const {
  if (index < 0 || index >= GetDepth() || !buffer || size == 0) return E_INVALIDARG;
  // Symbols are resolved one frame at a time, only for the frames read.
  char** symbols = ::backtrace_symbols(&frames_[static_cast<size_t>(index)], 1);
  char fallback[32];
  const char* text = symbols ? symbols[0] : fallback;
  if (!symbols) std::snprintf(fallback, sizeof fallback, "[%p]", frames_[static_cast<size_t>(index)]);
  const size_t length = std::strlen(text);
  const size_t copied = length < size ? length : size - 1;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  std::free(symbols);
  return copied == length ? S_OK : S_FALSE;
}
