// What a PLM connection tells about itself.
#pragma once

#include "QORPLMExport.h"
#include "QORString.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMConnectionTools {
 public:
  // The security infos of the repository named like its provider ("PLM1" or
  // "TST"): the user, the current security context, its role, organization
  // and project parts (empty when no context is set), and the repository's
  // location (the store folder). S_OK; E_FAIL when that provider is not
  // connected, E_INVALIDARG for another name (outputs untouched on failure).
  static HRESULT GetSecurityInfos(const QORString& repository, QORUnicodeString& user,
                                  QORUnicodeString& securityContext, QORUnicodeString& role,
                                  QORUnicodeString& organization, QORUnicodeString& project,
                                  QORUnicodeString& location);

 private:
  QORPLMConnectionTools() = delete;
};
