// Base of an editor's unstreamer: it answers QORIOmyEditorUnstream; a
// derived class reads the block.
#pragma once

#include "QORIOmyEditorUnstream.h"

class QOR_PLM_API QOROmyEditorUnstreamAdaptor : public QORIOmyEditorUnstream {
 protected:
  ~QOROmyEditorUnstreamAdaptor() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
