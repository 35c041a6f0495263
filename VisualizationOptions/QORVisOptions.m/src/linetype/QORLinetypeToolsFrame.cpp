#include "linetype/QORLinetypeToolsFrame.h"

#include <cstdio>

#include "QORFrmLayout.h"
#include "QORIStandardUserFrame.h"
#include "QORLineTypeStandard.h"
#include "QORLinetypeTable.h"
#include "QORVisualizationRepositories.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORLinetypeEditor.h"
#include "linetype/QORMonoDimEditor.h"

namespace {

constexpr int kFreeColor = 253, kFixedColor = 252, kHiddenColor = 247;
// Rows 9 to 63: primitives 16 to 125.
constexpr size_t kFirstLockedPrimitive = 16;

float RowY(int t) { return -8.0f * static_cast<float>(t - 1); }

void SetLook(QOR2DLineGP& p, bool fixed) {
  p.colorIndex = fixed ? kFixedColor : kFreeColor;
  if (fixed)
    p.attribute[0] |= 1u;
  else
    p.attribute[0] &= ~1u;
}

}  // namespace

void QORLinetypeToolsFrame::BuildRows(QOR2DRep& rows) {
  auto& prims = rows.Primitives();
  prims.clear();
  const char lock = QORGetLockLinetype();
  const bool freeRows = lock == 'V' || lock == 'v';
  char number[16];
  for (int t = 1; t <= LineTypeCount; ++t) {
    const float y = RowY(t);
    const bool fixed = t <= 8 || !freeRows;
    QOR2DLineGP text;
    text.kind = QOR2DLineGP::Kind::Text;
    std::snprintf(number, sizeof number, "%2d -", t);
    text.text = number;
    text.points = {{105, y}};
    text.lineType = 1;
    SetLook(text, fixed);
    prims.push_back(text);

    QOR2DLineGP line;
    line.lineType = t;
    if (t == 8) {
      // Line type 8 is sampled by a polyline that shows its pattern's steps.
      line.points = {{120, y}, {126, y}, {127, y + 2}};
      for (int k = 0; k <= 6; ++k) {
        const float x = 128.0f + 16.0f * k;
        line.points.push_back({x, y - 2});
        line.points.push_back({x + 1, y});
        line.points.push_back({x + 14, y});
        line.points.push_back({x + 15, y + 2});
      }
      line.points.push_back({240, y - 2});
      line.points.push_back({241, y});
      line.points.push_back({245, y});
    } else {
      line.points = {{120, y}, {245, y}};
    }
    SetLook(line, fixed);
    prims.push_back(line);
  }
  rows.SetBoundingBox(105, 245, -512, 5);
}

QORLinetypeToolsFrame::QORLinetypeToolsFrame(QORDlgObject* parent, const char* name, int style, int mode)
    : QORDlgFrame(parent, name, style) {
  // The dialog tree deletes the frame whatever its count: holders of its
  // QORIStandardUserFrame hold the frame's link instead, which answers
  // through its tie (found by the link's late type) and outlives the frame.
  link_ = new QORLinetypeToolsFrameLink(this);
  auto* options = new QORDlgFrame(this, "LinetypeFrame");
  options->SetGridConstraints(0, 0, 1, 1, 0);
  SetGridRowResizable(0);
  if (mode == 0) {
    lock_ = new QORDlgLock(options, "LinetypeLock",
                           QORSettingRepository::GetRepository("LinetypeRepository", 0, 1, nullptr),
                           QORString("Linetype"));
    lock_->SetGridConstraints(0, 0, 1, 1, 0);
    lock_->SetCallback([this](QORDlgObject*) { OnLockChange(); });
  }
  viewer_ = new QOR2DViewer(options, "LineViewer", 0, 350, 350);
  viewer_->SetGridConstraints(0, 1, 1, 1, 0);
  context_ = viewer_->GetDisplayContext();
  BuildRows(rows_);
  viewer_->AddRep(&rows_);
  viewer_->SetViewBox(104, 246, -144, 5);
  manipulator_.SetEditCallback([this](int i) { OnSampleClick(i); });

  // Warn when the line types shown are not those of the current viewer.
  const QORFrmLayout* layout = QORFrmLayout::GetCurrentLayout();
  const QORFrmWindow* window = layout ? layout->GetCurrentWindow() : nullptr;
  if (window && window->GetViewer() && window->GetViewer()->GetVizViewer()->GetDisplayContext()) {
    for (int row = 1; row <= 3; ++row) {
      const std::string label = "WarningLabel" + std::to_string(row);
      (new QORDlgLabel(options, label.c_str()))->SetGridConstraints(row, 1, 1, 1, 0);
    }
  }
}

QORLinetypeToolsFrame::~QORLinetypeToolsFrame() {
  manipulator_.RemoveCallbacks();
  if (lock_) lock_->SetCallback(nullptr);
  if (chooser_) chooser_->SetListener(nullptr);
  if (monoDim_) monoDim_->SetListener(nullptr);
  if (standard_) standard_->Release();
  link_->Detach();
  link_->Release();
}

HRESULT QORLinetypeToolsFrame::QueryInterface(const IID& iid, void** ppv) {
  if (iid == IID_QORIStandardUserFrame) return link_->QueryInterface(iid, ppv);
  return QORBaseUnknown::QueryInterface(iid, ppv);
}

QORLinetypeToolsFrameLink::QORLinetypeToolsFrameLink(QORLinetypeToolsFrame* frame) : frame_(frame) {
  SetLateType(QORLinetypeToolsFrame::ClassName());
}

QORLinetypeToolsFrameLink::~QORLinetypeToolsFrameLink() = default;

HRESULT QORLinetypeToolsFrame::SetStandardUIObject(QORIStandardUIObject* object, const char* name) {
  if (!object || !name) return E_FAIL;
  object->AddRef();
  if (standard_) standard_->Release();
  standard_ = object;
  standardName_ = name;
  context_ = viewer_->GetDisplayContext();
  if (!context_) return S_OK;
  auto& prims = rows_.Primitives();
  for (int t = 1; t <= LineTypeCount; ++t) {
    QOR2DLineGP& text = prims[static_cast<size_t>(2 * (t - 1))];
    text.attribute[0] &= ~1u;
    if (!context_->GetLineTypeVisibility(static_cast<uint16_t>(t))) text.colorIndex = kHiddenColor;
  }
  viewer_->Draw();
  return S_OK;
}

HRESULT QORLinetypeToolsFrame::ApplyToStandard() {
  if (!standard_ || standardName_.empty() || !viewer_) return E_FAIL;
  const HRESULT hr = QORSetStandardFromViewer(standard_, standardName_.c_str(), viewer_);
  standard_->NotifyChange();
  return hr;
}

void QORLinetypeToolsFrame::MarkRows() { rows_.Attribute()[0] |= 1u; }

void QORLinetypeToolsFrame::OnSampleClick(int subElement) {
  if (subElement < 0 || subElement >= 2 * LineTypeCount) return;
  const int t = subElement / 2 + 1;
  if (standard_ && context_ && subElement % 2 == 0) {
    // A number text of the standard editor switches its line type's visibility.
    QOR2DLineGP& text = rows_.Primitives()[static_cast<size_t>(subElement)];
    const bool shown = text.colorIndex == kFixedColor || text.colorIndex == kFreeColor;
    text.colorIndex = shown ? kHiddenColor : (t > 8 ? kFreeColor : kFixedColor);
    context_->SetLineTypeVisibility(static_cast<uint16_t>(t), !shown);
    viewer_->Draw();
    return;
  }
  selected_ = static_cast<uint16_t>(t);
  // One chooser at a time: a click while one is open replaces it.
  if (chooser_) {
    QORLinetypeEditorPanel* open = chooser_;
    chooser_ = nullptr;
    open->SetListener(nullptr);
    open->RequestDelayedDestruction();
  }
  chooser_ = new QORLinetypeEditorPanel(this, "LinetypeEditor", 512, selected_);
  chooser_->SetDisplayContext(context_);
  chooser_->SetListener([this](QORLinetypeEditorPanel* panel, QORLinetypeEditorPanel::Notification n) {
    if (panel != chooser_) return;  // a panel this frame let go of
    switch (n) {
      case QORLinetypeEditorPanel::Notification::MonoDimRequest:
        OnMonoDimRequest();
        break;
      case QORLinetypeEditorPanel::Notification::Ok:
        viewer_->Draw();
        panel->RequestDelayedDestruction();
        chooser_ = nullptr;
        break;
      default:  // cancel or close: the panel goes by itself
        chooser_ = nullptr;
        break;
    }
  });
  chooser_->SetVisibility(true);
}

void QORLinetypeToolsFrame::OnMonoDimRequest() {
  if (chooser_) {
    chooser_->RequestDelayedDestruction();
    chooser_ = nullptr;
  }
  if (monoDim_) {
    QORMonoDimEditorPanel* open = monoDim_;
    monoDim_ = nullptr;
    open->SetListener(nullptr);
    open->RequestDelayedDestruction();
  }
  monoDim_ = new QORMonoDimEditorPanel(this, "MonoDimEditor", 512, selected_, context_);
  monoDim_->SetListener([this](QORMonoDimEditorPanel* panel, QORDlgDialog::Action action) {
    if (panel != monoDim_) return;
    if (action == QORDlgDialog::Action::Ok) {
      viewer_->Draw();
      panel->RequestDelayedDestruction();
    }
    monoDim_ = nullptr;
  });
  monoDim_->SetVisibility(true);
}

void QORLinetypeToolsFrame::OnLockChange() {
  const bool locked = lock_->GetState() == 0x40000;
  QORSetLockLinetype(locked ? 1 : 0);
  auto& prims = rows_.Primitives();
  for (size_t i = kFirstLockedPrimitive; i < prims.size(); ++i) SetLook(prims[i], locked);
  viewer_->Draw();
}
