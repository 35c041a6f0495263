#include "frames/QORVisOptionFrame.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QORGetVisualizationRepository.h"
#include "QORMsgCatalog.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "QORVizVisualizationSettingCtrl.h"

QORVisOptionFrame::QORVisOptionFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {}

QORVisOptionFrame::~QORVisOptionFrame() {
  _internal.reset();
  settingCtrl.reset();
}

void QORVisOptionFrame::SetSensitivity(QORDlgObject* widget, int sensitivity) {
  if (widget) widget->SetSensitivity(sensitivity == kSensitive);
}

void QORVisOptionFrame::SetButtonState(QORDlgCheckButton* button, int state, int notify) {
  if (!button) return;
  button->SetState(state == kChecked);
  if (notify) button->SendNotification();
}

void QORVisOptionFrame::SetButtonState(QORDlgRadioButton* button, int state, int notify) {
  if (!button) return;
  button->SetState(state == kChecked);
  if (notify) button->SendNotification();
}

bool QORVisOptionFrame::CreateSettingCtrl(bool queryInternal) {
  const HRESULT hr = QORInstantiateComponent(QORVizVisualizationSettingCtrl::ClassName(),
                                             IID_VelmoVisualizationSettingAtt, settingCtrl.put_void());
  if (hr == E_FAIL || !settingCtrl) return false;
  if (!queryInternal) return true;
  const HRESULT queried =
      settingCtrl->QueryInterface(IID_QORIVizVisualizationSettingAtt, _internal.put_void());
  return SUCCEEDED(queried) && _internal;
}

QORDlgFrame* QORVisOptionFrame::BuildHeader(const char* headerName) {
  auto* header = new QORDlgToolsOptionsFrame(this, headerName, "", 1);
  header->SetGridConstraints(0, 0, 1, 1, 30);
  SetGridColumnResizable(0);
  _container = header->GetOptionsContainer();
  return _container;
}

void QORVisOptionFrame::Title(QORDlgObject* widget) {
  const std::string catalog = GetResourceName(0);
  widget->SetTitle(QORMsgCatalog::BuildMessage(catalog.c_str(), widget->GetName().c_str(),
                                               QORUnicodeString(widget->GetName().c_str())));
}

QORDlgCheckButton* QORVisOptionFrame::MakeCheckButton(QORDlgObject* parent, const char* name) {
  auto* w = new QORDlgCheckButton(parent, name, 0);
  Title(w);
  return w;
}

QORDlgRadioButton* QORVisOptionFrame::MakeRadioButton(QORDlgObject* parent, const char* name) {
  auto* w = new QORDlgRadioButton(parent, name, 0);
  Title(w);
  return w;
}

QORDlgLabel* QORVisOptionFrame::MakeLabel(QORDlgObject* parent, const char* name) {
  auto* w = new QORDlgLabel(parent, name, 0);
  Title(w);
  return w;
}

QORDlgSpinner* QORVisOptionFrame::MakeSpinner(QORDlgObject* parent, const char* name, double min, double max,
                                              int steps, const char* format, int textWidth, double value) {
  auto* w = new QORDlgSpinner(parent, name, 0x40000);
  Title(w);
  w->SetRange(min, max, steps);
  w->SetFormat(format);
  w->SetVisibleTextWidth(textWidth);
  w->SetCurrentValue(value);
  return w;
}

QORDlgSlider* QORVisOptionFrame::MakeSlider(QORDlgObject* parent, const char* name, double min, double max,
                                            int steps, int decimals, double value) {
  auto* w = new QORDlgSlider(parent, name, 0);
  Title(w);
  w->SetRange(min, max, steps);
  w->SetDecimalPlaces(decimals);
  w->SetCurrentValue(value);
  return w;
}

QORDlgCombo* QORVisOptionFrame::MakeCombo(QORDlgObject* parent, const char* name) {
  auto* w = new QORDlgCombo(parent, name, 0x40000);
  Title(w);
  return w;
}

QORDlgFrame* QORVisOptionFrame::MakeSubFrame(QORDlgObject* parent, const char* name, int style) {
  auto* w = new QORDlgFrame(parent, name, style);
  Title(w);
  return w;
}

QORDlgLock* QORVisOptionFrame::MakeInfoLock(QORDlgObject* parent, const char* name,
                                            std::initializer_list<InfoGetter> getters) {
  if (!_internal || getters.size() == 0) return nullptr;
  std::vector<QORSettingInfo> infos;
  for (InfoGetter getter : getters) {
    QORSettingInfo info;
    if (FAILED((_internal.get()->*getter)(info))) return nullptr;
    infos.push_back(info);
  }
  auto* lock = infos.size() == 1
                   ? new QORDlgLock(parent, name, infos[0], 0)
                   : new QORDlgLock(parent, name, infos.data(), static_cast<int>(infos.size()), 0);
  Title(lock);
  return lock;
}

QORDlgLock* QORVisOptionFrame::MakeRepositoryLock(QORDlgObject* parent, const char* name,
                                                  const char* setting) {
  auto* lock = new QORDlgLock(parent, name, QORGetVisualizationRepository(), QORString(setting));
  Title(lock);
  return lock;
}

void QORVisOptionFrame::Guard(QORDlgLock* lock, std::initializer_list<QORDlgObject*> widgets) {
  if (!lock) return;
  for (QORDlgObject* w : widgets) lock->Associate(w);
}

void QORVisOptionFrame::AddAnalyseNotificationCB(QORDlgObject* widget, Handler handler, int datum) {
  if (!widget || !handler) return;
  widget->SetCallback(
      [handler = std::move(handler), datum](QORDlgObject* sender) { handler(sender, datum); });
}

QORVisComboColor* QORVisOptionFrame::MakeColorCombo(QORDlgObject* parent, const char* holderName, int extra,
                                                    QORDlgFrame*& holder) {
  holder = new QORDlgFrame(parent, holderName, 0xC0000);
  auto* combo = new QORVisComboColor(holder, 255, 255, 255, 0, extra);
  combo->FillContent(0);
  return combo;
}

double QORVisOptionFrame::GetEditorValue(const QORDlgEditor* editor) {
  if (!editor) return 0;
  const std::string text = editor->GetText().str();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0 : value;
}

void QORVisOptionFrame::SetEditorValue(QORDlgEditor* editor, double value) {
  if (!editor) return;
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  editor->SetText(QORUnicodeString(text));
}

QORDlgEditor* QORVisOptionFrame::MakeFloatEditor(QORDlgObject* parent, const char* name, double value) {
  auto* w = new QORDlgEditor(parent, name, 0x400000);
  Title(w);
  SetEditorValue(w, value);
  return w;
}
