// Call stack of the calling thread, read one frame at a time as text.
// Frame 0 is Capture itself, frame 1 its caller, and so on outwards.
#pragma once

#include <cstddef>
#include <vector>

#include "QORTypes.h"

class QOR_SYSTEM_API QORStackTrace {
 public:
  QORStackTrace() = default;

  // Records the return addresses of the calling thread (at most 256 frames).
  // E_FAIL when the stack cannot be read (the depth is then 0).
  HRESULT Capture();
  int GetDepth() const { return static_cast<int>(frames_.size()); }
  // Writes the text of one frame (module, symbol and address), cut to fit and
  // always NUL-terminated. E_INVALIDARG for an index outside [0, depth), a
  // null buffer or a size of 0 (the buffer is then untouched); S_FALSE when
  // the text was cut.
  HRESULT GetFrame(int index, char* buffer, size_t size) const;

 private:
  std::vector<void*> frames_;
};
