#include "pages/QORThicknessToolsFrame.h"

#include <cstdio>
#include <string>

#include "QORDlgMultiList.h"
#include "QORDlgOptionWidgets.h"
#include "QOREditor.h"
#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORSettingRepository.h"
#include "QORThicknessSettings.h"
#include "QORViewer.h"

namespace {

constexpr int kAdd = 64;       // list item flag of a new item
constexpr int kReplace = 128;  // list item flag of a replaced item
constexpr int kChecked = 0x40000;

QORUnicodeString Print(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QORUnicodeString(text);
}
QORUnicodeString Print(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QORUnicodeString(text);
}

QORSettingRepository* FrameGeneral() {
  return QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
}

// True when the window the user works in draws through a display context:
// the thicknesses shown there then come from it, which the page warns about.
bool CurrentWindowHasDisplayContext() {
  QORFrmLayout* layout = QORFrmLayout::GetCurrentLayout();
  QORFrmWindow* window = layout ? layout->GetCurrentWindow() : nullptr;
  QORViewer* viewer = window ? window->GetViewer() : nullptr;
  return viewer && viewer->GetVizViewer()->GetDisplayContext();
}

// The whole text is one number of that format.
bool ParseInt(const std::string& text, int& value) {
  int used = 0;
  return std::sscanf(text.c_str(), "%d%n", &value, &used) == 1 &&
         text.find_first_not_of(' ', used) == std::string::npos;
}
bool ParseFloat(const std::string& text, float& value) {
  int used = 0;
  return std::sscanf(text.c_str(), "%f%n", &value, &used) == 1 &&
         text.find_first_not_of(' ', used) == std::string::npos;
}

}  // namespace

QORThicknessToolsFrame::QORThicknessToolsFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  QORSettingRepository* thicknessRepository = QORGetThicknessRepository();

  const char* catalog = "QORThicknessToolsFrame";
  const std::vector<QORUnicodeString> titles = {
      QORMsgCatalog::BuildMessage(catalog, "Index.Title", "Index"),
      QORMsgCatalog::BuildMessage(catalog, "Pixel.Title", "Size in pixel"),
      QORMsgCatalog::BuildMessage(catalog, "MM.Title", "Size in mm")};

  auto* header = new QORDlgToolsOptionsFrame(this, "ThicknessFrame", "", 1);
  QORDlgFrame* container = header->GetOptionsContainer();
  thicknessList = new QORDlgMultiList(container, "ThicknessList", 0);
  thicknessLock = new QORDlgLock(container, "ThicknessLock", thicknessRepository, "Pixel");
  thicknessLock->Associate(thicknessList);

  header->SetGridConstraints(0, 0, 1, 1, 30);
  SetGridRowResizable(0);
  thicknessLock->SetGridConstraints(0, 0, 1, 1, 78);
  thicknessList->SetGridConstraints(0, 1, 1, 1, 30);
  thicknessList->SetColumnTitles(titles);
  thicknessLock->SetCallback([this](QORDlgObject*) { OnLockModified(); });

  FillRows(kAdd);
  for (int column = 0; column < 3; ++column) {
    thicknessList->SetColumnVisibility(column, 2);
    thicknessList->SetColumnTextWidth(column, 10);
  }
  thicknessList->SetVisibleLineCount(8);
  thicknessList->SetVisibleColumnCount(3);
  thicknessList->SetColumnEditable(0, false);
  thicknessList->SetColumnEditable(1, true);
  thicknessList->SetColumnEditable(2, true);

  if (CurrentWindowHasDisplayContext()) {
    const char* labels[] = {"WarningLabel1", "WarningLabel2", "WarningLabel3"};
    for (int i = 0; i < 3; ++i) {
      auto* label = new QORDlgLabel(container, labels[i]);
      label->SetGridConstraints(i + 1, 1, 1, 1, 30);
    }
  }
  thicknessList->SetCallback([this](QORDlgObject*) { OnCellModified(); });

  frameGeneral = FrameGeneral();
  auto* fontsHeader = new QORDlgToolsOptionsFrame(this, "SystemFontsFrame", "I_Empty", 6);
  QORDlgFrame* fontsContainer = fontsHeader->GetOptionsContainer();
  systemFontsLock = new QORDlgLock(fontsContainer, "SystemFontsLock", frameGeneral, "SystemFonts");
  systemFontsCheck = new QORDlgCheckButton(fontsContainer, "SystemFonts", 0);
  systemFontsLock->Associate(systemFontsCheck);
  fontsHeader->SetGridConstraints(1, 0, 1, 1, 30);
  systemFontsLock->SetGridConstraints(0, 0, 1, 1, 30);
  systemFontsCheck->SetGridConstraints(0, 1, 1, 1, 30);
  SetGridRowResizable(1);
  systemFontsCheck->SetCallback([this](QORDlgObject*) { OnSystemFontsModified(); });
}

QORThicknessToolsFrame::~QORThicknessToolsFrame() {
  thicknessList = nullptr;
  thicknessLock = nullptr;
  frameGeneral = nullptr;
  systemFontsCheck = nullptr;
  systemFontsLock = nullptr;
}

std::string QORThicknessToolsFrame::GetResourceName(int depth) const {
  if (depth == 0) return "QORThicknessToolsFrame";
  return QORDlgFrame::GetResourceName(depth - 1);
}

void QORThicknessToolsFrame::FillRows(int flag) {
  for (int row = 0; row < kQORThicknessCount; ++row) {
    const int number = row + 1;
    thicknessList->SetColumnItem(0, Print("%d", number), row, flag);
    thicknessList->SetColumnItem(1, Print("%d", QORGetPixelThickness(number, 1)), row, flag);
    thicknessList->SetColumnItem(2, Print("%6.2f", static_cast<double>(QORGetMMThickness(number, 1))), row,
                                 flag);
  }
}

void QORThicknessToolsFrame::Refresh() {
  if (thicknessList) FillRows(kReplace);
  if (systemFontsCheck) {
    int32_t value = 1;
    if (frameGeneral) frameGeneral->ReadSetting("SystemFonts", &value, 1);
    systemFontsCheck->SetState(value != 0);
  }
}

void QORThicknessToolsFrame::OnCellModified() {
  int row = -1, column = -1;
  if (!thicknessList->GetModifiedCell(row, column)) return;
  QORUnicodeString text;
  thicknessList->GetColumnItem(column, text, row);
  const int number = row + 1;
  if (column == 1) {
    int value = 0;
    if (ParseInt(text.str(), value) && value >= 1 && value <= 16 &&
        SUCCEEDED(QORSetPixelThickness(number, value)))
      return;
    thicknessList->SetColumnItem(1, Print("%d", QORGetPixelThickness(number, 1)), row, kReplace);
  } else {
    float value = 0;
    if (ParseFloat(text.str(), value) && value >= 0.0f && value <= 999.99f &&
        SUCCEEDED(QORSetMMThickness(number, value)))
      return;
    thicknessList->SetColumnItem(2, Print("%6.2f", static_cast<double>(QORGetMMThickness(number, 1))), row,
                                 kReplace);
  }
}

void QORThicknessToolsFrame::OnLockModified() {
  QORSetLockThickness(thicknessLock->GetState() == kChecked ? 1 : 0);
}

void QORThicknessToolsFrame::OnSystemFontsModified() {
  const int32_t value = systemFontsCheck && !systemFontsCheck->GetState() ? 0 : 1;
  if (frameGeneral) frameGeneral->WriteSetting("SystemFonts", &value, 1, 0);

  const char* catalog = "QORGeneralSettingsDialog";
  QORApplicationFrame* application = QORApplicationFrame::GetApplicationFrame();
  const QORUnicodeString applicationName =
      application ? application->GetApplicationName()
                  : QORMsgCatalog::BuildMessage(catalog, "Notification.DefaultName", "your application");
  const QORUnicodeString title = QORMsgCatalog::BuildMessage(catalog, "NotifyMode.Title", "");
  const QORUnicodeString text =
      QORBuildMessage(catalog, "NotifyMode.Basic.Text",
                      "Restart your application to take the modifications into account.", {applicationName});
  auto* notify = new QORDlgNotify(this, "NotifyMode", 0x8100200, title, text);
  notify->SetVisibility(true);
  // Shown blocked: once the user has read it, it can go.
  notify->RequestDelayedDestruction();
}
