#include "linetype/QORMePreferencesLineTypeViewer.h"

#include <vector>

#include "QORDialog.h"
#include "QORDictionary.h"
#include "QORSYP.h"
#include "QORVisOptionsExport.h"
#include "linetype/QORLinetypeEditor.h"
#include "linetype/QORLinetypeToolsFrame.h"
#include "linetype/QORMonoDimEditor.h"

namespace {

constexpr const char* kClassName = "QORMePreferencesLineTypeViewer";
constexpr uint32_t kLineTypeField = 0x3F00;  // 6 bits of the record's first word

QORGraphicAttributes AttributesOf(const QOR2DLineGP& p) {
  QORGraphicAttributes a{0xFD040400u, 255u};
  a.SetColorIndex(p.colorIndex);
  a.word0 = (a.word0 & ~1u) | (p.attribute[0] & 1u);
  a.word0 = (a.word0 & ~kLineTypeField) | ((static_cast<uint32_t>(p.lineType) & 0x3Fu) << 8);
  return a;
}

QORDlgDialog* MainWindow() {
  QORApplication* application = QORApplication::MainApplication();
  return application ? application->GetMainWindow() : nullptr;
}

}  // namespace

QORMePreferencesLineTypeViewer::QORMePreferencesLineTypeViewer() {
  SetCustomStyle("QORMePreferencesLineTypeViewer.QORSYPStyle", "Std", "");
}

QORMePreferencesLineTypeViewer::~QORMePreferencesLineTypeViewer() {
  // Open panels outlive the control: they must not call back into it.
  if (_chooser) _chooser->SetListener(nullptr);
  if (_monoDim) _monoDim->SetListener(nullptr);
  if (_manipulator) _manipulator->RemoveCallbacks();
  _manipulator.reset();
  if (_rows) {
    if (_hiddenViewer) _hiddenViewer->RemoveRep(_rows);
    _rows->Release();
  }
  _rows = nullptr;
  _hiddenViewer = nullptr;
  _ctl2dViewer = nullptr;
  _chooser = nullptr;
  _monoDim = nullptr;
}

QORString QORMePreferencesLineTypeViewer::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString(kClassName) : QORVidCtlTweakerint::GetResourceFilename(depth - 1);
}

void QORMePreferencesLineTypeViewer::TemplateDataUpdated() {
  _ctl2dViewer = TryRetrieveSypNamedObject<QORVidCtl2DViewer>("_ctl2dViewer");
  if (!_ctl2dViewer || _rows) return;
  BuildRows();
  _ctl2dViewer->Reframe();
  _hiddenViewer->SetViewBox(104, 246, -144, 5);
}

void QORMePreferencesLineTypeViewer::BuildRows() {
  _hiddenViewer = _ctl2dViewer->GetHiddenViewer();
  _hiddenViewer->SetSize(350, 1200);
  _rows = QOR2DCustomRep::CreateRep();
  _rows->SetBoundingBox(105, 245, -512, 5);
  // The same rows as the Linetype options page.
  QOR2DRep rows;
  QORLinetypeToolsFrame::BuildRows(rows);
  for (QOR2DLineGP p : rows.Primitives()) {
    const QORGraphicAttributes attributes = AttributesOf(p);
    // The kernel's drawing arguments: texts take none; the sample of row 8
    // is an open polyline, those of rows 9 on are drawn in their line type.
    const bool text = p.kind == QOR2DLineGP::Kind::Text;
    p.drawKind = text ? 0 : p.lineType <= 8 ? 1 : 4;
    p.closure = !text && p.lineType == 8 ? 1 : 0;
    _rows->AddGP(std::move(p), attributes);
  }
  _hiddenViewer->AddRep(_rows);
  _manipulator = std::make_unique<QORManipulator>("LineManipulator", _rows);
  _manipulator->SetEditCallback([this](int i) { OnPick(i); });
  _hiddenViewer->SetGridConstraints(0, 1, 1, 1, 30);
}

void QORMePreferencesLineTypeViewer::OnPick(int subElement) {
  QORDlgDialog* main = MainWindow();
  if (!main) return;
  main->SetFatherCommand(this);
  if (subElement >= 0) _selected = subElement / 2 + 1;
  _chooser = new QORLinetypeEditorPanel(main, "LinetypeEditor", 512, static_cast<uint16_t>(_selected));
  _chooser->SetDisplayContext(_context);
  _chooser->SetVisibility(true);
  _chooser->SetListener([this](QORLinetypeEditorPanel* panel, QORLinetypeEditorPanel::Notification n) {
    if (panel != _chooser) return;
    if (n == QORLinetypeEditorPanel::Notification::MonoDimRequest) {
      OnMonoDimRequest();
    } else if (n == QORLinetypeEditorPanel::Notification::Ok) {
      if (_hiddenViewer) _hiddenViewer->Draw();
      panel->RequestDelayedDestruction();
      _chooser = nullptr;
    } else {
      _chooser = nullptr;  // cancelled: the panel goes by itself
    }
  });
}

void QORMePreferencesLineTypeViewer::OnMonoDimRequest() {
  QORDlgDialog* main = MainWindow();
  if (!main) return;
  if (_chooser) {
    _chooser->RequestDelayedDestruction();
    _chooser = nullptr;
  }
  _monoDim =
      new QORMonoDimEditorPanel(main, "MonoDimEditor", 512, static_cast<uint16_t>(_selected), _context);
  _monoDim->SetListener([this](QORMonoDimEditorPanel* panel, QORDlgDialog::Action action) {
    if (panel != _monoDim) return;
    if (action == QORDlgDialog::Action::Ok) {
      if (_hiddenViewer) _hiddenViewer->Draw();
      panel->RequestDelayedDestruction();
    }
    _monoDim = nullptr;
  });
  _monoDim->SetVisibility(true);
}

// How the styled user interface finds the control: its builder is
// registered by name with the exported factory below.
extern "C" QOR_VISOPTIONS_API QORSYPMetaClassBuilder*
fctCreateQORMePreferencesLineTypeViewerSYPMetaClassBuilder() {
  try {
    return new QORSYPMetaClassBuilder(
        kClassName, "", "", []() -> QORVidCtl* { return new QORMePreferencesLineTypeViewer(); },
        "QORVidCtlTweakerint");
  } catch (...) {
    return nullptr;
  }
}

namespace {

struct Registration {
  Registration() {
    QORDictionary::RegisterLateType(kClassName, "QORVidCtlTweakerint", "VisualizationOptions");
    QORRegisterLibraryClass<QORSYPMetaClassBuilder>("QORMePreferencesLineTypeViewerSYPMetaClassBuilder",
                                                    "VisualizationOptions", "QORVisOptions");
  }
} registration;

}  // namespace
