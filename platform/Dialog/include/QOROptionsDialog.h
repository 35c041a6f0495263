// The options dialog's page handling: pages contributed by libraries are
// found through the editor factories declared on the late type
// "QOREditorManager2", created by editor name and driven through
// QORIUserSettings, each page in a tab of the dialog's tab container.
#pragma once

#include <memory>
#include <vector>

#include "QORDialog.h"
#include "QORIUserSettings.h"

class QOR_DIALOG_API QOROptionsDialog {
 public:
  QOROptionsDialog();
  // Releases the editors, then destroys the dialog's widgets.
  ~QOROptionsDialog();
  QOROptionsDialog(const QOROptionsDialog&) = delete;
  QOROptionsDialog& operator=(const QOROptionsDialog&) = delete;

  // Opens the page of editorName, served by a factory answering the factory
  // interface named factoryInterface: the editor builds its frame in a new
  // tab whose title is the editor's, then shows its values. Gives the page's
  // index; -1 when the interface is unknown, no factory answers it, the
  // factory does not serve the name or the editor cannot be made (no tab
  // is left behind).
  int OpenPage(const char* factoryInterface, const char* editorName);

  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  // Null out of range (not owned).
  QORDlgTabPage* GetTabPage(int index) const;
  QORIUserSettings* GetPageSettings(int index) const;

  // The user's buttons: OK commits every page (the first failing page's
  // code, else S_OK), Cancel rolls every page back, Reset reinitialises one
  // page and shows its values again.
  HRESULT Ok();
  void Cancel();
  HRESULT Reset(int index);

 private:
  struct Page {
    QORDlgTabPage* tab;
    QORIUserSettings_var settings;
  };
  std::unique_ptr<QORDlgDialog> dialog_;
  QORDlgTabContainer* tabs_;
  std::vector<Page> pages_;
};
