// The public root-occurrence provider: the root occurrences of the session.
#pragma once

#include <cstddef>
#include <utility>

#include "QORBaseUnknown.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIRootOccurrenceProvider;

// An iterator over a copy of a list of components.
class QOR_PLM_API PLMRootOccurrenceIterator {
 public:
  PLMRootOccurrenceIterator() = default;
  explicit PLMRootOccurrenceIterator(QORListValQORBaseUnknown_var items) : items_(std::move(items)) {}
  // The next component (reference for the caller); null past the end.
  QORBaseUnknown_var Next() { return next_ < items_.size() ? items_[next_++] : nullptr; }

 private:
  QORListValQORBaseUnknown_var items_;
  size_t next_ = 0;
};

class QOR_PLM_API PLMIRootOccurrenceProvider : public QORBaseUnknown {
 public:
  // The session's root occurrences of a late type (null or empty: any): an
  // iterator over them that replaces iterator, or a list that replaces
  // rootOccurrences.
  virtual HRESULT GetRootOccurrences(PLMRootOccurrenceIterator& iterator, const char* typeName) = 0;
  virtual HRESULT GetRootOccurrences(QORListValQORBaseUnknown_var& rootOccurrences, const char* typeName) = 0;

 protected:
  ~PLMIRootOccurrenceProvider() override = default;
};

QOR_DECLARE_VAR(PLMIRootOccurrenceProvider);
