// The standard-editor side of the Linetype frame: the factory the standards
// editor finds on "QORStd_LinetypeEditor", and the tie through which the
// frame answers QORIStandardUserFrame; both entered in the dictionary at load.
#include "linetype/QORStdLinetypeEditorFactory.h"

#include <new>
#include <string>

#include "QORDictionary.h"
#include "QORIStandardUserFrame.h"
#include "QORIStandardValue.h"
#include "QORLineTypeStandard.h"
#include "linetype/QORLinetypeToolsFrame.h"

namespace {

constexpr const char* kFramework = "VisualizationOptions";
constexpr const char* kLineTypesSuffix = ".LineTypes";

// The standard's name: the type name without any ".LineTypes".
std::string StandardName(const QORString& typeName) {
  std::string name = typeName.str();
  const std::string suffix = kLineTypesSuffix;
  for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at))
    name.erase(at, suffix.size());
  return name;
}

// Forwards QORIStandardUserFrame to the Linetype frame whose link it
// extends; E_UNEXPECTED once the frame is gone.
class TIEQORIStandardUserFrameQORLinetypeToolsFrame final : public QORIStandardUserFrame {
 public:
  HRESULT ApplyToStandard() override {
    auto* link = dynamic_cast<QORLinetypeToolsFrameLink*>(GetImpl());
    QORLinetypeToolsFrame* frame = link ? link->GetFrame() : nullptr;
    return frame ? frame->ApplyToStandard() : E_UNEXPECTED;
  }

 protected:
  ~TIEQORIStandardUserFrameQORLinetypeToolsFrame() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIStandardUserFrame ? static_cast<QORIStandardUserFrame*>(this) : nullptr;
  }
};

}  // namespace

HRESULT QORStdLinetypeEditorFactory::CreateUserFrame(QORIStandardUIObject* object, QORDlgObject* parent,
                                                     QORDlgFrame** frame) {
  // Without a parent nobody would own the frame.
  if (!frame || !parent) return E_FAIL;
  QORLinetypeToolsFrame* built = nullptr;
  try {
    built = new QORLinetypeToolsFrame(parent, "LinetypeEditor", 0xC0001, 1);
  } catch (...) {
    return E_FAIL;
  }
  *frame = built;
  if (!object) return S_OK;
  QORBaseUnknown_var standard;
  if (FAILED(object->GetStandard(standard.put())) || !standard) return S_OK;
  QORIStandardValue_var value(standard.get());
  if (!value) return S_OK;
  QORString typeName;
  object->GetTypeName(typeName);
  const std::string name = StandardName(typeName);
  QORSetLineTypeStandard(value.get(), name.c_str(), built->GetViewer());
  built->SetStandardUIObject(object, name.c_str());
  if (object->GetState() >= 0) built->MarkRows();
  return S_OK;
}

void* QORStdLinetypeEditorFactory::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIStandardUserEditorFactory) return static_cast<QORIStandardUserEditorFactory*>(this);
  return QORIStandardUserEditorFactory::QueryOwnInterface(iid);
}

namespace {

// Taken out with the rest of the library's framework when it unloads.
struct StandardEditorRegistration {
  StandardEditorRegistration() {
    QORRegisterExtension<TIEQORIStandardUserFrameQORLinetypeToolsFrame>(
        "TIEQORIStandardUserFrameQORLinetypeToolsFrame", QORExtensionKind::Data,
        QORLinetypeToolsFrame::ClassName(), IID_QORIStandardUserFrame, kFramework);
    QORRegisterExtension<QORStdLinetypeEditorFactory>("QORStdLinetypeEditorFactory", QORExtensionKind::Code,
                                                      "QORStd_LinetypeEditor",
                                                      IID_QORIStandardUserEditorFactory, kFramework);
  }
} standardEditorRegistration;

}  // namespace
