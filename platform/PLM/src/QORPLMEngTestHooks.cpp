#include <mutex>

#include "QORIObjectIdentity.h"
#include "QORPLMEngHooksState.h"

namespace {

struct HooksState {
  std::mutex mutex;
  bool recording = false;
  std::vector<QORPLMEngCall> calls;
  bool servicesAvailable = true;
  HRESULT synchronizationFault = S_OK;
};

HooksState& State() {
  static HooksState state;
  return state;
}

}  // namespace

void QORPLMEngRecordCall(QORPLMEngCallKind kind, QORBaseUnknown* object, HRESULT result) {
  HooksState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.recording) return;
  }
  QORPLMEngCall call;
  call.kind = kind;
  call.result = result;
  const QORIObjectIdentity_var identity(object);
  if (identity) identity->GetObjectId(call.objectId);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.calls.push_back(std::move(call));
}

bool QORPLMEngOccurrenceServicesAvailable() {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.servicesAvailable;
}

HRESULT QORPLMEngSynchronizationFault() {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.synchronizationFault;
}

void QORPLMEngTestHooks::SetRecording(bool on) {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recording = on;
}

std::vector<QORPLMEngCall> QORPLMEngTestHooks::GetCalls() {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.calls;
}

std::vector<QORPLMEngCall> QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind kind) {
  std::vector<QORPLMEngCall> calls = GetCalls();
  std::erase_if(calls, [kind](const QORPLMEngCall& c) { return c.kind != kind; });
  return calls;
}

void QORPLMEngTestHooks::SetOccurrenceServicesAvailable(bool available) {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.servicesAvailable = available;
}

void QORPLMEngTestHooks::FailOccurrenceSynchronization(HRESULT code) {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.synchronizationFault = code;
}

void QORPLMEngTestHooks::Reset() {
  HooksState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recording = false;
  s.calls.clear();
  s.servicesAvailable = true;
  s.synchronizationFault = S_OK;
}
