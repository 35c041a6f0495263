/*
 * Reads knowledge types and enumerations from the store on first demand, resolves attributes along
 * the super-type chain, and keeps the process's table of connections. A lookup goes to the
 * repository's own map first and reaches the store on a miss. The table and the repositories are
 * tied by the connected flag, which Set and Remove switch as a repository enters or leaves its
 * slot.
 */
#include "QORPLMRepository.h"

#include "QORPLMConnectionServices.h"
#include "QORPLMStoreErrors.h"

namespace {

// Super-type chains are short; a longer one is a loop in the stored types.
constexpr int kMaxTypeDepth = 64;

// A static inside the function is built on the first call, so the table is ready even for code
// that runs during static initialization.
std::map<std::string, std::shared_ptr<QORPLMRepository>>& Table() {
  static std::map<std::string, std::shared_ptr<QORPLMRepository>> table;
  return table;
}

}  // namespace

HRESULT QORPLMRepository::GetKnowledgeType(const std::string& name, const QORPLMKnowledgeType*& type) {
  auto it = types_.find(name);
  if (it == types_.end()) {
    QORPLMKnowledgeType read;
    // A failed read returns before the map is touched, so a missing name is not remembered and the
    // store is asked again next time.
    RETURN_IF_FAILED(store_->ReadKnowledgeType(name, read));
    it = types_.emplace(name, std::move(read)).first;
  }
  // Map nodes do not move when others are added, which keeps pointers handed out earlier valid.
  type = &it->second;
  return S_OK;
}

HRESULT QORPLMRepository::GetEnumeration(const std::string& name, const QORPLMEnumeration*& enumeration) {
  auto it = enumerations_.find(name);
  if (it == enumerations_.end()) {
    QORPLMEnumeration read;
    RETURN_IF_FAILED(store_->ReadEnumeration(name, read));
    it = enumerations_.emplace(name, std::move(read)).first;
  }
  enumeration = &it->second;
  return S_OK;
}

HRESULT QORPLMRepository::FindAttribute(const std::string& type, const std::string& name,
                                        QORPLMAttributeDefinition& definition) {
  std::string current = type;
  // The nearest definition wins: for C with super type B and B with super type A, the order is C,
  // B, A, and an attribute redefined in B hides the one in A. An empty superType ends the chain. A
  // loop in the types stops after 64 reads and ends as not found, while a failed read returns its
  // own code.
  for (int depth = 0; depth < kMaxTypeDepth && !current.empty(); ++depth) {
    const QORPLMKnowledgeType* found = nullptr;
    RETURN_IF_FAILED(GetKnowledgeType(current, found));
    for (const QORPLMAttributeDefinition& a : found->attributes) {
      if (a.name == name) {
        definition = a;
        return S_OK;
      }
    }
    current = found->superType;
  }
  return QOR_PLM_E_NOT_FOUND;
}

std::shared_ptr<QORPLMRepository> QORPLMConnections::Get(const std::string& provider) {
  const auto it = Table().find(provider);
  return it == Table().end() ? nullptr : it->second;
}

std::shared_ptr<QORPLMRepository> QORPLMConnections::Active() {
  if (auto server = Get(QORPLMConnectionServices::kServerProvider)) return server;
  return Get(QORPLMConnectionServices::kTestProvider);
}

void QORPLMConnections::Set(const std::string& provider, std::shared_ptr<QORPLMRepository> repository) {
  std::shared_ptr<QORPLMRepository>& slot = Table()[provider];
  if (slot && slot != repository) slot->SetConnected(false);
  slot = std::move(repository);
  if (slot) slot->SetConnected(true);
}

bool QORPLMConnections::Remove(const std::string& provider) {
  const auto it = Table().find(provider);
  if (it == Table().end()) return false;
  // The flag is cleared before the entry goes, because loaded components may still hold this
  // repository and must see that it is disconnected.
  it->second->SetConnected(false);
  Table().erase(it);
  return true;
}
