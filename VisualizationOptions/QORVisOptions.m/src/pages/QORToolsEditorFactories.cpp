// The options pages' factories and ties, and their entries in the
// dictionary: the factory interfaces by name, each editor's tie on the
// editor's late type, each factory's tie on "QOREditorManager2".
#include "pages/QORToolsEditorFactories.h"

#include <new>

#include "QORDictionary.h"
#include "QORIUserSettings.h"
#include "QORMetaClass.h"
#include "pages/QORLinetypeToolsEditor.h"
#include "pages/QORNavigationToolsEditor.h"
#include "pages/QORPerfoToolsEditor.h"
#include "pages/QORThicknessToolsEditor.h"
#include "pages/QORToolsEditorTies.h"
#include "pages/QORVisualizationToolsEditor.h"

namespace {

constexpr const char* kFramework = "VisualizationOptions";

// The editor's interface of that name, or null; the editor is gone unless
// the interface keeps it.
template <class Editor>
QORBaseUnknown* CreatePageEditor(const QORUnicodeString& interfaceName) {
  Editor* editor = nullptr;
  try {
    editor = new Editor();
  } catch (...) {
    return nullptr;
  }
  QORBaseUnknown* result = QORQueryInterfaceByName(editor, interfaceName);
  editor->Release();
  return result;
}

// Meta-class of the interface the editors' ties answer.
const QORMetaClass* UserSettingsMetaObject() {
  static const QORMetaClass meta("QORIUserSettings", IID_QORIUserSettings, &QORMetaClass::BaseUnknown(),
                                 "Dialog");
  return &meta;
}

}  // namespace

// Defines the factory of a page, its two ties and their exported creators.
#define QOR_DEFINE_TOOLS_EDITOR_FACTORY(Page, factoryClassId, ...)                                     \
  const IID IID_QORI##Page##ToolsEditorFactory = __VA_ARGS__;                                          \
  QOR##Page##ToolsEditorFactory::QOR##Page##ToolsEditorFactory() = default;                            \
  QOR##Page##ToolsEditorFactory::~QOR##Page##ToolsEditorFactory() = default;                           \
  const IID& QOR##Page##ToolsEditorFactory::ClassId() {                                                \
    static const IID id = factoryClassId;                                                              \
    return id;                                                                                         \
  }                                                                                                    \
  const QORMetaClass* QOR##Page##ToolsEditorFactory::MetaObject() {                                    \
    static const QORMetaClass meta(ClassName(), ClassId(), &QORMetaClass::BaseUnknown(), kFramework);  \
    return &meta;                                                                                      \
  }                                                                                                    \
  bool QOR##Page##ToolsEditorFactory::Support(const QORUnicodeString& name) {                          \
    return name == QORUnicodeString(QOR##Page##ToolsEditor::ClassName());                              \
  }                                                                                                    \
  QORBaseUnknown* QOR##Page##ToolsEditorFactory::Create(const QORUnicodeString& interfaceName) {       \
    return CreatePageEditor<QOR##Page##ToolsEditor>(interfaceName);                                    \
  }                                                                                                    \
  QORBaseUnknown* QOR##Page##ToolsEditorFactory::CreateItself() {                                      \
    return new (std::nothrow) QOR##Page##ToolsEditorFactory();                                         \
  }                                                                                                    \
  class TIEQORIUserSettingsQOR##Page##ToolsEditor final                                                \
      : public QORUserSettingsTie<QOR##Page##ToolsEditor> {                                            \
   public:                                                                                             \
    QOR_VISOPTIONS_API static const QORMetaClass* MetaObject();                                        \
  };                                                                                                   \
  const QORMetaClass* TIEQORIUserSettingsQOR##Page##ToolsEditor::MetaObject() {                        \
    static const QORMetaClass meta("TIEQORIUserSettingsQOR" #Page "ToolsEditor", IID_QORIUserSettings, \
                                   UserSettingsMetaObject(), kFramework);                              \
    return &meta;                                                                                      \
  }                                                                                                    \
  class TIEQORI##Page##ToolsEditorFactoryQOR##Page##ToolsEditorFactory final                           \
      : public QORFactoryTie<QORI##Page##ToolsEditorFactory, QOR##Page##ToolsEditorFactory,            \
                             &IID_QORI##Page##ToolsEditorFactory> {                                    \
   public:                                                                                             \
    QOR_VISOPTIONS_API static const QORMetaClass* MetaObject();                                        \
  };                                                                                                   \
  const QORMetaClass* TIEQORI##Page##ToolsEditorFactoryQOR##Page##ToolsEditorFactory::MetaObject() {   \
    static const QORMetaClass meta("TIEQORI" #Page "ToolsEditorFactoryQOR" #Page "ToolsEditorFactory", \
                                   IID_QORI##Page##ToolsEditorFactory,                                 \
                                   QOR##Page##ToolsEditorFactory::MetaObject(), kFramework);           \
    return &meta;                                                                                      \
  }                                                                                                    \
  extern "C" QOR_VISOPTIONS_API QORBaseUnknown* CreateTIEQORIUserSettingsQOR##Page##ToolsEditor() {    \
    return new (std::nothrow) TIEQORIUserSettingsQOR##Page##ToolsEditor();                             \
  }                                                                                                    \
  extern "C" QOR_VISOPTIONS_API QORBaseUnknown*                                                        \
      CreateTIEQORI##Page##ToolsEditorFactoryQOR##Page##ToolsEditorFactory() {                         \
    return new (std::nothrow) TIEQORI##Page##ToolsEditorFactoryQOR##Page##ToolsEditorFactory();        \
  }

#define QOR_FACTORY_CLASS_ID(first)                                           \
  {                                                                           \
    first, 0x6b21, 0x4d8e, { 0xa0, 0x37, 0x51, 0xc4, 0x2e, 0x9b, 0x70, 0x11 } \
  }

// {8e1d4b60-2a57-4f0c-b3e2-5c9a7d1f0e01} and sisters: one per page.
QOR_DEFINE_TOOLS_EDITOR_FACTORY(
    Linetype, QOR_FACTORY_CLASS_ID(0x9c3a5e70),
    {0x8e1d4b60, 0x2a57, 0x4f0c, {0xb3, 0xe2, 0x5c, 0x9a, 0x7d, 0x1f, 0x0e, 0x01}})
QOR_DEFINE_TOOLS_EDITOR_FACTORY(
    Navigation, QOR_FACTORY_CLASS_ID(0x9c3a5e71),
    {0x8e1d4b61, 0x2a57, 0x4f0c, {0xb3, 0xe2, 0x5c, 0x9a, 0x7d, 0x1f, 0x0e, 0x01}})
QOR_DEFINE_TOOLS_EDITOR_FACTORY(
    Perfo, QOR_FACTORY_CLASS_ID(0x9c3a5e72),
    {0x8e1d4b62, 0x2a57, 0x4f0c, {0xb3, 0xe2, 0x5c, 0x9a, 0x7d, 0x1f, 0x0e, 0x01}})
QOR_DEFINE_TOOLS_EDITOR_FACTORY(
    Thickness, QOR_FACTORY_CLASS_ID(0x9c3a5e73),
    {0x8e1d4b63, 0x2a57, 0x4f0c, {0xb3, 0xe2, 0x5c, 0x9a, 0x7d, 0x1f, 0x0e, 0x01}})
QOR_DEFINE_TOOLS_EDITOR_FACTORY(
    Visualization, QOR_FACTORY_CLASS_ID(0x9c3a5e74),
    {0x8e1d4b64, 0x2a57, 0x4f0c, {0xb3, 0xe2, 0x5c, 0x9a, 0x7d, 0x1f, 0x0e, 0x01}})

#undef QOR_DEFINE_TOOLS_EDITOR_FACTORY

namespace {

// The entries of one page: its factory interface, its editor's tie and its
// factory's tie.
void RegisterPage(const IID& factoryIid, const char* factoryInterface, const char* editorClass,
                  const char* editorTie, QORDictionary::ExtensionCreator createEditorTie,
                  const char* factoryTie, QORDictionary::ExtensionCreator createFactoryTie,
                  const char* factoryClass) {
  QORDictionary::RegisterInterface(factoryIid, factoryInterface, kFramework);
  QORDictionary::RegisterLateType(editorClass, "QOREditor", kFramework);
  QORDictionary::RegisterExtension(editorTie, QORExtensionKind::Data, editorClass, IID_QORIUserSettings,
                                   createEditorTie, kFramework);
  QORDictionary::RegisterExtension(factoryTie, QORExtensionKind::Code, kQOREditorManagerLateType, factoryIid,
                                   createFactoryTie, kFramework);
  // The factory class is also an extension of the user settings manager.
  QORDictionary::RegisterExtension(factoryClass, QORExtensionKind::Code, kQORUserSettingsManagerLateType,
                                   factoryIid, createFactoryTie, kFramework);
}

#define QOR_REGISTER_PAGE(Page)                                                                   \
  RegisterPage(IID_QORI##Page##ToolsEditorFactory, "QORI" #Page "ToolsEditorFactory",             \
               QOR##Page##ToolsEditor::ClassName(), "TIEQORIUserSettingsQOR" #Page "ToolsEditor", \
               CreateTIEQORIUserSettingsQOR##Page##ToolsEditor,                                   \
               "TIEQORI" #Page "ToolsEditorFactoryQOR" #Page "ToolsEditorFactory",                \
               CreateTIEQORI##Page##ToolsEditorFactoryQOR##Page##ToolsEditorFactory,              \
               QOR##Page##ToolsEditorFactory::ClassName())

// Taken out with the rest of the library's framework when it unloads.
struct PageRegistration {
  PageRegistration() {
    QOR_REGISTER_PAGE(Linetype);
    QOR_REGISTER_PAGE(Navigation);
    QOR_REGISTER_PAGE(Perfo);
    QOR_REGISTER_PAGE(Thickness);
    QOR_REGISTER_PAGE(Visualization);
  }
} pageRegistration;

#undef QOR_REGISTER_PAGE

}  // namespace
