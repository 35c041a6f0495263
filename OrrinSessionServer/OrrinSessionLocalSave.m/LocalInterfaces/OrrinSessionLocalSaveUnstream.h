// Reads the session's block back at a restore: the single root it names,
// loaded again by the restore, goes back into the empty main roots bag.
// Created by its class name, which the library registers when it loads.
#pragma once

#include "QOROmyEditorUnstreamAdaptor.h"

class OrrinSessionLocalSaveUnstream : public QOROmyEditorUnstreamAdaptor {
 public:
  OrrinSessionLocalSaveUnstream() = default;

  // The bag's insertion code. E_FAIL, and the bag unchanged, for a null
  // editor, a block that is not JSON, a block that names no root or several,
  // a root not loaded, no session or a main roots bag that holds a root.
  HRESULT UnstreamBlock(QOROmyEditor* editor, const char* buffer, uint32_t length) override;

 protected:
  ~OrrinSessionLocalSaveUnstream() override = default;
};
