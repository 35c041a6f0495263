// The reader side of a local-save editor: it takes back, at a restore, the
// block that the editor's stream wrote.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QOROmyEditor;

QOR_PLM_API extern const IID IID_QORIOmyEditorUnstream;

class QOR_PLM_API QORIOmyEditorUnstream : public QORBaseUnknown {
 public:
  // Reads a block of length bytes (buffer may be null when length is 0),
  // written by the stream of editor. A failure code tells the restore that
  // the block was not taken.
  virtual HRESULT UnstreamBlock(QOROmyEditor* editor, const char* buffer, uint32_t length) = 0;

 protected:
  ~QORIOmyEditorUnstream() override = default;
};

QOR_DECLARE_VAR(QORIOmyEditorUnstream);
