// Connection of the command server to a PLM provider: the server provider
// "PLM1" (login ticket and server URL) or the test provider "TST" (user,
// password and a local folder). The connection state is kept in the session
// server manager.
#pragma once

#include "QORString.h"
#include "QORTypes.h"

class OrrinSessionErrorMgr;

class OrrinEngConnectServices {
 public:
  // Connects "PLM1" with the ticket and the parts of url (protocol, host,
  // port, path) and the tenant; portivaUrl is not used. S_OK at once when
  // connected to url already with the same ticket; another ticket is checked
  // like a new connection. A refusal returns the provider's code and records
  // the PLM errors in errors (when given).
  static HRESULT Connect(const QORUnicodeString& loginTicket, const QORUnicodeString& url,
                         const QORUnicodeString& tenant, const QORUnicodeString& portivaUrl,
                         OrrinSessionErrorMgr* errors);
  // Connects "TST" with "user|password" (either part empty: taken from
  // "VEXTTarvikUser" or "VEXTTarvikPasswd") and the folder (empty: taken from
  // "NORB_VEXT_TSTPROVIDER"). E_FAIL without a folder, or when connected to
  // that folder already; otherwise the provider's code.
  static HRESULT ConnectTst(const QORUnicodeString& credentials, const QORUnicodeString& folder);
  // Closes the session's model (when connected) and disconnects the
  // provider. The manager lookup's failure, or the provider's code; the
  // contract failure of a scene still shown propagates.
  static HRESULT Disconnect(const QORUnicodeString& provider);
  // The provider's connected flag; false when it cannot be read.
  static bool IsConnected(const QORUnicodeString& provider);
  // E_FAIL when the provider is not connected; S_OK when the context is the
  // current one already; otherwise the provider's switch code.
  static HRESULT SwitchSecurityContext(const QORUnicodeString& provider,
                                       const QORUnicodeString& securityContext);

 private:
  // The modelling session a connect creates when the process has none.
  static constexpr const char SESSION_NAME[] = "OrrinEng_ComputeServer";

  // True when a provider is connected to newUrl already (currentUrl); when
  // connected elsewhere, disconnects that provider and returns false.
  static bool DisconnectedIfNotAlreadyConnected(const QORUnicodeString& newUrl,
                                                const QORUnicodeString& currentUrl);
  // Creates the session when there is none, then records the connection in
  // the server manager. The manager lookup's failure, else S_OK.
  static HRESULT RecordConnection(const QORUnicodeString& url, const QORUnicodeString& loginTicket);

  OrrinEngConnectServices() = delete;
  ~OrrinEngConnectServices() = delete;
};
