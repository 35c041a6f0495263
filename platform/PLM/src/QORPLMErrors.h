// The errors the PLM access raises (catalog QORPLMMessageCatalog, level 3)
// and its error monitor.
#pragma once

#include <string>
#include <vector>

#include "QORIAdpErrorMonitor.h"

// A new error of the PLM access, or null when memory runs out.
QORError_var QORPLMMakeError(const char* msgId, const std::string& text);

// Adds an error item to monitor (made when null). Failures to record are
// dropped: the caller returns its own code anyway.
void QORPLMReport(QORIAdpErrorMonitor_var& monitor, const char* msgId, const std::string& text,
                  const QORUnicodeString& displayId, const QORPLMPhysicalId& plmId);

// Pushes an error on the PLM error stack.
void QORPLMPushStackError(const char* msgId, const std::string& text);

class QORPLMErrorMonitor final : public QORIAdpErrorMonitor {
 public:
  QORPLMErrorMonitor() = default;

  HRESULT GetErrorIterator(int filter, QORAdpErrorIterator& iterator) override;
  HRESULT AddError(QORError* error, const QORUnicodeString& displayId,
                   const QORPLMPhysicalId& plmId) override;
  int GetErrorCount() override { return static_cast<int>(items_.size()); }

 protected:
  ~QORPLMErrorMonitor() override = default;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::vector<QORAdpErrorItem> items_;
};
