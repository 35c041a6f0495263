#include "linetype/QORLinetypeEditor.h"

#include <cmath>
#include <cstdio>

#include "QORFont.h"
#include "QORLinetypeTable.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORBiDimEditor.h"

namespace {

constexpr int kSelectionColor = 251;
constexpr float kRowStart = 125, kRowEnd = 245;

float RowY(int glyph) { return -8.0f * static_cast<float>(glyph - 1); }

}  // namespace

QORLinetypeEditor::QORLinetypeEditor(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  auto* monoLabel = new QORDlgLabel(this, "MonoDimLabel");
  monoLabel->SetGridConstraints(0, 0, 1, 1, 0);
  button_ = new QORDlgPushButton(this, "MonoDimButton");
  button_->SetGridConstraints(1, 0, 1, 1, 0);
  button_->SetCallback([this](QORDlgObject*) {
    if (monoDimRequest_) monoDimRequest_();
  });
  auto* biLabel = new QORDlgLabel(this, "BiDimLabel");
  biLabel->SetGridConstraints(2, 0, 1, 1, 0);
  auto* biFrame = new QORDlgFrame(this, "BiDimFrame");
  biFrame->SetGridConstraints(3, 0, 1, 1, 0);
  SetGridRowResizable(0);
  viewer_ = new QOR2DViewer(biFrame, "BiLineViewer", 0, 350, 350);
  BuildRows();
  rows_.SetBoundingBox(105, 245, -2040, 5);
  viewer_->AddRep(&rows_);
  viewer_->AddRep(&selection_);
  viewer_->SetViewBox(104, 246, -144, 5);
  manipulator_.SetActivateCallback([this](int i) { Pick(i); });
  manipulator_.SetEditCallback([this](int i) { OpenBiDim(i); });
}

QORLinetypeEditor::~QORLinetypeEditor() {
  manipulator_.RemoveCallbacks();
  button_->SetCallback(nullptr);
  CloseBiDim();
}

void QORLinetypeEditor::BuildRows() {
  auto& prims = rows_.Primitives();
  prims.clear();
  const QORFont* font = QORFont::sGetFont("LINE.font", -1, 1);
  char number[16];
  for (int g = 1; g <= GlyphCount; ++g) {
    const float y = RowY(g);
    QOR2DLineGP label;
    label.kind = QOR2DLineGP::Kind::Text;
    std::snprintf(number, sizeof number, "%d -", g);
    label.text = number;
    label.points = {{105, y}};
    prims.push_back(label);

    // As many copies of the glyph as fit 120 units, stretched to fill them.
    const int width = font ? font->GetGlyphWidth(g) : 0;
    int copies = width > 0 ? static_cast<int>(std::lround(120.0 / width)) : 1;
    if (copies < 1) copies = 1;
    QOR2DLineGP sample;
    sample.kind = QOR2DLineGP::Kind::Text;
    sample.font = "LINE.font";
    sample.text.assign(static_cast<size_t>(copies), static_cast<char>(g));
    sample.points = {{kRowStart, y}};
    sample.stretch = width > 0 ? static_cast<float>((kRowEnd - kRowStart) / (copies * width)) : 1.0f;
    prims.push_back(sample);

    QOR2DLineGP ends;
    ends.kind = QOR2DLineGP::Kind::Markers;
    ends.points = {{kRowStart, y}, {kRowEnd, y}};
    prims.push_back(ends);
  }
}

void QORLinetypeEditor::SetDisplayContext(QORVizDisplayContext* context) {
  context_ = context;
  if (biDimPanel_) biDimPanel_->SetDisplayContext(context);
}

void QORLinetypeEditor::Pick(int subElement) {
  if (subElement < 0 || subElement >= 3 * GlyphCount) return;
  selected_ = static_cast<uint16_t>(subElement / 3 + 1);
  const float y = RowY(selected_);
  QOR2DLineGP box;
  box.kind = QOR2DLineGP::Kind::Polygon;
  box.points = {{100, y - 4}, {250, y - 4}, {250, y + 4}, {100, y + 4}};
  box.colorIndex = kSelectionColor;
  selection_.Primitives().assign(1, box);
  viewer_->Draw();
}

void QORLinetypeEditor::OpenBiDim(int subElement) {
  Pick(subElement);
  if (selected_ == 0) return;
  CloseBiDim();
  biDimPanel_ = new QORBiDimEditorPanel(this, "BiDimEditor", 512, selected_);
  biDimPanel_->SetDisplayContext(context_);
  biDimPanel_->SetListener([this](QORBiDimEditorPanel* panel, QORDlgDialog::Action action) {
    if (panel != biDimPanel_) return;
    if (action == QORDlgDialog::Action::Ok) {
      // The glyph was written: show the reloaded font.
      BuildRows();
      viewer_->Draw();
      panel->RequestDelayedDestruction();
    }
    // Cancel and close: the panel asked for its own destruction. The
    // listener runs inside the panel, so the panel stays intact until the
    // toolkit's idle step.
    biDimPanel_ = nullptr;
  });
  biDimPanel_->SetVisibility(true);
}

void QORLinetypeEditor::CloseBiDim() {
  if (!biDimPanel_) return;
  biDimPanel_->SetListener(nullptr);
  delete biDimPanel_;
  biDimPanel_ = nullptr;
}

QORLinetypeEditorPanel::QORLinetypeEditorPanel(QORDlgObject* parent, const char* name, int style,
                                               uint16_t index)
    : QORDlgDialog(parent, name, style | 0x1441C01), index_(index) {
  auto* frame = new QORDlgFrame(this, "LinetypeEditorFrame");
  chooser_ = new QORLinetypeEditor(frame, "LinetypeEditor");
  chooser_->SetMonoDimRequestListener([this]() { PassOn(Notification::MonoDimRequest); });
  SetActionCallback(Action::Ok, [this](QORDlgObject*) {
    // Confirmed before any pick: the line type keeps its definition.
    if (const uint16_t glyph = chooser_->GetSelectedGlyph()) {
      if (context_)
        context_->SetLinetype(index_, glyph, 0, QORLinetypeGlyphKind);
      else
        QORSetLinetype(index_, glyph, 0, QORLinetypeGlyphKind);
    }
    PassOn(Notification::Ok);
  });
  SetActionCallback(Action::Cancel, [this](QORDlgObject*) {
    PassOn(Notification::Cancel);
    RequestDelayedDestruction();
  });
  SetActionCallback(Action::Close, [this](QORDlgObject*) {
    PassOn(Notification::Close);
    RequestDelayedDestruction();
  });
}

QORLinetypeEditorPanel::~QORLinetypeEditorPanel() = default;

void QORLinetypeEditorPanel::SetDisplayContext(QORVizDisplayContext* context) {
  context_ = context;
  chooser_->SetDisplayContext(context);
}
