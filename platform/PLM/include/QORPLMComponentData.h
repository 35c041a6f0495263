// What an open gave back: the opened component of each identifier it opened.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMComponentData {
 public:
  // The component opened for identifier (compared with IsSame), with a
  // reference for the caller. S_OK; E_FAIL (component null) when that
  // identifier was not opened; E_INVALIDARG for null.
  HRESULT GetComponent(QORIAdpPLMIdentificator* identifier, QORBaseUnknown*& component) const;
  int Size() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

  // Records one opened component (the data holds references on both).
  // E_INVALIDARG for null.
  HRESULT Add(QORIAdpPLMIdentificator* identifier, QORBaseUnknown* component);

 private:
  struct Entry {
    QORIAdpPLMIdentificator_var identifier;
    QORBaseUnknown_var component;
  };
  std::vector<Entry> entries_;
};
