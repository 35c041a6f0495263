// The writer side of a local-save editor: it hands the local save one block
// of bytes, and names the class that reads the block back at a restore.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORIOmyEditorStream;

class QOR_PLM_API QORIOmyEditorStream : public QORBaseUnknown {
 public:
  // Writes the editor's block. length receives its size in bytes; when
  // buffer is not null and the size is at least 1, *buffer receives the
  // bytes in a block allocated with malloc, which the caller frees. S_OK
  // with a size of 0 (or length left as it was) and no block: the editor has
  // nothing to save. A failure code stops the local save; *buffer is then
  // not set.
  virtual HRESULT StreamBlock(char** buffer, uint32_t& length) = 0;
  // The class name of the unstreamer that reads the block back, registered
  // as creatable by that name (QORRegisterClass, no factory argument).
  virtual QORString GetUnstreamerClassName() = 0;

 protected:
  ~QORIOmyEditorStream() override = default;
};

QOR_DECLARE_VAR(QORIOmyEditorStream);
