// The interface through which the options dialog drives one of its pages:
// build the page in the dialog, show the current values, commit, roll back,
// reset to the administrator's values.
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"

QOR_DIALOG_API extern const IID IID_QORIUserSettings;

class QOR_DIALOG_API QORIUserSettings : public QORBaseUnknown {
 public:
  // Builds the page's frame as a child of parent (owned by the dialog tree).
  virtual HRESULT BuildFrame(QORDlgObject* parent) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;
  // The dialog leaves the page.
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT ResetToAdminValues() = 0;

 protected:
  ~QORIUserSettings() override;
};
QOR_DECLARE_VAR(QORIUserSettings);
