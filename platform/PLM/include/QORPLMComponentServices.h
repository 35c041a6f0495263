// Component services of the PLM access: the PLM error stack, error monitors,
// and new references in the session.
#pragma once

#include "QORIAdpErrorMonitor.h"
#include "QORIPLMNavReference.h"
#include "QORPLMErrorStack.h"
#include "QORPLMExport.h"
#include "QORString.h"

// Message catalog of the errors the PLM access raises, and their ids.
inline constexpr const char* QORPLMMessageCatalog = "QORPLMAccess";

class QOR_PLM_API QORPLMComponentServices {
 public:
  // The process's PLM error stack (not owned by the caller; never null). S_OK.
  static HRESULT GetPLMErrorStack(QORPLMErrorStack*& stack);

  // A new, empty error monitor (reference for the caller). S_OK; E_OUTOFMEMORY.
  static HRESULT CreateErrorMonitor(QORIAdpErrorMonitor*& monitor);

  // A new reference (state New) of that knowledge type in the session's space,
  // for the connected provider (reference for the caller; nothing holds it
  // but the caller). E_FAIL when no provider is connected or there is no
  // session; QOR_PLM_E_NOT_FOUND for an unknown type; E_INVALIDARG for a
  // type of another kind of component; a store failure code.
  static HRESULT CreateReference(const QORString& knowledgeType, const QORUnicodeString& displayName,
                                 QORIPLMNavReference*& reference);

 private:
  QORPLMComponentServices() = delete;
};
