#include "QOREditor.h"

#include "QORDictionary.h"
#include "QOREditorFactory.h"
#include "QORIGenericFactory.h"
#include "QORIUserSettings.h"
#include "QORMsgCatalog.h"

// {5b7c2a10-1f6e-4c2b-9a51-7d0e3c4f8a01}
const IID IID_QORIUserSettings = {
    0x5b7c2a10, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};
// {5b7c2a11-1f6e-4c2b-9a51-7d0e3c4f8a01}
const IID IID_QORIGenericFactory = {
    0x5b7c2a11, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};

QORIUserSettings::~QORIUserSettings() = default;
QORIGenericFactory::~QORIGenericFactory() = default;

namespace {

constexpr const char* kFramework = "DialogEngine";

// The two interfaces are known by name to the libraries that answer them.
struct Registration {
  Registration() {
    QORDictionary::RegisterInterface(IID_QORIUserSettings, "QORIUserSettings", kFramework);
    QORDictionary::RegisterInterface(IID_QORIGenericFactory, "QORIGenericFactory", kFramework);
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
} registration;

}  // namespace

QOREditor::QOREditor(const char* lateType) { SetLateType(lateType); }
QOREditor::~QOREditor() = default;
HRESULT QOREditor::BuildFrame(QORDlgObject*) { return S_OK; }
HRESULT QOREditor::Deactivate() { return S_OK; }
QORUnicodeString QOREditor::GetTitle() { return QORUnicodeString(); }
HRESULT QOREditor::Refresh() { return S_OK; }
HRESULT QOREditor::ResetToAdminValues() { return S_OK; }
HRESULT QOREditor::Commit() { return S_OK; }
HRESULT QOREditor::Rollback() { return S_OK; }
int QOREditor::IsAvailable() { return 1; }
HRESULT QOREditor::GetAvailability(int& availability) {
  availability = 1;
  return S_OK;
}

QOREditor* QOREditor::FromInterface(QORBaseUnknown* itf) {
  return itf ? dynamic_cast<QOREditor*>(itf->GetImpl()) : nullptr;
}

QORUnicodeString QORBuildMessage(const char* catalog, const char* key, const QORUnicodeString& defaultText,
                                 const std::vector<QORUnicodeString>& params) {
  std::string text = QORMsgCatalog::BuildMessage(catalog, key, defaultText).str();
  // Highest number first, so that "/p1" does not eat the start of "/p10".
  for (size_t i = params.size(); i-- > 0;) {
    const std::string mark = "/p" + std::to_string(i + 1);
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + params[i].str().size())) {
      text.replace(at, mark.size(), params[i].str());
    }
  }
  return QORUnicodeString(std::move(text));
}

QOREditorFactory::QOREditorFactory() = default;
QOREditorFactory::~QOREditorFactory() = default;

QORBaseUnknown* QORQueryInterfaceByName(QORBaseUnknown* object, const QORUnicodeString& name) {
  IID iid;
  if (!object || FAILED(QORDictionary::FindInterfaceByName(name.ConvertToChar(), iid))) return nullptr;
  void* itf = nullptr;
  if (FAILED(object->QueryInterface(iid, &itf))) return nullptr;
  return static_cast<QORBaseUnknown*>(itf);
}
