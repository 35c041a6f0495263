// The command that owns the stand-alone quality management dialog "QMDlg"
// (GPU overrides and user presets of both renderers). It closes the dialog
// on its OK, on its close box, and when the preferences are saved or
// cancelled, and then ends itself.
#pragma once

#include "QORCommand.h"
#include "QORDialog.h"
#include "QORVisOptionsExport.h"

class QORMePrefQMPanelManager : public QORCommand {
 public:
  // Builds and shows the dialog over the application's main window and
  // follows the preferences notifications; without an application or main
  // window it shows nothing and ends itself.
  explicit QORMePrefQMPanelManager(const char* name);
  void Close();
  QORDlgDialog* GetDialog() const { return _dialog; }

 protected:
  ~QORMePrefQMPanelManager() override;

 private:
  void OnNotification(QORBaseUnknown*, const char*, void*, void*) {}
  void OnClose(QORBaseUnknown*, const char*, void*, void*) { Close(); }

  int _appliedId = 0;
  int _savedId = 0;
  int _canceledId = 0;
  int _resetId = 0;
  QORDlgDialog* _dialog = nullptr;
};

extern "C" {
// Opens the quality management dialog; the caller keeps nothing.
QOR_VISOPTIONS_API void OpenQM_UserOverridePanelCB();
}
