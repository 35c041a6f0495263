// The editors that take part in the local saves of the process. A registry
// object is a view on the one list of the process; registered editors stay
// until the process ends.
#pragma once

#include "QOROmyEditor.h"
#include "QORPLMExport.h"

class QOR_PLM_API QOROmyClientEditorRegistry {
 public:
  // The mode of an editor that writes its block in every local save.
  static constexpr int kEveryLocalSave = 1;

  // A new editor named name on stream, with an id new in the process (from
  // 1 up), not registered yet (reference for the caller). E_INVALIDARG
  // (editor null) for an empty name, a null stream or another mode than
  // kEveryLocalSave; E_OUTOFMEMORY.
  HRESULT CreateEditor(const char* name, QORIOmyEditorStream* stream, int mode, QOROmyEditor*& editor);

  // Registers editor (the registry keeps a reference): local saves ask its
  // stream for a block from now on. E_INVALIDARG for null or an editor
  // without stream; E_FAIL when an editor of that name is registered
  // already; E_OUTOFMEMORY.
  HRESULT Register(const QOROmyEditor*& editor);

  // Whether an editor of that name is registered.
  static bool IsRegistered(const char* name);
};
