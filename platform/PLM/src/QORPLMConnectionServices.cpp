#include "QORPLMConnectionServices.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "QORPLMAccessRecords.h"
#include "QORPLMComponentServices.h"
#include "QORPLMConnectionTools.h"
#include "QORPLMErrors.h"
#include "QORPLMRepository.h"
#include "QORPLMStoreLocation.h"

namespace fs = std::filesystem;

namespace {

bool IsProvider(const QORString& provider) {
  return provider.str() == QORPLMConnectionServices::kServerProvider ||
         provider.str() == QORPLMConnectionServices::kTestProvider;
}

// role.organization.project, each part non-empty.
bool SplitContext(const std::string& context, std::string parts[3]) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? context.find('.', start) : std::string::npos;
    if (i < 2 && end == std::string::npos) return false;
    parts[i] = context.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (parts[i].empty() || parts[i].find('.') != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

std::string Describe(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// Opens the store of folder; on failure says why on the error stack.
HRESULT OpenStore(const fs::path& folder, std::unique_ptr<QORPLMStore>& store) {
  QORPLMStoreError error;
  const HRESULT hr = QORPLMStore::Open(folder, store, &error);
  if (FAILED(hr)) {
    QORPLMPushStackError("DatabaseError", "The PLM database in " + folder.string() + " cannot be opened (" +
                                              Describe(hr) + "): " + error.message);
  }
  return hr;
}

// The connection to keep: the provider's current one when it is on the same
// store (objects loaded through it stay saveable), else a new one.
std::shared_ptr<QORPLMRepository> Reuse(const std::string& provider, const fs::path& folder) {
  std::shared_ptr<QORPLMRepository> current = QORPLMConnections::Get(provider);
  if (!current) return nullptr;
  std::error_code ec1, ec2;
  const fs::path a = fs::weakly_canonical(current->GetFolder(), ec1);
  const fs::path b = fs::weakly_canonical(folder, ec2);
  return !ec1 && !ec2 && a == b ? current : nullptr;
}

const QORUnicodeString* FindParameter(const QORPLMConnectionParameters& parameters, const char* name) {
  for (const QORPLMConnectionParameter& p : parameters) {
    if (p.name.str() == name) return &p.value;
  }
  return nullptr;
}

void ResetErrorStack() {
  QORPLMErrorStack* stack = nullptr;
  QORPLMComponentServices::GetPLMErrorStack(stack);
  stack->Clean();
}

HRESULT ConnectServer(const QORPLMConnectionParameters& parameters) {
  const QORUnicodeString* ticket = FindParameter(parameters, "Security.LoginTicket");
  const QORUnicodeString* host = FindParameter(parameters, "Environment.ServerName");
  if (!ticket || ticket->IsEmpty() || !host || host->IsEmpty()) {
    QORPLMPushStackError(
        "MissingParameter",
        "A connection to PLM1 needs the parameters Security.LoginTicket and Environment.ServerName.");
    return E_INVALIDARG;
  }
  QORPLMServerAddress address;
  const auto text = [&](const char* name) {
    const QORUnicodeString* value = FindParameter(parameters, name);
    return value ? value->str() : std::string();
  };
  address.protocol = text("Environment.ServerProtocol");
  address.host = host->str();
  address.port = text("Environment.ServerPort");
  address.uri = text("Environment.URI");
  address.tenant = text("Environment.OnlineInstance");
  fs::path folder;
  const HRESULT located = QORPLMStoreLocation::ServerStoreFolder(address, folder);
  if (FAILED(located)) {
    QORPLMPushStackError(located == QOR_PLM_E_NOT_CONFIGURED ? "ServerNotConfigured" : "ServerUnknown",
                         located == QOR_PLM_E_NOT_CONFIGURED
                             ? std::string("No PLM server is configured (") +
                                   QORPLMStoreLocation::kServerStoreRootVariable + " is not set)."
                             : "The PLM server " + address.host + " cannot be reached.");
    return located;
  }
  // A server's store exists before anyone connects to it: a missing one is
  // an unknown server, never a new empty one.
  std::error_code ec;
  if (!fs::is_regular_file(folder / QORPLMStore::kFileName, ec)) {
    QORPLMPushStackError("ServerUnknown", "The PLM server " + address.host + " cannot be reached.");
    return QOR_PLM_E_NOT_FOUND;
  }
  std::shared_ptr<QORPLMRepository> repository = Reuse(QORPLMConnectionServices::kServerProvider, folder);
  std::unique_ptr<QORPLMStore> opened;
  if (!repository) RETURN_IF_FAILED(OpenStore(folder, opened));
  QORPLMStore& store = repository ? repository->GetStore() : *opened;
  std::string user;
  const HRESULT checked = store.CheckLoginTicket(ticket->str(), user);
  if (FAILED(checked)) {
    QORPLMPushStackError("LoginRefused",
                         checked == QOR_PLM_E_LOGIN_REFUSED
                             ? std::string("The login ticket was refused.")
                             : "The login ticket cannot be checked (" + Describe(checked) + ").");
    return checked;
  }
  if (!repository) {
    repository = std::make_shared<QORPLMRepository>(QORPLMConnectionServices::kServerProvider,
                                                    std::move(opened), folder);
  }
  repository->SetUser(std::move(user));
  QORPLMConnections::Set(QORPLMConnectionServices::kServerProvider, repository);
  return S_OK;
}

HRESULT ConnectTest(const QORString& user, const QORString& password, const QORString& repositoryText,
                    const QORString& securityContext) {
  fs::path folder;
  const HRESULT located = QORPLMStoreLocation::TstRepositoryFolder(repositoryText.str(), folder);
  if (FAILED(located)) {
    QORPLMPushStackError("InvalidRepository", "The repository " + repositoryText.str() +
                                                  " is not <folder>/database.xml#<folder>.");
    return located;
  }
  std::string parts[3];
  if (!securityContext.IsEmpty() && !SplitContext(securityContext.str(), parts)) {
    QORPLMPushStackError("InvalidSecurityContext", "The security context " + securityContext.str() +
                                                       " is not role.organization.project.");
    return E_INVALIDARG;
  }
  std::shared_ptr<QORPLMRepository> repository = Reuse(QORPLMConnectionServices::kTestProvider, folder);
  // A folder without a store holds no account: the login is refused without
  // creating the folder or an empty store there.
  std::error_code ec;
  if (!repository && !fs::is_regular_file(folder / QORPLMStore::kFileName, ec)) {
    QORPLMPushStackError("LoginRefused", "User " + user.str() + " cannot log in: wrong user or password.");
    return QOR_PLM_E_LOGIN_REFUSED;
  }
  std::unique_ptr<QORPLMStore> opened;
  if (!repository) RETURN_IF_FAILED(OpenStore(folder, opened));
  QORPLMStore& store = repository ? repository->GetStore() : *opened;
  const HRESULT checked = store.CheckPassword(user.str(), password.str());
  if (FAILED(checked)) {
    QORPLMPushStackError("LoginRefused",
                         checked == QOR_PLM_E_LOGIN_REFUSED
                             ? "User " + user.str() + " cannot log in: wrong user or password."
                             : "The password cannot be checked (" + Describe(checked) + ").");
    return checked;
  }
  if (!repository) {
    repository = std::make_shared<QORPLMRepository>(QORPLMConnectionServices::kTestProvider,
                                                    std::move(opened), folder);
  }
  repository->SetUser(user.str());
  repository->SetSecurityContext(securityContext.str());
  QORPLMConnections::Set(QORPLMConnectionServices::kTestProvider, repository);
  return S_OK;
}

}  // namespace

HRESULT QORPLMConnectionServices::ConnectToProvider(const QORString& provider,
                                                    const QORPLMConnectionParameters& parameters) {
  try {
    QORPLMConnectionRecord record;
    record.provider = provider;
    record.withParameters = true;
    record.parameters = parameters;
    QORPLMRecordConnection(record);
    ResetErrorStack();
    if (provider.str() != kServerProvider) {
      QORPLMPushStackError("UnknownProvider",
                           "The provider " + provider.str() + " is not reached with connection parameters.");
      return E_INVALIDARG;
    }
    return ConnectServer(parameters);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMConnectionServices::ConnectToProvider(const QORString& provider, const QORString& user,
                                                    const QORString& password, const QORString& repository,
                                                    const QORString& securityContext) {
  try {
    QORPLMConnectionRecord record;
    record.provider = provider;
    record.user = user;
    record.password = password;
    record.repository = repository;
    record.securityContext = securityContext;
    QORPLMRecordConnection(record);
    ResetErrorStack();
    if (provider.str() != kTestProvider) {
      QORPLMPushStackError("UnknownProvider",
                           "The provider " + provider.str() + " is not reached with a user and a password.");
      return E_INVALIDARG;
    }
    return ConnectTest(user, password, repository, securityContext);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMConnectionServices::Disconnect(const QORString& provider) {
  if (!IsProvider(provider)) return E_INVALIDARG;
  return QORPLMConnections::Remove(provider.str()) ? S_OK : S_FALSE;
}

HRESULT QORPLMConnectionServices::IsConnected(const QORString& provider, bool& connected) {
  connected = false;
  if (!IsProvider(provider)) return E_INVALIDARG;
  connected = QORPLMConnections::Get(provider.str()) != nullptr;
  return S_OK;
}

HRESULT QORPLMConnectionServices::SwitchSecurityContext(const QORString& provider,
                                                        const QORString& securityContext) {
  if (!IsProvider(provider)) return E_INVALIDARG;
  const std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Get(provider.str());
  if (!repository) return E_FAIL;
  std::string parts[3];
  if (!SplitContext(securityContext.str(), parts)) return E_INVALIDARG;
  repository->SetSecurityContext(securityContext.str());
  return S_OK;
}

HRESULT QORPLMConnectionTools::GetSecurityInfos(const QORString& repositoryName, QORUnicodeString& user,
                                                QORUnicodeString& securityContext, QORUnicodeString& role,
                                                QORUnicodeString& organization, QORUnicodeString& project,
                                                QORUnicodeString& location) {
  if (!IsProvider(repositoryName)) return E_INVALIDARG;
  const std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Get(repositoryName.str());
  if (!repository) return E_FAIL;
  std::string parts[3];
  if (!SplitContext(repository->GetSecurityContext(), parts)) {
    for (std::string& part : parts) part.clear();
  }
  user = QORUnicodeString(repository->GetUser());
  securityContext = QORUnicodeString(repository->GetSecurityContext());
  role = QORUnicodeString(parts[0]);
  organization = QORUnicodeString(parts[1]);
  project = QORUnicodeString(parts[2]);
  location = QORUnicodeString(repository->GetFolder().string());
  return S_OK;
}
