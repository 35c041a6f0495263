// A connected repository: the store of one provider's connection, its user
// and security context, and the knowledge types read from it. Loaded
// components keep their repository, so a save goes to the store they came
// from; after a disconnect the repository stays alive for them but refuses
// to save.
//
// The process's connections (one per provider) live in QORPLMConnections.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "QORPLMStore.h"
#include "QORPLMStoreRows.h"

class QORPLMRepository {
 public:
  QORPLMRepository(std::string provider, std::unique_ptr<QORPLMStore> store, std::filesystem::path folder)
      : provider_(std::move(provider)), store_(std::move(store)), folder_(std::move(folder)) {}

  const std::string& GetProvider() const { return provider_; }
  QORPLMStore& GetStore() { return *store_; }
  const std::filesystem::path& GetFolder() const { return folder_; }

  bool IsConnected() const { return connected_; }
  void SetConnected(bool connected) { connected_ = connected; }
  const std::string& GetUser() const { return user_; }
  void SetUser(std::string user) { user_ = std::move(user); }
  const std::string& GetSecurityContext() const { return securityContext_; }
  void SetSecurityContext(std::string context) { securityContext_ = std::move(context); }

  // A knowledge type, read once. QOR_PLM_E_NOT_FOUND when the store has none
  // of that name; the store's code on a failure. type stays valid while the
  // repository lives.
  HRESULT GetKnowledgeType(const std::string& name, const QORPLMKnowledgeType*& type);
  HRESULT GetEnumeration(const std::string& name, const QORPLMEnumeration*& enumeration);
  // The definition of an attribute of type or of its super types.
  // QOR_PLM_E_NOT_FOUND when none of them defines it.
  HRESULT FindAttribute(const std::string& type, const std::string& name,
                        QORPLMAttributeDefinition& definition);

 private:
  std::string provider_;
  std::unique_ptr<QORPLMStore> store_;
  std::filesystem::path folder_;
  bool connected_ = true;
  std::string user_;
  std::string securityContext_;
  std::map<std::string, QORPLMKnowledgeType> types_;
  std::map<std::string, QORPLMEnumeration> enumerations_;
};

// The connections of the process, by provider. Used from the host's calling
// thread only.
class QORPLMConnections {
 public:
  // The connection of a provider; null when it is not connected.
  static std::shared_ptr<QORPLMRepository> Get(const std::string& provider);
  // The repository the session opens from: "PLM1" when connected, else "TST".
  static std::shared_ptr<QORPLMRepository> Active();
  // Makes repository the provider's connection; one it replaces is
  // disconnected (unless it is the same).
  static void Set(const std::string& provider, std::shared_ptr<QORPLMRepository> repository);
  // Disconnects and forgets the provider's connection; false when there was none.
  static bool Remove(const std::string& provider);

 private:
  QORPLMConnections() = delete;
};
