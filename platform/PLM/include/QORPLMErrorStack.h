// The PLM error stack: the errors of the last refused connection, for the
// caller to report. Reached through QORPLMComponentServices::GetPLMErrorStack.
// One per process, used from the host's calling thread.
#pragma once

#include <vector>

#include "QORError.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMErrorStack {
 public:
  int GetCount() const { return static_cast<int>(errors_.size()); }
  // The error at index (1 = oldest), with a reference for the caller (held by
  // the handle); null outside 1..GetCount().
  QORError_var GetError(int index) const;

  // Adds error with a reference of the stack. E_POINTER for null.
  HRESULT Push(QORError* error);
  // Releases every error.
  void Clean() { errors_.clear(); }

 private:
  friend class QORPLMComponentServices;
  QORPLMErrorStack() = default;
  std::vector<QORError_var> errors_;
};
