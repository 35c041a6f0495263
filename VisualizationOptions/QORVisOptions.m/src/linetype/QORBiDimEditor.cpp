#include "linetype/QORBiDimEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "linetype/QORLineFontWriter.h"

namespace {

constexpr int kStep = 63;
constexpr int kMarker = 128;
constexpr float kXMin = 0, kXMax = 1000, kYMin = -500, kYMax = 500;

bool InArea(const QORPoint2D& p) { return p.x >= kXMin && p.x <= kXMax && p.y >= kYMin && p.y <= kYMax; }

float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

QOR2DLineGP Line(std::vector<QORPoint2D> points) {
  QOR2DLineGP p;
  p.kind = QOR2DLineGP::Kind::Line;
  p.points = std::move(points);
  return p;
}

std::string Number(float v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
  return text;
}

}  // namespace

QORBiDimEditor::QORBiDimEditor(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  auto* main = new QORDlgFrame(this, "mainFrame");
  auto* control = new QORDlgFrame(main, "controlFrame");
  auto* viewerFrame = new QORDlgFrame(main, "viewerFrame");
  auto* reset = new QORDlgPushButton(control, "Reset");
  reset->SetIconName("dismiss");
  reset->SetCallback([this](QORDlgObject*) { Reset(); });
  auto* del = new QORDlgPushButton(control, "Delete");
  del->SetIconName("I_Undo");
  del->SetCallback([this](QORDlgObject*) { Delete(); });
  auto* reframe = new QORDlgPushButton(control, "Reframe");
  reframe->SetIconName("I_Reframe");
  reframe->SetCallback([this](QORDlgObject*) { Reframe(); });

  viewer_ = new QOR2DViewer(viewerFrame, "BiDimViewer", 0, 400, 400);
  current_.reserve(250);
  // Axes: arrows of length 10 from the origin, labelled "H" and "V".
  axes_.Primitives().push_back(Line({{0, 0}, {10, 0}}));
  axes_.Primitives().push_back(Line({{0, 0}, {0, 10}}));
  for (const auto& [label, at] : {std::pair{"H", QORPoint2D{10, 0}}, std::pair{"V", QORPoint2D{0, 10}}}) {
    QOR2DLineGP text;
    text.kind = QOR2DLineGP::Kind::Text;
    text.text = label;
    text.points = {at};
    axes_.Primitives().push_back(text);
  }
  for (QOR2DRep* rep : {&grid_, &axes_, &markers_, &rubber_, &guides_, &currentLine_}) viewer_->AddRep(rep);
  BuildGrid();
  viewer_->SetMoveCallback([this](float x, float y) { OnMove(x, y); });
  viewer_->SetActivateCallback([this]() { OnClick(); });
  viewer_->SetEditCallback([this]() {
    OnClick();
    Finish();
  });
  viewer_->SetContextCallback([this]() { Finish(); });
  viewer_->SetEndManipulationCallback([this]() { BuildGrid(); });
  Reframe();
}

QORBiDimEditor::~QORBiDimEditor() {
  // The viewer is a child widget, deleted by the base after this body.
  viewer_->SetMoveCallback(nullptr);
  viewer_->SetActivateCallback(nullptr);
  viewer_->SetEditCallback(nullptr);
  viewer_->SetContextCallback(nullptr);
  viewer_->SetEndManipulationCallback(nullptr);
}

void QORBiDimEditor::BuildGrid() {
  auto& lines = grid_.Primitives();
  lines.clear();
  const bool fine = viewer_->GetScaleProduct() <= 0.5;
  const int step = fine ? 1 : 10;
  for (int v = -500; v <= 500; v += step) {
    lines.push_back(Line({{static_cast<float>(v), -500}, {static_cast<float>(v), 500}}));
    lines.push_back(Line({{-500, static_cast<float>(v)}, {500, static_cast<float>(v)}}));
  }
}

void QORBiDimEditor::OnMove(float x, float y) {
  guides_.Primitives().clear();
  cursorPoint_ = {RoundHalfUp(x), RoundHalfUp(y)};
  if (!InArea(cursorPoint_)) {
    viewer_->SetCursor(15);
    cursor_.outOfArea = true;
  } else {
    viewer_->SetCursor(1);
    cursor_.outOfArea = false;
    cursor_.point = cursorPoint_;
    cursor_.xText = Number(cursorPoint_.x);
    cursor_.yText = Number(cursorPoint_.y);
  }
  if (std::fabs(x) <= 0.5f) guides_.Primitives().push_back(Line({{0, -500}, {0, 500}}));
  if (std::fabs(y) <= 0.5f) guides_.Primitives().push_back(Line({{-500, 0}, {500, 0}}));
  cursor_.onPoint = std::any_of(current_.begin(), current_.end(), [&](const QORPoint2D& p) {
    return std::fabs(p.x - x) <= 0.5f && std::fabs(p.y - y) <= 0.5f;
  });
  rubber_.Primitives().clear();
  if (started_) rubber_.Primitives().push_back(Line({lastClicked_, cursorPoint_}));
  viewer_->Draw();
}

void QORBiDimEditor::OnClick() {
  if (!InArea(cursorPoint_)) return;
  if (!current_.empty() && current_.back() == cursorPoint_) return;
  if (current_.empty()) {
    current_.push_back(cursorPoint_);
    started_ = true;
  } else {
    AddSegmentPoints(current_.back(), cursorPoint_);
  }
  lastClicked_ = cursorPoint_;
  ShowCurrent();
  viewer_->Draw();
}

void QORBiDimEditor::AddSegmentPoints(const QORPoint2D& from, const QORPoint2D& to) {
  QORPoint2D at = from;
  for (;;) {
    const float dx = to.x - at.x, dy = to.y - at.y;
    if (std::ceil(std::fabs(dx) / kStep) <= 1 && std::ceil(std::fabs(dy) / kStep) <= 1) break;
    // The slope is taken toward the end from each inserted point, so the
    // steps never pass it.
    const float stepX = dx >= 0 ? kStep : -kStep, stepY = dy >= 0 ? kStep : -kStep;
    QORPoint2D next = at;
    if (dx != 0 && std::fabs(dy / dx) <= 1) {
      next.x += stepX;
      next.y += std::floor(dy / dx * stepX);
    } else {
      next.y += stepY;
      if (dx != 0) next.x += std::floor(stepY / (dy / dx));
    }
    current_.push_back(next);
    at = next;
  }
  current_.push_back(to);
}

void QORBiDimEditor::ShowCurrent() {
  markers_.Primitives().clear();
  QOR2DLineGP marks;
  marks.kind = QOR2DLineGP::Kind::Markers;
  marks.points = current_;
  markers_.Primitives().push_back(marks);
  currentLine_.Primitives().clear();
  if (current_.size() > 1) currentLine_.Primitives().push_back(Line(current_));
}

void QORBiDimEditor::Finish() {
  markers_.Primitives().clear();
  rubber_.Primitives().clear();
  if (!currentLine_.Primitives().empty()) {
    if (!strokes_) {
      strokes_ = std::make_unique<QOR2DRep>();
      viewer_->AddRep(strokes_.get());
    }
    strokes_->Primitives().push_back(currentLine_.Primitives().back());
    currentLine_.Primitives().clear();
  }
  current_.clear();
  started_ = false;
  viewer_->Draw();
}

void QORBiDimEditor::Delete() {
  Finish();
  if (strokes_ && !strokes_->Primitives().empty()) strokes_->Primitives().pop_back();
  viewer_->Draw();
}

void QORBiDimEditor::Reset() {
  Finish();
  if (strokes_) {
    viewer_->RemoveRep(strokes_.get());
    strokes_.reset();
  }
  viewer_->Draw();
}

void QORBiDimEditor::Reframe() {
  if (strokes_ && !strokes_->Primitives().empty()) {
    int xMin, xMax, yMin, yMax;
    GetBounds(xMin, xMax, yMin, yMax);
    const float box[4] = {xMin - 1.0f, xMax + 1.0f, yMin - 1.0f, yMax + 1.0f};
    strokes_->SetBoundingBox(box[0], box[1], box[2], box[3]);
    viewer_->SetViewBox(box[0], box[1], box[2], box[3]);
  } else {
    viewer_->SetViewBox(0, 40, -20, 20);
  }
  viewer_->Draw();
}

std::vector<QORBiDimEditor::Stroke> QORBiDimEditor::GetStrokes() const {
  std::vector<Stroke> strokes;
  if (strokes_)
    for (const QOR2DLineGP& p : strokes_->Primitives()) strokes.push_back(p.points);
  return strokes;
}

void QORBiDimEditor::GetBounds(int& xMin, int& xMax, int& yMin, int& yMax) const {
  const std::vector<Stroke> strokes = GetStrokes();
  if (strokes.empty()) {
    xMin = xMax = yMin = yMax = 0;
    return;
  }
  float b[4] = {99999, -99999, 99999, -99999};
  for (const Stroke& s : strokes)
    for (const QORPoint2D& p : s) {
      b[0] = std::min(b[0], p.x);
      b[1] = std::max(b[1], p.x);
      b[2] = std::min(b[2], p.y);
      b[3] = std::max(b[3], p.y);
    }
  xMin = static_cast<int>(b[0]);
  xMax = static_cast<int>(b[1]);
  yMin = static_cast<int>(b[2]);
  yMax = static_cast<int>(b[3]);
}

std::vector<int32_t> QORBiDimEditor::EncodeStrokes(const std::vector<Stroke>& strokes) {
  std::vector<int32_t> out;
  auto pair = [&out](int dx, int dy) {
    out.push_back(dx);
    out.push_back(dy);
  };
  int minY = 0, maxY = 0;
  bool any = false;
  for (const Stroke& s : strokes)
    for (const QORPoint2D& p : s) {
      const int y = static_cast<int>(p.y);
      minY = any ? std::min(minY, y) : y;
      maxY = any ? std::max(maxY, y) : y;
      any = true;
    }
  int px = 0, py = 0;
  bool first = true;
  for (const Stroke& s : strokes) {
    if (s.empty()) continue;
    const int x = static_cast<int>(s[0].x), y = static_cast<int>(s[0].y);
    if (first) {
      first = false;
      pair(0, 0);
      pair(0, 0);
      int rest = x;
      if (rest >= 64) {
        for (int steps = (rest - 64) / kStep + 1; steps > 0; --steps) {
          pair(kMarker, 0);
          pair(kStep, 0);
          rest -= kStep;
        }
      }
      if (rest != 0) {
        pair(kMarker, 0);
        pair(rest, 0);
      }
      const int base = (minY >= 1 || (maxY >= 0 && maxY + minY > 0)) ? maxY : minY;
      int v = y + base;
      while (v < -kStep || v > kStep) {
        const int step = v > 0 ? kStep : -kStep;
        pair(kMarker, 0);
        pair(0, step);
        v -= step;
      }
      if (v != 0) {
        pair(kMarker, 0);
        pair(0, v);
      }
    } else if (std::abs(x - px) < 64 && std::abs(y - py) < 64) {
      pair(x - px, y - py);
    } else {
      const int sx = x - px >= 1 ? kStep : -kStep, sy = y - py >= 1 ? kStep : -kStep;
      const int nx = std::abs(x - px) / kStep, ny = std::abs(y - py) / kStep;
      int penX = px, penY = py;
      for (int i = 0; i < nx; ++i) {
        pair(sx, 0);
        pair(kMarker, 0);
        penX += sx;
      }
      pair(x - penX, 0);
      for (int i = 0; i < ny; ++i) {
        pair(kMarker, 0);
        pair(0, sy);
        penY += sy;
      }
      pair(kMarker, 0);
      pair(0, y - penY);
    }
    px = x;
    py = y;
    for (size_t i = 1; i < s.size(); ++i) {
      const int nx = static_cast<int>(s[i].x), ny = static_cast<int>(s[i].y);
      pair(nx - px, ny - py);
      px = nx;
      py = ny;
    }
    pair(kMarker, 0);
  }
  return out;
}

bool QORBiDimEditor::GetGlyph(std::vector<int32_t>& pairs) const {
  if (!strokes_) return false;
  std::vector<int32_t> encoded = EncodeStrokes(GetStrokes());
  // The closing marker is neither counted nor written.
  if (encoded.size() >= 2) encoded.resize(encoded.size() - 2);
  if (encoded.size() / 2 > static_cast<size_t>(QORLineFontWriter::MaxPairs)) return false;
  pairs = std::move(encoded);
  return true;
}

QORBiDimEditorPanel::QORBiDimEditorPanel(QORDlgObject* parent, const char* name, int style, uint16_t glyph)
    : QORDlgDialog(parent, name, style | 0x1441C01), glyph_(glyph) {
  auto* frame = new QORDlgFrame(this, "BiDimEditorFrame");
  editor_ = new QORBiDimEditor(frame, "BiDimEditor");
  SetActionCallback(Action::Ok, [this](QORDlgObject*) { OnOk(); });
  SetActionCallback(Action::Cancel, [this](QORDlgObject*) {
    PassOn(Action::Cancel);
    RequestDelayedDestruction();
  });
  SetActionCallback(Action::Close, [this](QORDlgObject*) {
    PassOn(Action::Close);
    RequestDelayedDestruction();
  });
}

QORBiDimEditorPanel::~QORBiDimEditorPanel() = default;

void QORBiDimEditorPanel::OnOk() {
  std::vector<int32_t> pairs;
  bool passOn = true;
  lastWrite_ =
      editor_->GetGlyph(pairs) ? QORLineFontWriter::Update(glyph_, &pairs, context_, passOn) : S_FALSE;
  if (passOn) PassOn(Action::Ok);
}
