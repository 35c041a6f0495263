// Base of an editor's stream: it answers QORIOmyEditorStream; a derived class
// writes the block and names its unstreamer.
#pragma once

#include "QORIOmyEditorStream.h"

class QOR_PLM_API QOROmyEditorStreamAdaptor : public QORIOmyEditorStream {
 protected:
  ~QOROmyEditorStreamAdaptor() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
