// The session's block in a local save: the physical ids of the main roots
// bag's roots, as {"version":1,"rootPhysicalIdList":[...]}.
#pragma once

#include "QOROmyEditorStreamAdaptor.h"

class OrrinSessionLocalSaveStream : public QOROmyEditorStreamAdaptor {
 public:
  static constexpr const char* kUnstreamClassName = "OrrinSessionLocalSaveUnstream";

  OrrinSessionLocalSaveStream() = default;

  // With at least one root: length = the block's size and, when buffer is
  // not null, *buffer = the block (malloc; the caller frees it); S_OK.
  // Without a root: the roots lookup's code, nothing written, length left as
  // it was. E_OUTOFMEMORY when the block cannot be allocated.
  HRESULT StreamBlock(char** buffer, uint32_t& length) override;
  // "OrrinSessionLocalSaveUnstream".
  QORString GetUnstreamerClassName() override;

 protected:
  ~OrrinSessionLocalSaveStream() override = default;
};
