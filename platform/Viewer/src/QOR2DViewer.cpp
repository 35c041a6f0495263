#include "QOR2DViewer.h"

#include <algorithm>

QOR2DLine::QOR2DLine(const float* xy, int count, int kind, int closure) : kind_(kind), closure_(closure) {
  if (xy && count > 0) xy_.assign(xy, xy + 2 * count);
}

void QOR2DBagRep::AddPrimitive(std::unique_ptr<QOR2DLine> line, uint32_t first, uint32_t second) {
  if (line) entries_.push_back({std::move(line), {first, second}});
}

std::unique_ptr<QOR2DLine> QOR2DBagRep::RemovePrimitive(const QOR2DLine* line) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.line.get() == line; });
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<QOR2DLine> out = std::move(it->line);
  entries_.erase(it);
  return out;
}

void QOR2DBagRep::SetColor(int red, int green, int blue, int alpha) {
  rgba_[0] = red;
  rgba_[1] = green;
  rgba_[2] = blue;
  rgba_[3] = alpha;
}

void QOR2DBagRep::GetColor(int& red, int& green, int& blue, int& alpha) const {
  red = rgba_[0];
  green = rgba_[1];
  blue = rgba_[2];
  alpha = rgba_[3];
}

QOR2DViewer::QOR2DViewer(QORDlgObject* parent, const char* name, int style, int width, int height)
    : QORDlgObject(parent, name, style), width_(width), height_(height) {}

QOR2DViewer::~QOR2DViewer() = default;

void QOR2DViewer::AddRep(QOR2DBagRep* rep) {
  if (rep && std::find(reps_.begin(), reps_.end(), rep) == reps_.end()) reps_.push_back(rep);
}

void QOR2DViewer::AddFurtiveRep(QOR2DBagRep* rep) {
  if (rep && std::find(furtive_.begin(), furtive_.end(), rep) == furtive_.end()) furtive_.push_back(rep);
}

void QOR2DViewer::RemoveRep(QOR2DBagRep* rep) {
  std::erase(reps_, rep);
  std::erase(furtive_, rep);
}

void QOR2DViewer::Reframe(float xmin, float xmax, float ymin, float ymax) {
  frame_[0] = xmin;
  frame_[1] = xmax;
  frame_[2] = ymin;
  frame_[3] = ymax;
}

void QOR2DViewer::GetFrame(float& xmin, float& xmax, float& ymin, float& ymax) const {
  xmin = frame_[0];
  xmax = frame_[1];
  ymin = frame_[2];
  ymax = frame_[3];
}

void QOR2DViewer::SetBackgroundColor(float red, float green, float blue) {
  background_[0] = red;
  background_[1] = green;
  background_[2] = blue;
}

void QOR2DViewer::GetBackgroundColor(float& red, float& green, float& blue) const {
  red = background_[0];
  green = background_[1];
  blue = background_[2];
}
