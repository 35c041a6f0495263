#include "styled/QORMePreferencesThicknessPanel.h"

#include <cstdio>
#include <string>

#include "QORCallback.h"
#include "QORCheck.h"
#include "QORCommand.h"
#include "QORSYP.h"
#include "QORThicknessSettings.h"
#include "QORVisualizationRepositories.h"

namespace {

constexpr const char* kSource = "QORMePreferencesThicknessPanel.cpp";
constexpr const char* kSystemFonts = "SystemFonts";
using Manager = QORCBrelMePreferencesNotificationManager;

template <class... A>
QORUnicodeString Format(const char* format, A... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return QORUnicodeString(text);
}

}  // namespace

QORMePreferencesThicknessPanel::QORMePreferencesThicknessPanel() {
  _frameGeneral = QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  int32_t value = 0;
  if (_frameGeneral && _frameGeneral->ReadSetting(kSystemFonts, &value, 1) == 1) _systemFonts = value;
  SetCustomStyle("QORMePreferencesThicknessPanel.sypstyle", "Std", "");
}

QORMePreferencesThicknessPanel::~QORMePreferencesThicknessPanel() {
  // Callbacks hold no reference: a panel gone must not be called back.
  if (_subscribed) {
    Manager* manager = Manager::GetPreferencesNotificationManager();
    RemoveCallbacksOn(this, manager, Manager::SETTINGS_SAVED(), nullptr);
    RemoveCallbacksOn(this, manager, Manager::SETTINGS_APPLIED(), nullptr);
  }
  _pAbstracItemView = nullptr;
  _frameGeneral = nullptr;
}

QORString QORMePreferencesThicknessPanel::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORMePreferencesThicknessPanel")
                    : QORVidCtlTweakerint::GetResourceFilename(depth - 1);
}

void QORMePreferencesThicknessPanel::SetSystemFonts(int value) {
  if (!_frameGeneral) return;
  const int32_t stored = value;
  _frameGeneral->WriteSetting(kSystemFonts, &stored, 1, 0);
  _systemFonts = value;
}

void QORMePreferencesThicknessPanel::TemplateDataUpdated() {
  _pAbstracItemView = TryRetrieveSypNamedObject<QORVidCtlAbstractItemsView>("CustomMultilist");
  if (!_pAbstracItemView) {
    Check_Pointer_Failed__("_pAbstracItemView", kSource, __LINE__);
    return;
  }
  QORVidMdlStandardList* pModel = QORVidMdlStandardList::Create();
  if (!pModel) {
    Check_Pointer_Failed__("pModel", kSource, __LINE__);
    return;
  }
  if (!dynamic_cast<QORVidGridView*>(_pAbstracItemView->GetView())) {
    Check_Pointer_Failed__("pListViewGrid", kSource, __LINE__);
    pModel->Release();
    return;
  }
  QORSYPDataBlockFactory factory;
  for (const char* property : {"Index", "PixelSize", "MMSize"})
    factory.DeclareProperty(property, "QORUnicodeString", QORUnicodeString());

  for (int i = 1; i <= kQORThicknessCount; ++i) {
    QORSYPDataBlock* pDataBlock = factory.CreateDataBlock();
    if (!pDataBlock) {
      Check_Pointer_Failed__("pDataBlock", kSource, __LINE__);
      pModel->Release();
      return;
    }
    pDataBlock->SetProperty("Index", Format("%d", i));
    pDataBlock->SetProperty("PixelSize", Format("%d", QORGetPixelThickness(i, 1)));
    pDataBlock->SetProperty("MMSize", Format("%g", static_cast<double>(QORGetMMThickness(i, 1))));
    pModel->InsertRow(i - 1);
    pModel->SetData(i - 1, pDataBlock);
    pDataBlock->Release();
  }

  QORVidMdlSortFilterProxy* pSortFilterProxy = QORVidMdlSortFilterProxy::Create();
  if (!pSortFilterProxy) {
    Check_Pointer_Failed__("pSortFilterProxy", kSource, __LINE__);
    pModel->Release();
    return;
  }
  pSortFilterProxy->SetSourceModel(pModel);
  _pAbstracItemView->SetSourceModel(pSortFilterProxy);
  pSortFilterProxy->Release();
  pModel->Release();

  // The template can be updated again: one subscription per notification,
  // or each apply would write the table back once per update.
  if (!_subscribed) {
    Manager* manager = Manager::GetPreferencesNotificationManager();
    const auto method =
        static_cast<QORSubscriberMethod>(&QORMePreferencesThicknessPanel::OnSettingsCommitted);
    AddCallback(this, manager, Manager::SETTINGS_SAVED(), method, nullptr);
    AddCallback(this, manager, Manager::SETTINGS_APPLIED(), method, nullptr);
    _subscribed = true;
  }

  QORSYP::LoadResources(this);
}

void QORMePreferencesThicknessPanel::OnSettingsCommitted(QORBaseUnknown*, const char*, void*, void*) {
  WriteBack();
}

void QORMePreferencesThicknessPanel::WriteBack() {
  auto* proxy = _pAbstracItemView
                    ? dynamic_cast<QORVidMdlSortFilterProxy*>(_pAbstracItemView->GetSourceModel())
                    : nullptr;
  auto* list = proxy ? dynamic_cast<QORVidMdlStandardList*>(proxy->GetSourceModel()) : nullptr;
  if (!list) return;
  for (int row = 0; row < list->GetRowCount(); ++row) {
    QORSYPDataBlock* block = list->GetData(row);
    QORUnicodeString mm, pixels;
    if (!block || FAILED(block->GetProperty("MMSize", mm))) return;
    double millimetres = 0.0;
    if (std::sscanf(mm.ConvertToChar(), "%le", &millimetres) == 1)
      QORSetMMThickness(row + 1, static_cast<float>(millimetres));
    if (FAILED(block->GetProperty("PixelSize", pixels))) return;
    int size = 0;
    if (std::sscanf(pixels.ConvertToChar(), "%d", &size) == 1) QORSetPixelThickness(row + 1, size);
  }
  QORSaveThicknessRepository();
  QORCommitThicknessRepository();
}
