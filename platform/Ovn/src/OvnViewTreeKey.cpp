#include "OvnViewTreeKey.h"

#include <atomic>
#include <string>

namespace {
std::atomic<unsigned long long> lastKey{0};
}  // namespace

OvnViewTreeKey::OvnViewTreeKey() : keyId_("OvnViewTree" + std::to_string(++lastKey)) {}

OvnViewTreeKey::~OvnViewTreeKey() = default;
