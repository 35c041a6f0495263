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
  // connected to url and tenant already with the same ticket; another ticket
  // is checked like a new connection. Another server or tenant replaces the
  // connection and closes the model only once the new connection is made. A
  // refusal returns the provider's code, records the PLM errors in errors
  // (when given) and leaves the previous connection and model as they were.
  static HRESULT Connect(const QORUnicodeString& loginTicket, const QORUnicodeString& url,
                         const QORUnicodeString& tenant, const QORUnicodeString& portivaUrl,
                         OrrinSessionErrorMgr* errors);
  // Connects "TST" with "user|password" (either part empty: taken from
  // "VEXTTarvikUser" or "VEXTTarvikPasswd") and the folder (empty: taken from
  // "NORB_VEXT_TSTPROVIDER"). E_FAIL without a folder, or when connected to
  // that folder already; otherwise the provider's code. The previous
  // connection and its model are left only once the new one is made.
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

  // Raises the contract failure of closing the model while the client's
  // scene or view model exists; S_OK otherwise (nothing is closed).
  static HRESULT CheckModelCanBeClosed();
  // After a new connection was made: closes the previous connection's model
  // and disconnects the previous provider when it is another one.
  static void LeavePrevious(const char* previous, const char* provider);
  // Creates the session when there is none, then records the connection in
  // the server manager. The manager lookup's failure, else S_OK.
  static HRESULT RecordConnection(const QORUnicodeString& url, const QORUnicodeString& loginTicket);

  OrrinEngConnectServices() = delete;
  ~OrrinEngConnectServices() = delete;
};
