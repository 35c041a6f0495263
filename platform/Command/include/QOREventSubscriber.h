// Base of reference-counted objects that subscribe to notifications of other
// objects (AddCallback of QORCallback.h) and remove their callbacks before
// they go away.
#pragma once

#include "QORBaseUnknown.h"
#include "QORCommandExport.h"

class QOR_COMMAND_API QOREventSubscriber : public QORBaseUnknown {
 protected:
  ~QOREventSubscriber() override;
};
