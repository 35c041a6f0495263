#include "OvnRunTimeStack.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "QORBaseUnknown.h"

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

namespace {

// The component every library reaches as the stack's singleton; only its
// late type matters, for the extensions declared on it.
class OvnRunTimeSingleton final : public QORBaseUnknown {
 public:
  OvnRunTimeSingleton() { SetLateType("RTSSingleton_ovnRTS"); }

 protected:
  ~OvnRunTimeSingleton() override = default;
};

// Never released: it serves the whole life of the process, and extensions
// of libraries that are never unloaded hang on it.
std::once_flag singletonOnce;
QORBaseUnknown* singletonInstance = nullptr;

}  // namespace

HRESULT OvnRunTimeStack::GetSingleton(const char* name, QORBaseUnknown*& singleton) {
  singleton = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  if (std::strcmp(name, kViewModelStack) != 0) return E_FAIL;
  std::call_once(singletonOnce, [] { singletonInstance = new (std::nothrow) OvnRunTimeSingleton(); });
  if (!singletonInstance) return E_OUTOFMEMORY;
  singletonInstance->AddRef();
  singleton = singletonInstance;
  return S_OK;
}
