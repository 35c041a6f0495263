// Shared set-up of the options page tests: the page editors found as the
// options dialog finds them, by factory interface name among the extensions
// of the editor manager, and the Performances page over two open viewers.
#pragma once

#include "QORDictionary.h"
#include "QORFrmLayout.h"
#include "QORIGenericFactory.h"
#include "QORIUserSettings.h"
#include "QOROptionsDialog.h"
#include "QORViewer.h"
#include "QORVisOptionsTestFixture.h"

class ToolsEditorTest : public VisOptionsTest {
 protected:
  // The factory answering the named factory interface, found as the dialog
  // finds it; null when none does.
  QORIGenericFactory_var Factory(const char* factoryInterface) {
    QORIGenericFactory_var factory;
    IID iid;
    if (FAILED(QORDictionary::FindInterfaceByName(factoryInterface, iid))) return factory;
    QORBaseUnknown_var manager;
    manager.attach(new QORBaseUnknown());
    manager->SetLateType(kQOREditorManagerLateType);
    manager->QueryInterface(iid, factory.put_void());
    return factory;
  }

  QORIUserSettings_var NewEditor(const char* factoryInterface) {
    QORIUserSettings_var settings;
    QORIGenericFactory_var factory = Factory(factoryInterface);
    if (factory) settings.attach(static_cast<QORIUserSettings*>(factory->Create("QORIUserSettings")));
    return settings;
  }
};

// A page opened in the options dialog with a 3D and a 2D viewer open while a
// document is.
class TwoViewerPageTest : public ToolsEditorTest {
 public:
  TwoViewerPageTest(const char* factoryInterface, const char* editorName)
      : factoryInterface_(factoryInterface), editorName_(editorName) {}
  void SetUp() override {
    ToolsEditorTest::SetUp();
    viewer3D_ = new QOR3DViewer();
    viewer2D_ = new QORViewer();
    QORFrmEditor::SetCurrentEditor(&editor_);
  }
  void TearDown() override {
    QORFrmEditor::SetCurrentEditor(nullptr);
    QORVisBaseEnv::SetNewQualityMgtActive(false);
    viewer3D_->Release();
    viewer2D_->Release();
  }
  int Open(QOROptionsDialog& dialog) {
    const int index = dialog.OpenPage(factoryInterface_, editorName_);
    page_ = dialog.GetTabPage(index);
    return index;
  }
  QORDlgObject* Find(const char* name) const { return page_ ? page_->FindChild(name) : nullptr; }

  const char* factoryInterface_;
  const char* editorName_;
  QORViewer* viewer3D_ = nullptr;
  QORViewer* viewer2D_ = nullptr;
  QORFrmEditor editor_;
  QORDlgTabPage* page_ = nullptr;
};

// The Performances page over the two viewers.
class PerfoPageTest : public TwoViewerPageTest {
 public:
  PerfoPageTest() : TwoViewerPageTest("QORIPerfoToolsEditorFactory", "QORPerfoToolsEditor") {}
  int Row(const char* name) const {
    QORDlgObject* w = Find(name);
    return w ? w->GetGridConstraints().row : -1;
  }
};
