// Local saves of the session (see QORPLMLocalSaveUtilities.h).
#pragma once

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMLocalSaveServices {
 public:
  // Writes the local save of the connected user: every PLM object loaded in
  // the session from the connected provider, with its changes, and the
  // block of each registered editor, in registration order. It replaces the
  // previous one in one write, or leaves it as it was. S_OK.
  // Failures (nothing written): E_FAIL when no local-save session was
  // started in the process, without a session or connected provider; an
  // editor's failure code; E_OUTOFMEMORY; the store's code.
  static HRESULT RunLocalSave();

 private:
  QORPLMLocalSaveServices() = delete;
};
