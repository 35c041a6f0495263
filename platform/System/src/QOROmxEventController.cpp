#include "QOROmxEventController.h"

#include <map>
#include <string>

#include "QORBaseUnknown.h"

namespace {

struct ControllerState {
  std::map<std::string, QOROmxEventSource*> sources;
  bool recording = false;
  std::vector<QOREventRecordEntry> record;
};

// Never destroyed: sources owned by long-lived objects may leave it while the
// process ends.
ControllerState& State() {
  static ControllerState* state = new ControllerState;
  return *state;
}

}  // namespace

HRESULT QOROmxEventController::AddEventSource(const char* key, QOROmxEventSource* source) {
  if (!source || !key || !*key) return E_INVALIDARG;
  ControllerState& s = State();
  if (!source->key_.IsEmpty() || s.sources.count(key)) return E_FAIL;
  s.sources.emplace(key, source);
  source->key_ = QORString(key);
  return S_OK;
}

HRESULT QOROmxEventController::RemoveEventSource(QOROmxEventSource* source) {
  if (!source || source->key_.IsEmpty()) return E_FAIL;
  ControllerState& s = State();
  const auto it = s.sources.find(source->key_.str());
  if (it == s.sources.end() || it->second != source) return E_FAIL;
  s.sources.erase(it);
  source->key_ = QORString();
  return S_OK;
}

QOROmxEventSource* QOROmxEventController::FindEventSource(const char* key) {
  if (!key) return nullptr;
  const auto& sources = State().sources;
  const auto it = sources.find(key);
  return it == sources.end() ? nullptr : it->second;
}

void QOROmxEventController::SetTestRecording(bool on) { State().recording = on; }

std::vector<QOREventRecordEntry> QOROmxEventController::GetTestRecord() { return State().record; }

void QOROmxEventController::ClearTestRecord() { State().record.clear(); }

void QOROmxEventController::Record(const QOROmxEventSource& source, const char* eventName, int number,
                                   const QOREventArgument& argument) {
  ControllerState& s = State();
  if (!s.recording) return;
  QOREventRecordEntry e;
  e.key = source.GetKey();
  e.eventName = QORString(eventName);
  e.number = number;
  e.kind = argument.GetKind();
  e.integer = argument.GetInteger();
  e.object = argument.GetObject() ? argument.GetObject()->GetImpl() : nullptr;
  s.record.push_back(std::move(e));
}
