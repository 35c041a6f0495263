// The factories of the options pages that QORVisOptions contributes to the
// options dialog: one factory interface and one factory class per page. The
// dialog finds each factory as an extension of "QOREditorManager2" answering
// its factory interface, asks it whether it serves an editor name and has it
// create the editor.
#pragma once

#include "QOREditorFactory.h"
#include "QORIGenericFactory.h"
#include "QORVisOptionsExport.h"

class QORMetaClass;

// The late type under which the options dialog finds its page factories
// besides "QOREditorManager2".
inline constexpr const char* kQORUserSettingsManagerLateType = "QORUserSettingsManager";

// Declares the factory interface and the factory class of one page.
#define QOR_DECLARE_TOOLS_EDITOR_FACTORY(Page)                                       \
  extern "C" QOR_VISOPTIONS_API const IID IID_QORI##Page##ToolsEditorFactory;        \
  class QORI##Page##ToolsEditorFactory : public QORIGenericFactory {                 \
   protected:                                                                        \
    ~QORI##Page##ToolsEditorFactory() override = default;                            \
  };                                                                                 \
  class QOR_VISOPTIONS_API QOR##Page##ToolsEditorFactory : public QOREditorFactory { \
   public:                                                                           \
    QOR##Page##ToolsEditorFactory();                                                 \
    /* True for the page's editor name only. */                                      \
    bool Support(const QORUnicodeString& name) override;                             \
    /* The new editor's interface named interfaceName, or null. */                   \
    QORBaseUnknown* Create(const QORUnicodeString& interfaceName) override;          \
    static const char* ClassName() { return "QOR" #Page "ToolsEditorFactory"; }      \
    /* The class's identifier and meta-class (a code extension of the     */         \
    /* editor manager, framework "VisualizationOptions").                 */         \
    static const IID& ClassId();                                                     \
    static const QORMetaClass* MetaObject();                                         \
    /* A new factory with one reference; null when it cannot be allocated. */        \
    static QORBaseUnknown* CreateItself();                                           \
                                                                                     \
   protected:                                                                        \
    ~QOR##Page##ToolsEditorFactory() override;                                       \
  };

QOR_DECLARE_TOOLS_EDITOR_FACTORY(Linetype)
QOR_DECLARE_TOOLS_EDITOR_FACTORY(Navigation)
QOR_DECLARE_TOOLS_EDITOR_FACTORY(Perfo)
QOR_DECLARE_TOOLS_EDITOR_FACTORY(Thickness)
QOR_DECLARE_TOOLS_EDITOR_FACTORY(Visualization)

#undef QOR_DECLARE_TOOLS_EDITOR_FACTORY
