#include "OvnRunTimeStack.h"

#include <atomic>
#include <cstring>

namespace {

constexpr const char* kViewModelStack = "ovnRTS";
std::atomic<bool> viewModelStackActive{false};

}  // namespace

HRESULT OvnRunTimeStack::Activate(const char* name) {
  if (!name || !*name) return E_INVALIDARG;
  if (std::strcmp(name, kViewModelStack) != 0) return E_FAIL;
  viewModelStackActive = true;
  return S_OK;
}

bool OvnRunTimeStack::IsActive(const char* name) {
  return name && std::strcmp(name, kViewModelStack) == 0 && viewModelStackActive;
}
