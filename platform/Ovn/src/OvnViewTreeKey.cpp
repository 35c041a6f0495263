#include "OvnViewTreeKey.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {
std::atomic<unsigned long long> lastKey{0};

// The live keys by id, without references: a key leaves as it is destroyed.
// Never destroyed, so that keys held by statics can leave at exit.
std::mutex& LiveKeysMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<std::string, OvnViewTreeKey*>& LiveKeys() {
  static auto* keys = new std::map<std::string, OvnViewTreeKey*>;
  return *keys;
}
}  // namespace

OvnViewTreeKey::OvnViewTreeKey() : keyId_("OvnViewTree" + std::to_string(++lastKey)) {
  const std::lock_guard<std::mutex> lock(LiveKeysMutex());
  LiveKeys().emplace(keyId_.str(), this);
}

OvnViewTreeKey::~OvnViewTreeKey() {
  const std::lock_guard<std::mutex> lock(LiveKeysMutex());
  LiveKeys().erase(keyId_.str());
}

OvnViewTreeKey* OvnViewTreeKey::Find(const QORUnicodeString& keyId) {
  const std::lock_guard<std::mutex> lock(LiveKeysMutex());
  const auto found = LiveKeys().find(keyId.str());
  // A key whose last reference is going is no longer handed out.
  if (found == LiveKeys().end() || found->second->GetRefCount() == 0) return nullptr;
  found->second->AddRef();
  return found->second;
}
