#include "QORPLMStoreTestHooks.h"

#include <atomic>

namespace {

struct SeamSlot {
  std::mutex mutex;
  QORPLMStoreSeam seam = nullptr;
  void* context = nullptr;
  std::atomic<bool> active{false};
};

SeamSlot& Slot() {
  static SeamSlot slot;
  return slot;
}

}  // namespace

void QORPLMStoreTestHooks::InstallSeam(QORPLMStoreSeam seam, void* context) {
  SeamSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.seam = seam;
  slot.context = seam ? context : nullptr;
  slot.active.store(seam != nullptr, std::memory_order_release);
}

HRESULT QORPLMStoreTestHooks::Call(std::string_view operation, const QORPLMPhysicalId* physicalId) {
  SeamSlot& slot = Slot();
  // The production path: one load, no lock.
  if (!slot.active.load(std::memory_order_acquire)) return S_OK;
  QORPLMStoreSeam seam = nullptr;
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    seam = slot.seam;
    context = slot.context;
  }
  if (!seam) return S_OK;
  return seam(context, QORPLMStoreCall{operation, physicalId});
}

QORPLMStoreFaultInjector::~QORPLMStoreFaultInjector() { Remove(); }

void QORPLMStoreFaultInjector::Install() {
  QORPLMStoreTestHooks::InstallSeam(&QORPLMStoreFaultInjector::Seam, this);
  std::lock_guard<std::mutex> lock(mutex_);
  installed_ = true;
}

void QORPLMStoreFaultInjector::Remove() {
  bool wasInstalled = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wasInstalled = installed_;
    installed_ = false;
  }
  if (wasInstalled) QORPLMStoreTestHooks::RemoveSeam();
}

void QORPLMStoreFaultInjector::FailNthCall(uint64_t nth, HRESULT code) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::string(), nth, QORPLMPhysicalId(), code});
}

void QORPLMStoreFaultInjector::FailOperation(std::string_view operation, uint64_t nth, HRESULT code) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::string(operation), nth, QORPLMPhysicalId(), code});
}

void QORPLMStoreFaultInjector::FailObject(const QORPLMPhysicalId& id, HRESULT code,
                                          std::string_view operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::string(operation), 0, id, code});
}

void QORPLMStoreFaultInjector::ClearRules() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

std::vector<QORPLMStoreFaultInjector::Record> QORPLMStoreFaultInjector::GetRecord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

uint64_t QORPLMStoreFaultInjector::GetCallCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

uint64_t QORPLMStoreFaultInjector::GetFailureCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

void QORPLMStoreFaultInjector::ClearRecord() {
  std::lock_guard<std::mutex> lock(mutex_);
  record_.clear();
  perOperation_.clear();
  calls_ = 0;
  failures_ = 0;
}

HRESULT QORPLMStoreFaultInjector::Seam(void* context, const QORPLMStoreCall& call) {
  return static_cast<QORPLMStoreFaultInjector*>(context)->OnCall(call);
}

HRESULT QORPLMStoreFaultInjector::OnCall(const QORPLMStoreCall& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_;
  record_.push_back(
      Record{std::string(call.operation), call.physicalId ? call.physicalId->ToString() : std::string()});
  uint64_t operationCount = 0;
  for (auto& [name, count] : perOperation_) {
    if (name == call.operation) operationCount = ++count;
  }
  if (operationCount == 0) {
    perOperation_.emplace_back(std::string(call.operation), 1);
    operationCount = 1;
  }
  for (const Rule& rule : rules_) {
    if (!rule.operation.empty() && rule.operation != call.operation) continue;
    if (!rule.object.IsNull() && !(call.physicalId && *call.physicalId == rule.object)) continue;
    const uint64_t count = rule.operation.empty() ? calls_ : operationCount;
    if (rule.nth != 0 && rule.nth != count) continue;
    ++failures_;
    return rule.code;
  }
  return S_OK;
}
