#include "QOROmxEventSource.h"

#include <cstring>

#include "QOROmxEventController.h"

QOROmxEventSource::~QOROmxEventSource() {
  if (!key_.IsEmpty()) QOROmxEventController::RemoveEventSource(this);
}

HRESULT QOROmxEventSource::DeclareEvent(const char* name, int number) {
  if (!name || !*name) return E_INVALIDARG;
  const auto it = events_.find(number);
  if (it != events_.end()) return it->second.name.str() == name ? S_FALSE : E_FAIL;
  for (const auto& [n, e] : events_) {
    if (e.name.str() == name) return E_FAIL;
  }
  events_.emplace(number, Event{QORString(name), false});
  return S_OK;
}

HRESULT QOROmxEventSource::EnableEvent(int number) {
  const auto it = events_.find(number);
  if (it == events_.end()) return E_FAIL;
  it->second.active = true;
  return S_OK;
}

bool QOROmxEventSource::IsEventActive(int number) const {
  const auto it = events_.find(number);
  return it != events_.end() && it->second.active;
}

HRESULT QOROmxEventSource::Emit(int number, const QOREventArgument& argument) {
  const auto it = events_.find(number);
  if (it == events_.end()) return E_INVALIDARG;
  if (!it->second.active) return S_FALSE;
  QOROmxEventController::Record(*this, it->second.name.CastToCharPtr(), number, argument);
  return S_OK;
}
