#include "linetype/QORMonoDimEditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "QORLinetypeTable.h"
#include "QORVisualizationRepositories.h"

namespace {

constexpr int kCells = 16;
constexpr int kSetColor = 248, kClearColor = 249;
constexpr float kSegmentLimit = 1000;

void Place(QORDlgObject* widget, int row, int column) { widget->SetGridConstraints(row, column, 1, 1, 0); }

}  // namespace

QORMonoDimEditor::QORMonoDimEditor(QORDlgObject* parent, const char* name, int style, uint16_t index,
                                   QORVizDisplayContext* context)
    : QORDlgFrame(parent, name, style), index_(index), context_(context) {
  QORLinetypeDefinition d;
  if (SUCCEEDED(d.Read(context_, index_)) && d.kind == QORLinetypeGlyphKind) {
    // A glyph line type has no 1D pattern: start from a copy of line type 1.
    QORLinetypeDefinition first;
    if (SUCCEEDED(first.Read(context_, 1))) {
      d = first;
      d.Write(context_, index_);
    }
  }
  mask_ = d.mask;
  factor_ = d.factor == 0 ? 1 : d.factor;
  kind_ = d.kind;
  segmentCount_ = static_cast<uint16_t>(d.segments.size());

  Place(new QORDlgLabel(this, "MonoDimLabel"), 0, 0);
  Place(new QORDlgLabel(this, "MonoDimRatioLabel"), 0, 1);
  auto* cellFrame = new QORDlgFrame(this, "MonoDimFrame");
  Place(cellFrame, 1, 0);
  spinner_ = new QORDlgSpinner(this, "MonoDimRatioSpinner");
  Place(spinner_, 1, 1);
  Place(new QORDlgLabel(this, "MonoDimPreviewLabel"), 2, 0);
  auto* previewFrame = new QORDlgFrame(this, "MonoDimPreviewFrame");
  Place(previewFrame, 3, 0);
  Place(new QORDlgLabel(this, "MonoDimPrintLabel"), 4, 0);
  text_ = new QORDlgEditor(this, "MonoDimPrintEditor");
  Place(text_, 5, 0);

  cellViewer_ = new QOR2DViewer(cellFrame, "MonoDimViewer", 0, 256, 16);
  previewViewer_ = new QOR2DViewer(previewFrame, "MonoDimPreviewViewer", 0, 256, 16);
  for (int k = 0; k < kCells; ++k) {
    QOR2DLineGP cell;
    cell.kind = QOR2DLineGP::Kind::Polygon;
    const float x0 = 16.0f * k, x1 = x0 + 16;
    cell.points = {{x0, 0}, {x1, 0}, {x1, 16}, {x0, 16}};
    cell.colorIndex = (mask_ >> k) & 1 ? kSetColor : kClearColor;
    cells_.Primitives().push_back(cell);
  }
  QOR2DLineGP line;
  line.points = {{0, 8}, {256, 8}};
  line.lineType = index_;
  preview_.Primitives().push_back(line);
  cellViewer_->AddRep(&cells_);
  previewViewer_->AddRep(&preview_);
  previewViewer_->SetDisplayContext(context_);
  cellViewer_->SetViewBox(0, 256, 0, 16);
  previewViewer_->SetViewBox(0, 256, 0, 16);
  manipulator_.SetActivateCallback([this](int cell) { ToggleCell(cell); });

  spinner_->SetRange(1, 255, 254);
  spinner_->SetCurrentValue(factor_);
  spinner_->SetFormat("%3.f");
  spinner_->SetCallback([this](QORDlgObject*) { OnFactor(); });

  std::string printed;
  char value[32];
  for (float s : d.segments) {
    std::snprintf(value, sizeof value, "%6.1f ", s);
    printed += value;
  }
  text_->SetText(QORUnicodeString(printed));
  text_->SetVerifyCallback([this](const QORUnicodeString& t) { return OnSegmentText(t); });
}

QORMonoDimEditor::~QORMonoDimEditor() { manipulator_.RemoveCallbacks(); }

void QORMonoDimEditor::WriteDefinition() {
  QORLinetypeDefinition d{mask_, factor_, kind_, {}};
  d.Write(context_, index_, false);
}

void QORMonoDimEditor::ToggleCell(int cell) {
  if (cell < 0 || cell >= kCells) return;
  mask_ ^= static_cast<uint16_t>(1u << cell);
  cells_.Primitives()[static_cast<size_t>(cell)].colorIndex = (mask_ >> cell) & 1 ? kSetColor : kClearColor;
  WriteDefinition();
  cellViewer_->Draw();
  previewViewer_->Draw();
}

void QORMonoDimEditor::OnFactor() {
  factor_ = static_cast<uint16_t>(std::trunc(spinner_->GetValue()));
  WriteDefinition();
  previewViewer_->Draw();
}

bool QORMonoDimEditor::OnSegmentText(const QORUnicodeString& text) {
  const std::string typed = text.ConvertToChar();
  if (typed.size() > static_cast<size_t>(MaxTextLength)) return false;
  std::vector<float> numbers;
  std::istringstream tokens(typed);
  std::string token;
  while (tokens >> token) {
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    if (!end || *end != '\0') return false;
    numbers.push_back(value);
  }
  // A list that starts with a gap begins with a zero-length dash.
  if (!numbers.empty() && numbers.front() < 0) numbers.insert(numbers.begin(), 0.0f);
  if (numbers.size() > static_cast<size_t>(MaxSegments)) return false;
  for (float n : numbers)
    if (std::fabs(n) > kSegmentLimit) {
      numbers.clear();
      break;
    }
  segmentCount_ = static_cast<uint16_t>(numbers.size());
  QORLinetypeDefinition::WriteSegments(context_, index_, numbers);
  previewViewer_->Draw();
  return true;
}

QORMonoDimEditorPanel::QORMonoDimEditorPanel(QORDlgObject* parent, const char* name, int style,
                                             uint16_t index, QORVizDisplayContext* context)
    : QORDlgDialog(parent, name, style | 0x1441C01), context_(context), index_(index) {
  if (context_) saved_.Read(context_, index_);
  auto* frame = new QORDlgFrame(this, "MonoDimEditorFrame");
  editor_ = new QORMonoDimEditor(frame, "MonoDimEditor", 0, index_, context_);
  SetActionCallback(Action::Ok, [this](QORDlgObject*) {
    if (listener_) listener_(this, Action::Ok);
  });
  SetActionCallback(Action::Cancel, [this](QORDlgObject*) { Restore(Action::Cancel); });
  // Closing the window abandons the edits as Cancel does.
  SetActionCallback(Action::Close, [this](QORDlgObject*) { Restore(Action::Close); });
}

QORMonoDimEditorPanel::~QORMonoDimEditorPanel() = default;

void QORMonoDimEditorPanel::Restore(QORDlgDialog::Action action) {
  if (context_)
    saved_.Write(context_, index_);
  else
    QORRollbackLinetypeRepository();
  if (listener_) listener_(this, action);
  RequestDelayedDestruction();
}
