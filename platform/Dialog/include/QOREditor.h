// Base of the options dialog's page editors: one editor per open page,
// driven through QORIUserSettings (answered by a tie declared on the
// editor's late type). The base operations do nothing.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORString.h"

class QOR_DIALOG_API QOREditor : public QORBaseUnknown {
 public:
  // lateType: the editor's class name, which finds its tie.
  explicit QOREditor(const char* lateType);

  virtual HRESULT BuildFrame(QORDlgObject* parent);
  virtual HRESULT Deactivate();
  // The page's title in the dialog's tab.
  virtual QORUnicodeString GetTitle();
  virtual HRESULT Refresh();
  virtual HRESULT ResetToAdminValues();
  virtual HRESULT Commit();
  virtual HRESULT Rollback();
  // Whether the page can be shown: 1 when it can.
  virtual int IsAvailable();
  // Stores the page's availability into availability (1: available).
  virtual HRESULT GetAvailability(int& availability);

  // The editor of an interface it answers (through its tie); null otherwise.
  static QOREditor* FromInterface(QORBaseUnknown* itf);

 protected:
  ~QOREditor() override;
};

// Message-catalog text with its parameters "/p1", "/p2"... replaced by params.
QOR_DIALOG_API QORUnicodeString QORBuildMessage(const char* catalog, const char* key,
                                                const QORUnicodeString& defaultText,
                                                const std::vector<QORUnicodeString>& params);
