// The command node that a command belongs to: the host creates one per
// command and passes it to createCommand, which hands it to the frame base.
#pragma once

#include "OvnChannel.h"
#include "QORString.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

namespace Ovn {

class QOR_OVN_API Node {
 public:
  explicit Node(const QORUnicodeString& name = QORUnicodeString()) : name_(name) {}
  const QORUnicodeString& GetName() const { return name_; }

 private:
  QORUnicodeString name_;
};

}  // namespace Ovn
