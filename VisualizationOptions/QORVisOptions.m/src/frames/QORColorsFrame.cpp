#include "frames/QORColorsFrame.h"

#include "QORColorConversion.h"
#include "QORDlgLook.h"
#include "QORRecord.h"
#include "QORVisualizationSettingAccessors.h"

using Att = QORIVizVisualizationSettingAtt;

namespace {
constexpr QORGraphicAttributes kAttributes{0xFD040400, 255};

// The preview box: front outline, back outline and the two pairs of joining
// segments, moved down by dy.
void AddBox(QOR2DRep& rep, float dy) {
  const float front[] = {10, 130 - dy, 80, 130 - dy, 80, 110 - dy, 10, 110 - dy};
  const float back[] = {20, 140 - dy, 90, 140 - dy, 90, 120 - dy, 20, 120 - dy};
  const float left[] = {10, 130 - dy, 20, 140 - dy, 10, 110 - dy, 20, 120 - dy};
  const float right[] = {80, 130 - dy, 90, 140 - dy, 80, 110 - dy, 90, 120 - dy};
  rep.AddGP(QOR2DLineGP(front, 4, 1, 2), kAttributes);
  rep.AddGP(QOR2DLineGP(back, 4, 1, 2), kAttributes);
  rep.AddGP(QOR2DLineGP(left, 4, 1, 0), kAttributes);
  rep.AddGP(QOR2DLineGP(right, 4, 1, 0), kAttributes);
}

void ReadColor(void (*getter)(unsigned int&, unsigned int&, unsigned int&), int& red, int& green, int& blue) {
  unsigned int r = 0, g = 0, b = 0;
  getter(r, g, b);
  red = static_cast<int>(r);
  green = static_cast<int>(g);
  blue = static_cast<int>(b);
}

void SetRepColor(QOR2DRep* rep, void (*getter)(unsigned int&, unsigned int&, unsigned int&)) {
  if (!rep) return;
  int r, g, b;
  ReadColor(getter, r, g, b);
  rep->SetColor(r, g, b, 255);
}
}  // namespace

QORColorsFrame::QORColorsFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  // The internal interface stays for the frame's life: the no-show rule reads
  // through it.
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("ColorsFrame");
  if (!c) return;
  dialogLook = GetDialogLook(nullptr);

  QORDlgFrame* cvFrame = MakeSubFrame(c, "CVFrame", 0xC0001);
  BuildRows(Place(MakeSubFrame(cvFrame, "ComboFrame", 0xC0001), 0, 0));
  BuildPreview(Place(MakeSubFrame(cvFrame, "ViewerFrame", 0xC0001), 0, 1));

  QORDlgFrame* border = MakeSubFrame(c, "BorderEdgesFrame", 0xC0001);
  QORDlgLock* borderLock = Place(MakeInfoLock(border, "BorderEdgesLock",
                                              {&Att::GetBorderEdgesModeInfo, &Att::GetBorderEdgesRGBInfo,
                                               &Att::GetBorderEdgesThicknessInfo}),
                                 0, 0);
  _borderMode = Place(MakeCheckButton(border, "BorderEdgesMode"), 0, 1);
  QORDlgFrame* colorHolder = nullptr;
  _borderColor = MakeColorCombo(border, "BorderEdgesColor", 0, colorHolder);
  Place(colorHolder, 0, 2);
  auto* thicknessHolder = Place(new QORDlgFrame(border, "BorderEdgesThickness", 0xC0000), 0, 3);
  _borderThickness = new QORVisComboWeight(thicknessHolder, 1, 0, true);
  Guard(borderLock, {_borderMode, colorHolder, _borderColor, thicknessHolder, _borderThickness});

  QORRecord* record = QORRecord::GetMain();
  if (record && record->IsReplay()) {
    QORDlgLock* lock =
        Place(MakeRepositoryLock(border, "SharpeSmoothEdgesLock", "SharpeSmoothEdgesMode"), 1, 0);
    Place(MakeLabel(border, "SharpeSmoothEdgesMode"), 1, 1);
    QORDlgFrame* smooth = Place(MakeSubFrame(border, "SmoothEdgesFrame", 0xC0001), 1, 2, 126, 2);
    const char* names[] = {"button1", "button2", "button3"};
    for (int i = 0; i < 3; ++i) {
      _smoothButtons[i] = Place(MakeRadioButton(smooth, names[i]), 0, i);
      Guard(lock, {_smoothButtons[i]});
    }
  }

  if (dialogLook > 1 || P1LookLevel() > 1) {
    QORDlgFrame* graduated = Place(MakeSubFrame(c, "GraduatedFrame", 0xC0001), 0, 0);
    QORDlgLock* lock = Place(MakeInfoLock(graduated, "BgLock", {&Att::GetColorBackgroundModeInfo}), 0, 0);
    _graduated = Place(MakeCheckButton(graduated, "ColorBackgroundMode"), 0, 1);
    Guard(lock, {_graduated});
    Place(cvFrame, 1, 0);
    Place(border, 2, 0);
  } else {
    Place(cvFrame, 0, 0);
    Place(border, 1, 0);
  }

  auto change = [this](QORDlgObject* sender, int) { OnChange(sender); };
  for (QORVisComboColor* combo : _colors) AddAnalyseNotificationCB(combo, change);
  AddAnalyseNotificationCB(_linetype, change);
  AddAnalyseNotificationCB(_borderColor, change);
  AddAnalyseNotificationCB(_borderThickness, change);
  AddAnalyseNotificationCB(_borderMode, change);
  AddAnalyseNotificationCB(_graduated, change);
  for (QORDlgRadioButton* b : _smoothButtons) AddAnalyseNotificationCB(b, change);
  SetVisibility(true);
}

QORColorsFrame::~QORColorsFrame() {
  if (_preview)
    for (QOR2DRep* rep : {_boxA.get(), _outline.get(), _boxB.get(), _boxC.get(), _handles.get()})
      _preview->RemoveRep(rep);
}

std::string QORColorsFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORColorsFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORColorsFrame::BuildRows(QORDlgFrame* comboFrame) {
  struct RowDef {
    const char* label;
    const char* holder;
    int extra;  // -1: the line-type combo
    const char* lock;
    InfoGetter info;
  };
  static const RowDef kRows[RowCount] = {
      {"Background", "ColorBackground", 1, "BgCLock", &Att::GetBackgroundRGBInfo},
      {"NoShowBackground", "ColorNoShowBackground", 0, "NoShowBgCLock", &Att::GetNoShowBackgroundRGBInfo},
      {"SelectedElement", "ColorSelectedElement", 0, "SelLock", &Att::GetSelectedElementRGBInfo},
      {"SelectedEdge", "ColorSelectedEdge", 0, "SelEdgeLock", &Att::GetSelectedEdgeRGBInfo},
      {"PreselectedElementColor", "ColorPreselectedElement", 0, "ColorPreselectedLock",
       &Att::GetPreselectedElementRGBInfo},
      {"PreSelectedElement", "DashedPreSelectedElement", -1, "PreSelLock",
       &Att::GetPreselectedElementLinetypeInfo},
      {"UnderIntensified", "ColorUnderIntensified", 1, "UnderLock", &Att::GetUnderIntensifiedRGBInfo},
      {"UpdateNeeded", "ColorUpdateNeeded", 0, "UpdateLock", &Att::GetUpdateNeededRGBInfo},
      {"Handle", "ColorHandle", 0, "HandleLock", &Att::GetHandlesRGBInfo},
  };
  if (!comboFrame) return;
  int row = 0;
  for (int i = 0; i < RowCount; ++i) {
    const RowDef& def = kRows[i];
    QORDlgLabel* label = MakeLabel(comboFrame, def.label);
    QORDlgFrame* holder = nullptr;
    QORDlgObject* combo = nullptr;
    if (def.extra < 0) {
      holder = new QORDlgFrame(comboFrame, def.holder, 0xC0000);
      combo = _linetype = new QORVisComboDashed(holder, 1, 0);
    } else {
      combo = _colors[i] = MakeColorCombo(comboFrame, def.holder, def.extra, holder);
    }
    // A row missing a part gets no lock and no row number.
    if (!label || !holder || !combo) continue;
    QORDlgLock* lock = Place(MakeInfoLock(comboFrame, def.lock, {def.info}), row, 0);
    Place(label, row, 1);
    Place(holder, row, 2);
    Guard(lock, {label, holder, combo});
    ++row;
  }
}

void QORColorsFrame::BuildPreview(QORDlgFrame* viewerFrame) {
  if (!viewerFrame) return;
  _preview = Place(new QOR2DViewer(viewerFrame, "Preview", 0, 100, 150), 0, 0);
  _preview->SetViewBox(0, 100, 0, 150);

  _boxA = std::make_unique<QOR2DRep>();
  AddBox(*_boxA, 0);
  _boxA->SetSelected(true);

  _outline = std::make_unique<QOR2DRep>();
  const float front[] = {10, 130, 80, 130, 80, 110, 10, 110};
  _outline->AddGP(QOR2DLineGP(front, 4, 1, 2), kAttributes);
  SetRepColor(_outline.get(), &QORGetPreselectedElementRGB);
  _outline->SetLineType(QORGetPreselectedElementLinetype());
  _outline->SetInheritanceMode(0x1044);

  _boxB = std::make_unique<QOR2DRep>();
  AddBox(*_boxB, 40);
  _boxB->SetLowIntensity(true);

  _boxC = std::make_unique<QOR2DRep>();
  AddBox(*_boxC, 80);
  SetRepColor(_boxC.get(), &QORGetUpdateNeededRGB);
  _boxC->SetInheritanceMode(0x1004);

  _handles = std::make_unique<QOR2DRep>();
  const float first[] = {50, 10, 45, 10, 50, 5, 55, 10, 50, 10, 50, 20, 55, 20, 50, 25, 45, 20, 50, 20};
  const float second[] = {40, 15, 40, 20, 35, 15, 40, 10, 40, 15, 60, 15, 60, 10, 65, 15, 60, 20, 60, 15};
  _handles->AddGP(QOR2DLineGP(first, 10, 1, 1), kAttributes);
  _handles->AddGP(QOR2DLineGP(second, 10, 1, 1), kAttributes);
  SetRepColor(_handles.get(), &QORGetHandlesRGB);
  _handles->SetInheritanceMode(0x1004);

  for (QOR2DRep* rep : {_boxA.get(), _boxB.get(), _boxC.get(), _handles.get()}) _preview->AddRep(rep);
  _preview->AddFurtiveRep(_outline.get());

  int r, g, b;
  ReadColor(&QORGetBackgroundRGB, r, g, b);
  SetMapColor(_preview, 254, r, g, b);
  _preview->SetBackgroundColor(r / 255.0f, g / 255.0f, b / 255.0f);
  ReadColor(&QORGetSelectedElementRGB, r, g, b);
  SetMapColor(_preview, 251, r, g, b);
  ReadColor(&QORGetSelectedEdgeRGB, r, g, b);
  SetMapColor(_preview, 239, r, g, b);
  ReadColor(&QORGetUnderIntensifiedRGB, r, g, b);
  SetMapColor(_preview, 252, r, g, b);
  _preview->SetGraduatedBackground(QORGetColorBackgroundMode() != 0);
}

void QORColorsFrame::SetMapColor(QOR2DViewer* viewer, int index, int red, int green, int blue) {
  if (viewer) viewer->GetColorMap()->SetColor(index, red / 255.0f, green / 255.0f, blue / 255.0f);
}

void QORColorsFrame::OnChange(QORDlgObject* sender) {
  if (!_preview || !settingCtrl) return;
  int r = 0, g = 0, b = 0;
  auto* colorCombo = dynamic_cast<QORVisComboColor*>(sender);
  if (colorCombo) colorCombo->GetSelectedColor(r, g, b);

  if (sender == _colors[Background]) {
    settingCtrl->SetBackgroundRGB(r, g, b);
    SetMapColor(_preview, 254, r, g, b);
    _preview->SetBackgroundColor(r / 255.0f, g / 255.0f, b / 255.0f);
    ApplyNoShowRule(r, g, b);
  } else if (sender == _colors[NoShowBackground]) {
    settingCtrl->SetNoShowBackgroundRGB(r, g, b);
  } else if (sender == _colors[SelectedElement]) {
    settingCtrl->SetSelectedElementRGB(r, g, b);
    SetMapColor(_preview, 251, r, g, b);
  } else if (sender == _colors[SelectedEdge]) {
    settingCtrl->SetSelectedEdgeRGB(r, g, b);
    SetMapColor(_preview, 239, r, g, b);
  } else if (sender == _colors[PreselectedColor]) {
    settingCtrl->SetPreselectedElementRGB(r, g, b);
    _outline->SetColor(r, g, b, 255);
  } else if (sender == _linetype && _linetype) {
    _outline->SetLineType(_linetype->GetSelectedIndex());
    settingCtrl->put_PreselectedElementLinetype(_linetype->GetSelectedIndex());
  } else if (sender == _colors[UnderIntensified]) {
    settingCtrl->SetUnderIntensifiedRGB(r, g, b);
    SetMapColor(_preview, 252, r, g, b);
  } else if (sender == _colors[UpdateNeeded]) {
    settingCtrl->SetUpdateNeededRGB(r, g, b);
    _boxC->SetColor(r, g, b, 255);
  } else if (sender == _colors[Handles]) {
    settingCtrl->SetHandlesRGB(r, g, b);
    _handles->SetColor(r, g, b, 255);
  } else if (sender == _graduated && _graduated) {
    settingCtrl->put_ColorBackgroundMode(ToVariantBool(_graduated->GetState()));
    _preview->SetGraduatedBackground(_graduated->GetState());
  } else if (sender == _borderMode && _borderMode) {
    if (_borderColor && _borderThickness) {
      const bool on = _borderMode->GetState();
      settingCtrl->put_BorderEdgesMode(ToVariantBool(on));
      SetSensitivity(_borderColor, on ? kSensitive : kInsensitive);
      SetSensitivity(_borderThickness, on ? kSensitive : kInsensitive);
    } else {
      settingCtrl->put_BorderEdgesMode(VARIANT_FALSE);
    }
  } else if (sender == _borderColor && _borderColor) {
    settingCtrl->SetBorderEdgesRGB(r, g, b);
  } else if (sender == _borderThickness && _borderThickness) {
    settingCtrl->put_BorderEdgesThickness(_borderThickness->GetSelectedIndex());
  }
  _preview->Draw();
  // The page hears of every change made in the frame.
  SendNotification();
}

void QORColorsFrame::ApplyNoShowRule(int red, int green, int blue) {
  QORRecord* record = QORRecord::GetMain();
  if (!record || record->IsCapture() || record->IsReplay() || !GetInternal()) return;
  QORSettingInfo info;
  if (FAILED(GetInternal()->GetNoShowBackgroundRGBInfo(info))) return;
  char lock = 0;
  if (info.GetLockState(lock) != 0 || (lock != 'V' && lock != 'v')) return;
  int hue = 0, saturation = 0, lightness = 0;
  QORConvertIntRGBToIntHSL(red, green, blue, hue, saturation, lightness);
  int r = 0, g = 0, b = 0;
  QORConvertIntHSLToIntRGB(hue, 0, lightness, r, g, b);
  settingCtrl->SetNoShowBackgroundRGB(r, g, b);
  SetCombo(_colors[NoShowBackground], r, g, b);
}

void QORColorsFrame::SetBackgroundRGB(int r, int g, int b) { SetCombo(_colors[Background], r, g, b); }
void QORColorsFrame::SetNoShowBackgroundRGB(int r, int g, int b) {
  SetCombo(_colors[NoShowBackground], r, g, b);
}
void QORColorsFrame::SetSelectedElementRGB(int r, int g, int b) {
  SetCombo(_colors[SelectedElement], r, g, b);
}
void QORColorsFrame::SetSelectedEdgeRGB(int r, int g, int b) { SetCombo(_colors[SelectedEdge], r, g, b); }
void QORColorsFrame::SetPreselectedElementRGB(int r, int g, int b) {
  SetCombo(_colors[PreselectedColor], r, g, b);
}
void QORColorsFrame::SetUnderIntensifiedRGB(int r, int g, int b) {
  SetCombo(_colors[UnderIntensified], r, g, b);
}
void QORColorsFrame::SetUpdateNeededRGB(int r, int g, int b) { SetCombo(_colors[UpdateNeeded], r, g, b); }
void QORColorsFrame::SetHandlesRGB(int r, int g, int b) { SetCombo(_colors[Handles], r, g, b); }
void QORColorsFrame::SetBorderEdgesRGB(int r, int g, int b) { SetCombo(_borderColor, r, g, b); }

void QORColorsFrame::SetPreselectedElementLinetype(int index) {
  if (_linetype) _linetype->SetSelectedIndex(index);
}

void QORColorsFrame::SetBorderEdgesThickness(int index) {
  if (_borderThickness) _borderThickness->SetSelectedIndex(index);
}

void QORColorsFrame::SetColorBackgroundMode(int flag) {
  SetButtonState(_graduated, flag ? kChecked : kUnchecked, 0);
}

void QORColorsFrame::SetBorderEdgesMode(int flag) {
  if (!_borderMode || !_borderColor || !_borderThickness) return;
  SetButtonState(_borderMode, flag ? kChecked : kUnchecked, 0);
  SetSensitivity(_borderColor, flag ? kSensitive : kInsensitive);
  SetSensitivity(_borderThickness, flag ? kSensitive : kInsensitive);
}

void QORColorsFrame::RefreshPreview() {
  if (!_preview) return;
  _preview->SetGraduatedBackground(QORGetColorBackgroundMode() != 0);
  int r, g, b;
  ReadColor(&QORGetBackgroundRGB, r, g, b);
  SetMapColor(_preview, 254, r, g, b);
  _preview->SetBackgroundColor(r / 255.0f, g / 255.0f, b / 255.0f);
  ReadColor(&QORGetSelectedElementRGB, r, g, b);
  SetMapColor(_preview, 251, r, g, b);
  ReadColor(&QORGetUnderIntensifiedRGB, r, g, b);
  SetMapColor(_preview, 252, r, g, b);
  SetRepColor(_boxC.get(), &QORGetUpdateNeededRGB);
  SetRepColor(_handles.get(), &QORGetHandlesRGB);
  SetRepColor(_outline.get(), &QORGetPreselectedElementRGB);
  _outline->SetLineType(QORGetPreselectedElementLinetype());
  _preview->Draw();
}
