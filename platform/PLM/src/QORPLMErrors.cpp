#include "QORPLMErrors.h"

#include <new>

#include "QORPLMComponentServices.h"

namespace {
constexpr int kErrorLevel = 3;
}

QORError_var QORPLMMakeError(const char* msgId, const std::string& text) {
  QORError_var error;
  try {
    error.attach(
        new QORError(kErrorLevel, QORString(QORPLMMessageCatalog), QORString(msgId), QORUnicodeString(text)));
  } catch (const std::bad_alloc&) {
  }
  return error;
}

void QORPLMReport(QORIAdpErrorMonitor_var& monitor, const char* msgId, const std::string& text,
                  const QORUnicodeString& displayId, const QORPLMPhysicalId& plmId) {
  if (!monitor && FAILED(QORPLMComponentServices::CreateErrorMonitor(*monitor.put()))) return;
  const QORError_var error = QORPLMMakeError(msgId, text);
  if (error) monitor->AddError(error.get(), displayId, plmId);
}

void QORPLMPushStackError(const char* msgId, const std::string& text) {
  QORPLMErrorStack* stack = nullptr;
  QORPLMComponentServices::GetPLMErrorStack(stack);
  const QORError_var error = QORPLMMakeError(msgId, text);
  if (stack && error) stack->Push(error.get());
}

HRESULT QORPLMErrorMonitor::GetErrorIterator(int filter, QORAdpErrorIterator& iterator) {
  try {
    std::vector<QORAdpErrorItem> selected;
    for (const QORAdpErrorItem& item : items_) {
      if (filter == QORAdpAllErrors || (item.error && item.error->GetLevel() == filter))
        selected.push_back(item);
    }
    iterator = QORAdpErrorIterator(std::move(selected));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMErrorMonitor::AddError(QORError* error, const QORUnicodeString& displayId,
                                     const QORPLMPhysicalId& plmId) {
  if (!error) return E_POINTER;
  try {
    QORAdpErrorItem item;
    error->AddRef();
    item.error.attach(error);
    item.displayId = displayId;
    item.plmId = plmId;
    items_.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void* QORPLMErrorMonitor::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIAdpErrorMonitor) return static_cast<QORIAdpErrorMonitor*>(this);
  return QORIAdpErrorMonitor::QueryOwnInterface(iid);
}

QORError_var QORPLMErrorStack::GetError(int index) const {
  if (index < 1 || index > GetCount()) return nullptr;
  return errors_[static_cast<size_t>(index - 1)];
}

HRESULT QORPLMErrorStack::Push(QORError* error) {
  if (!error) return E_POINTER;
  try {
    errors_.emplace_back();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  error->AddRef();
  errors_.back().attach(error);
  return S_OK;
}
