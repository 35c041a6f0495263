// The command interface of commands that serve the client's notifications
// rather than a request cycle. The host drives it like any operation, through
// OnBegin, OnCommand and OnEnd; such a command is made without a node.
#pragma once

#include "BrelOperations.h"

namespace Ovn {

class QOR_OVN_API CommandInterface : public BrelOperation {
 public:
  explicit CommandInterface(const QORUnicodeString& name = QORUnicodeString());
  ~CommandInterface() override;
};

}  // namespace Ovn
