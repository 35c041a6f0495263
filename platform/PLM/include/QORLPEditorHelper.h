// The reference behind an object of the editor.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORLPEditorHelper {
 public:
  // As QORAuthEditorHelper::GetReference: the reference an occurrence, an
  // instance or a reference stands for (or the representation reference of
  // a representation occurrence or instance), queried for iid, with a
  // reference for the caller; *reference null on failure.
  static HRESULT GetReference(const QORBaseUnknown_var& object, void** reference, const IID& iid);

 private:
  QORLPEditorHelper() = delete;
};
