// A plain component whose only behaviour is its late type: the dictionary
// supplies the interfaces that the extensions of that type declare.
#pragma once

#include "QORBaseUnknown.h"

class QOR_SYSTEM_API QORObject : public QORBaseUnknown {
 public:
  // Count 1 for the creator; an empty or null late type gives none.
  explicit QORObject(const char* lateType = nullptr) { SetLateType(lateType); }

 protected:
  ~QORObject() override = default;
};
