#include "QOROptionsDialog.h"

#include "QORDictionary.h"
#include "QOREditor.h"
#include "QOREditorFactory.h"
#include "QORIGenericFactory.h"

QOROptionsDialog::QOROptionsDialog()
    : dialog_(std::make_unique<QORDlgDialog>(nullptr, "QORGeneralSettingsDialog")),
      tabs_(new QORDlgTabContainer(dialog_.get(), "TabContainer")) {}

QOROptionsDialog::~QOROptionsDialog() {
  // The editors only point at their frames; they go before the widgets.
  pages_.clear();
}

int QOROptionsDialog::OpenPage(const char* factoryInterface, const char* editorName) {
  IID iid;
  if (!factoryInterface || !editorName || FAILED(QORDictionary::FindInterfaceByName(factoryInterface, iid)))
    return -1;
  // The factories are extensions of the editor manager's late type.
  QORBaseUnknown_var manager;
  manager.attach(new QORBaseUnknown());
  manager->SetLateType(kQOREditorManagerLateType);
  QORIGenericFactory_var factory;
  if (FAILED(manager->QueryInterface(iid, factory.put_void())) || !factory) return -1;
  if (!factory->Support(editorName)) return -1;
  QORIUserSettings_var settings;
  settings.attach(static_cast<QORIUserSettings*>(factory->Create("QORIUserSettings")));
  if (!settings) return -1;

  auto* tab = new QORDlgTabPage(tabs_, editorName);
  if (FAILED(settings->BuildFrame(tab))) {
    settings.reset();
    delete tab;
    return -1;
  }
  if (QOREditor* editor = QOREditor::FromInterface(settings.get())) tab->SetTitle(editor->GetTitle());
  settings->Refresh();
  pages_.push_back({tab, std::move(settings)});
  if (!tabs_->GetSelectedPage()) tabs_->SetSelectedPage(tab);
  return GetPageCount() - 1;
}

QORDlgTabPage* QOROptionsDialog::GetTabPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)].tab : nullptr;
}

QORIUserSettings* QOROptionsDialog::GetPageSettings(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)].settings.get() : nullptr;
}

HRESULT QOROptionsDialog::Ok() {
  // Every page commits, even after one has failed; the first failure is the answer.
  HRESULT result = S_OK;
  for (Page& page : pages_) {
    const HRESULT hr = page.settings->Commit();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

void QOROptionsDialog::Cancel() {
  for (Page& page : pages_) page.settings->Rollback();
}

HRESULT QOROptionsDialog::Reset(int index) {
  QORIUserSettings* settings = GetPageSettings(index);
  if (!settings) return E_INVALIDARG;
  const HRESULT hr = settings->ResetToAdminValues();
  settings->Refresh();
  return hr;
}
