#include "OrrinEngConnectServices.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "OvnViewModelSharableObject.h"
#include "QOREnvironment.h"
#include "QORPLMComponentServices.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMConnectionTools.h"
#include "QORPLMStoreLocation.h"
#include "QORSession.h"

namespace {

// The parts of a server URL: protocol "://" host ":" port "/" uri.
struct UrlParts {
  std::string protocol;
  std::string host;
  std::string port;
  std::string uri;
};

UrlParts SplitUrl(const std::string& url) {
  UrlParts parts;
  std::string w = url;
  if (!w.empty()) {
    const size_t p = w.find("//");
    if (p != std::string::npos && p > 0) {
      // The character before "//" (the colon) belongs to neither part.
      parts.protocol = w.substr(0, p - 1);
      w = w.substr(p + 2);
    }
  }
  if (!w.empty()) {
    const size_t q = w.find('/');
    if (q != std::string::npos) {
      parts.uri = w.substr(q + 1);
      w = w.substr(0, q);
    }
  }
  if (parts.protocol == "https") parts.port = "443";
  if (!w.empty()) {
    const size_t c = w.find(':');
    if (c != std::string::npos) {
      parts.port = w.substr(c + 1);
      w = w.substr(0, c);
    }
  }
  parts.host = w;
  return parts;
}

// Whether two server URLs of one tenant name one store: by the identity the
// server names its store folders with.
bool SameServerStore(const std::string& a, const std::string& b, const std::string& tenant) {
  const auto name = [&tenant](const std::string& url) {
    const UrlParts parts = SplitUrl(url);
    return QORPLMStoreLocation::ServerStoreFolderName(
        {parts.protocol, parts.host, parts.port, parts.uri, tenant});
  };
  return name(a) == name(b);
}

// The folder as the file system knows it (links followed, no trailing
// separator); false for a text that is no usable folder.
bool CanonicalFolder(const std::string& text, std::filesystem::path& canonical) {
  std::filesystem::path folder;
  if (FAILED(QORPLMStoreLocation::CheckFolder(text, folder))) return false;
  std::error_code ec;
  canonical = std::filesystem::weakly_canonical(folder, ec).lexically_normal();
  if (ec) return false;
  if (!canonical.has_filename() && canonical.has_relative_path()) canonical = canonical.parent_path();
  return true;
}

// Whether the test provider's repository text names the folder's store.
bool SameTstStore(const QORUnicodeString& repository, const QORUnicodeString& folder) {
  std::filesystem::path current;
  std::filesystem::path currentCanonical;
  std::filesystem::path wanted;
  return SUCCEEDED(QORPLMStoreLocation::TstRepositoryFolder(repository.str(), current)) &&
         CanonicalFolder(current.string(), currentCanonical) && CanonicalFolder(folder.str(), wanted) &&
         currentCanonical == wanted;
}

QORUnicodeString EnvironmentValue(const char* name) {
  const char* value = QORGetEnv(name);
  return value ? QORUnicodeString(value) : QORUnicodeString();
}

// The server URL and tenant of the last server connection made here: the
// manager keeps the URL and ticket only, and another tenant is another store.
struct ServerTarget {
  QORUnicodeString url;
  QORUnicodeString tenant;
};
ServerTarget& LastServerTarget() {
  static ServerTarget target;
  return target;
}

// The connected provider: "PLM1" before "TST"; null when none is.
const char* ConnectedProvider() {
  for (const char* provider : {"PLM1", "TST"}) {
    bool connected = false;
    if (SUCCEEDED(QORPLMConnectionServices::IsConnected(provider, connected)) && connected) return provider;
  }
  return nullptr;
}

// Whether the manager keeps the client's scene or view model.
bool HoldsViewModels(OrrinISessionServerManager* manager) {
  for (auto get : {&OrrinISessionServerManager::GetScene, &OrrinISessionServerManager::GetViewModel}) {
    OvnViewModelSharableObject* object = nullptr;
    if (SUCCEEDED((manager->*get)(object)) && object) {
      object->Release();
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT OrrinEngConnectServices::Connect(const QORUnicodeString& loginTicket,
                                         const QORUnicodeString& givenUrl, const QORUnicodeString& tenant,
                                         const QORUnicodeString&, OrrinSessionErrorMgr* errors) {
  // The URL the connection is kept under: the current one when the given
  // URL names the same store in another spelling.
  QORUnicodeString url = givenUrl;

  // The previous connection and its model stay until the new one is made:
  // a refused or unreachable server changes nothing.
  const char* previous = nullptr;
  bool closeModel = false;
  OrrinISessionServerManager_var manager;
  if (SUCCEEDED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) {
    QORUnicodeString currentUrl;
    manager->GetServerUrl(currentUrl);
    previous = ConnectedProvider();
    if (previous) {
      const ServerTarget& last = LastServerTarget();
      const bool sameStore = std::string(previous) == "PLM1" && last.url == currentUrl &&
                             last.tenant == tenant &&
                             SameServerStore(currentUrl.str(), givenUrl.str(), tenant.str());
      if (sameStore) {
        url = currentUrl;
        QORUnicodeString currentTicket;
        manager->GetLoginTicket(currentTicket);
        if (currentTicket == loginTicket) return S_OK;
        // Another ticket for the same server is checked as at a first
        // connection; the session's model stays open meanwhile.
      } else {
        closeModel = true;
        RETURN_IF_FAILED(CheckModelCanBeClosed());
      }
    }
  }

  const UrlParts parts = SplitUrl(url.str());
  const QORPLMConnectionParameters parameters = {
      {"Security.LoginTicket", loginTicket},
      {"Environment.ServerProtocol", QORUnicodeString(parts.protocol)},
      {"Environment.ServerName", QORUnicodeString(parts.host)},
      {"Environment.ServerPort", QORUnicodeString(parts.port)},
      {"Environment.URI", QORUnicodeString(parts.uri)},
      {"Environment.OnlineInstance", tenant},
  };
  const HRESULT hr = QORPLMConnectionServices::ConnectToProvider("PLM1", parameters);
  if (SUCCEEDED(hr)) {
    if (closeModel) LeavePrevious(previous, "PLM1");
    RETURN_IF_FAILED(RecordConnection(url, loginTicket));
    LastServerTarget() = {url, tenant};
    return hr;
  }

  QORPLMErrorStack* stack = nullptr;
  if (errors && SUCCEEDED(QORPLMComponentServices::GetPLMErrorStack(stack)) && stack) {
    for (int i = 1; i <= stack->GetCount(); ++i)
      if (const QORError_var error = stack->GetError(i)) errors->AddError(error.get(), QORUnicodeString());
  }
  return hr;
}

HRESULT OrrinEngConnectServices::ConnectTst(const QORUnicodeString& credentials,
                                            const QORUnicodeString& folder) {
  QORUnicodeString user;
  QORUnicodeString password;
  const std::string& text = credentials.str();
  if (const size_t p = text.find('|'); !text.empty() && p != std::string::npos) {
    user = QORUnicodeString(text.substr(0, p));
    password = QORUnicodeString(text.substr(p + 1));
  }
  if (user.IsEmpty()) user = EnvironmentValue("VEXTTarvikUser");
  if (password.IsEmpty()) password = EnvironmentValue("VEXTTarvikPasswd");

  const QORUnicodeString tstFolder = folder.IsEmpty() ? EnvironmentValue("NORB_VEXT_TSTPROVIDER") : folder;
  if (tstFolder.IsEmpty()) {
    std::cout << "TSTProviderFolder is undefined!" << std::endl;
    return E_FAIL;
  }
  std::cout << "TSTProviderFolder is defined: " << tstFolder.str() << std::endl;
  const QORUnicodeString repository = tstFolder + "/database.xml#" + tstFolder;

  const char* previous = nullptr;
  OrrinISessionServerManager_var manager;
  if (SUCCEEDED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) {
    QORUnicodeString currentUrl;
    manager->GetServerUrl(currentUrl);
    previous = ConnectedProvider();
    // The folder connected to, however it is written, is refused as itself.
    if (previous &&
        (currentUrl == repository || (std::string(previous) == "TST" && SameTstStore(currentUrl, tstFolder))))
      return E_FAIL;
    if (previous) RETURN_IF_FAILED(CheckModelCanBeClosed());
  }

  const QORUnicodeString published = EnvironmentValue("NORB_VEXT_TSTProvider");
  const bool wasPublished = QORGetEnv("NORB_VEXT_TSTProvider") != nullptr;
  QORSetEnv("NORB_VEXT_TSTProvider", tstFolder.ConvertToChar());
  std::cout << "TST folder = " << tstFolder.str() << std::endl;
  const HRESULT hr = QORPLMConnectionServices::ConnectToProvider(
      "TST", user.ToQORString(), password.ToQORString(), repository.ToQORString(), "ZORPADMIN.ADMIN.DEFAULT");
  if (FAILED(hr)) {
    // The folder still in use stays the published one.
    if (wasPublished) QORSetEnv("NORB_VEXT_TSTProvider", published.ConvertToChar());
    return hr;
  }
  if (previous) LeavePrevious(previous, "TST");
  RETURN_IF_FAILED(RecordConnection(repository, QORUnicodeString()));
  return hr;
}

HRESULT OrrinEngConnectServices::Disconnect(const QORUnicodeString& provider) {
  OrrinISessionServerManager_var manager;
  RETURN_IF_FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()));
  bool connected = false;
  manager->GetConnected(connected);
  if (connected)
    OrrinEngOpenSaveServices::ClosePLMObjects();
  else
    std::cout << "NOT Logged in yet. " << std::endl;
  manager->SetConnected(false);
  std::cout << "Session closed " << std::endl;
  return QORPLMConnectionServices::Disconnect(provider.ToQORString());
}

bool OrrinEngConnectServices::IsConnected(const QORUnicodeString& provider) {
  bool connected = false;
  if (FAILED(QORPLMConnectionServices::IsConnected(provider.ToQORString(), connected))) return false;
  return connected;
}

HRESULT OrrinEngConnectServices::SwitchSecurityContext(const QORUnicodeString& provider,
                                                       const QORUnicodeString& securityContext) {
  if (!IsConnected(provider)) return E_FAIL;
  QORUnicodeString user, current, role, organization, project, location;
  QORPLMConnectionTools::GetSecurityInfos(provider.ToQORString(), user, current, role, organization, project,
                                          location);
  if (current == securityContext) return S_OK;
  return QORPLMConnectionServices::SwitchSecurityContext(provider.ToQORString(),
                                                         securityContext.ToQORString());
}

HRESULT OrrinEngConnectServices::CheckModelCanBeClosed() {
  OrrinISessionServerManager_var manager;
  if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) return S_OK;
  // Closing the model now raises the scene's contract failure, before any
  // connection changes.
  if (HoldsViewModels(manager.get())) return OrrinEngOpenSaveServices::ClosePLMObjects();
  return S_OK;
}

void OrrinEngConnectServices::LeavePrevious(const char* previous, const char* provider) {
  OrrinEngOpenSaveServices::ClosePLMObjects();
  if (previous && std::string(previous) != provider) QORPLMConnectionServices::Disconnect(previous);
  std::cout << "Session closed " << std::endl;
}

HRESULT OrrinEngConnectServices::RecordConnection(const QORUnicodeString& url,
                                                  const QORUnicodeString& loginTicket) {
  if (!QORSession::GetPtrSession()) {
    QORSession* session = nullptr;
    QORSession::CreateSession(SESSION_NAME, session);
  }
  OrrinISessionServerManager_var manager;
  RETURN_IF_FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()));
  manager->ResetConnectionState();
  manager->SetConnected(true);
  manager->SetServerUrl(url);
  manager->SetLoginTicket(loginTicket);
  return S_OK;
}
