// The error monitor of an open or a save: one item per refused object, each
// with the platform error, the object's display id (its display name, or its
// physical id text when it is not loaded) and its PLM id.
#pragma once

#include <utility>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORError.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORIAdpErrorMonitor;

// The iterator filter that gives every item.
inline constexpr int QORAdpAllErrors = 99;

struct QORAdpErrorItem {
  QORError_var error;  // null when the item carries none
  QORUnicodeString displayId;
  QORPLMPhysicalId plmId;  // the null id when the error is about no object
};

// The items of a monitor as they were when the iterator was made.
class QORAdpErrorIterator {
 public:
  QORAdpErrorIterator() = default;
  explicit QORAdpErrorIterator(std::vector<QORAdpErrorItem> items) : items_(std::move(items)) {}
  // S_OK and the next item; S_FALSE (item untouched) when none is left.
  HRESULT Next(QORAdpErrorItem& item) {
    if (next_ >= items_.size()) return S_FALSE;
    item = items_[next_++];
    return S_OK;
  }

 private:
  std::vector<QORAdpErrorItem> items_;
  size_t next_ = 0;
};

class QOR_PLM_API QORIAdpErrorMonitor : public QORBaseUnknown {
 public:
  // S_OK and an iterator over the items: all of them for QORAdpAllErrors,
  // otherwise those whose error has that level.
  virtual HRESULT GetErrorIterator(int filter, QORAdpErrorIterator& iterator) = 0;
  // Adds one item (the monitor keeps a reference on error). S_OK; E_POINTER
  // for a null error.
  virtual HRESULT AddError(QORError* error, const QORUnicodeString& displayId,
                           const QORPLMPhysicalId& plmId) = 0;
  virtual int GetErrorCount() = 0;

 protected:
  ~QORIAdpErrorMonitor() override = default;
};

QOR_DECLARE_VAR(QORIAdpErrorMonitor);
