// Access to the session's PLM spaces.
#pragma once

#include "QORIPLMSpace.h"
#include "QORPLMExport.h"

// The kinds of space; the PLM server's is the only one.
enum QORPLMSpaceKind { QorVaultra = 0 };

class QOR_PLM_API QORPLMSpaceServices {
 public:
  // The current session's resolution space of that kind, created with the
  // session's first request (reference for the caller). E_FAIL (space null)
  // when the process has no current session; E_INVALIDARG for another kind.
  static HRESULT GetResolutionSpace(QORPLMSpaceKind kind, QORIPLMSpace*& space);

 private:
  QORPLMSpaceServices() = delete;
};
