// A value of a standard (a named set of definitions that a standards editor
// lets the user change, such as the line types of a drafting standard): texts
// stored under keys. QORStandardValue holds them in memory; saving the
// standard is its editor's business.
#pragma once

#include <map>
#include <string>

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORString.h"

QOR_DIALOG_API extern const IID IID_QORIStandardValue;

class QOR_DIALOG_API QORIStandardValue : public QORBaseUnknown {
 public:
  // S_OK and the text under key; E_FAIL when the key holds none (value
  // untouched); E_INVALIDARG for a null or empty key.
  virtual HRESULT GetValue(const char* key, QORString& value) = 0;
  // E_INVALIDARG for a null or empty key or a null value (nothing changes).
  virtual HRESULT SetValue(const char* key, const char* value) = 0;

 protected:
  ~QORIStandardValue() override;
};
QOR_DECLARE_VAR(QORIStandardValue);

class QOR_DIALOG_API QORStandardValue final : public QORIStandardValue {
 public:
  QORStandardValue() = default;
  HRESULT GetValue(const char* key, QORString& value) override;
  HRESULT SetValue(const char* key, const char* value) override;

 protected:
  ~QORStandardValue() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::map<std::string, std::string> values_;
};
