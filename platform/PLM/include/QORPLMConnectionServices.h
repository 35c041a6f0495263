// Connection of the process to a PLM provider: the server provider "PLM1"
// (a login ticket and the server's address, as named connection parameters)
// and the test provider "TST" (user, password and a repository text naming a
// local folder). Each provider has at most one connection; the session's
// space opens and saves through the connected one ("PLM1" when both are).
//
// A refused connection leaves its reasons on the PLM error stack
// (QORPLMComponentServices::GetPLMErrorStack), which every connect empties
// first, and leaves the provider's earlier state as it was.
#pragma once

#include <vector>

#include "QORPLMExport.h"
#include "QORPLMStoreErrors.h"
#include "QORString.h"
#include "QORTypes.h"

// One named connection parameter ("Security.LoginTicket", "Environment.ServerName"...).
struct QORPLMConnectionParameter {
  QORString name;
  QORUnicodeString value;
};
using QORPLMConnectionParameters = std::vector<QORPLMConnectionParameter>;

class QOR_PLM_API QORPLMConnectionServices {
 public:
  static constexpr const char* kServerProvider = "PLM1";
  static constexpr const char* kTestProvider = "TST";

  // "PLM1" with its parameters: "Security.LoginTicket" (required),
  // "Environment.ServerProtocol", "Environment.ServerName" (required),
  // "Environment.ServerPort", "Environment.URI", "Environment.OnlineInstance"
  // (the tenant); others are ignored. The store is the server's folder under
  // QOR_PLM1_STORE_ROOT (QORPLMStoreLocation::ServerStoreFolder) and must
  // exist; the ticket must be one of its login tickets. Connecting again
  // checks the new parameters like a first connection.
  // Returns S_OK; E_INVALIDARG for another provider or a missing required
  // parameter; QOR_PLM_E_NOT_CONFIGURED, QOR_PLM_E_NOT_FOUND (no store for
  // that server), QOR_PLM_E_LOGIN_REFUSED, or the store's failure code.
  static HRESULT ConnectToProvider(const QORString& provider, const QORPLMConnectionParameters& parameters);

  // "TST" with a user and password checked against the store's accounts.
  // repository is <folder>/database.xml#<folder>; a missing store there is
  // created with its schema. securityContext (for instance
  // "ZORPADMIN.ADMIN.DEFAULT") becomes the current context.
  // Returns S_OK; E_INVALIDARG for another provider, a malformed repository
  // text or security context; QOR_PLM_E_BAD_FOLDER; QOR_PLM_E_LOGIN_REFUSED;
  // or the store's failure code.
  static HRESULT ConnectToProvider(const QORString& provider, const QORString& user,
                                   const QORString& password, const QORString& repository,
                                   const QORString& securityContext);

  // S_OK when the provider was connected and is no longer; S_FALSE when it
  // was not connected; E_INVALIDARG for an unknown provider. Objects already
  // loaded stay in memory but can no longer be saved.
  static HRESULT Disconnect(const QORString& provider);

  // S_OK and the flag; E_INVALIDARG (connected false) for an unknown provider.
  static HRESULT IsConnected(const QORString& provider, bool& connected);

  // Makes securityContext the provider's current context: S_OK. E_FAIL when
  // the provider is not connected; E_INVALIDARG for an unknown provider or a
  // context that is not three non-empty parts separated by '.'
  // (role.organization.project).
  static HRESULT SwitchSecurityContext(const QORString& provider, const QORString& securityContext);

 private:
  QORPLMConnectionServices() = delete;
};
