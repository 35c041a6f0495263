#include "QOR2DViewer.h"

#include <algorithm>

QOR2DLineGP::QOR2DLineGP(const float* xy, int count, int kind, int closing)
    : drawKind(kind), closure(closing) {
  if (!xy || count < 1) return;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points.push_back({xy[2 * i], xy[2 * i + 1]});
}

std::vector<float> QOR2DLineGP::GetPoints() const {
  std::vector<float> xy;
  xy.reserve(2 * points.size());
  for (const QORPoint2D& p : points) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  return xy;
}

QOR2DRep::~QOR2DRep() = default;

QOR2DLineGP* QOR2DRep::AddGP(QOR2DLineGP primitive, const QORGraphicAttributes& attributes) {
  primitive.attribute = attributes;
  primitives_.push_back(std::move(primitive));
  return &primitives_.back();
}

bool QOR2DRep::RemoveGP(const QOR2DLineGP* primitive) {
  auto it = std::find_if(primitives_.begin(), primitives_.end(),
                         [primitive](const QOR2DLineGP& p) { return &p == primitive; });
  if (it == primitives_.end()) return false;
  primitives_.erase(it);
  return true;
}

void QOR2DRep::SetColor(int red, int green, int blue, int alpha) {
  rgba_[0] = red;
  rgba_[1] = green;
  rgba_[2] = blue;
  rgba_[3] = alpha;
}

void QOR2DRep::GetColor(int& red, int& green, int& blue, int& alpha) const {
  red = rgba_[0];
  green = rgba_[1];
  blue = rgba_[2];
  alpha = rgba_[3];
}

QOR2DCustomRep* QOR2DCustomRep::CreateRep() { return new QOR2DCustomRep(); }

QOR2DCustomRep::~QOR2DCustomRep() = default;

QOR2DViewer::QOR2DViewer(QORDlgObject* parent, const char* name, int style, int width, int height)
    : QORDlgObject(parent, name, style), width_(width), height_(height) {}

QOR2DViewer::~QOR2DViewer() = default;

void QOR2DViewer::AddRep(QOR2DRep* rep) {
  if (rep && std::find(reps_.begin(), reps_.end(), rep) == reps_.end()) reps_.push_back(rep);
}

void QOR2DViewer::AddFurtiveRep(QOR2DRep* rep) {
  if (rep && std::find(furtive_.begin(), furtive_.end(), rep) == furtive_.end()) furtive_.push_back(rep);
}

bool QOR2DViewer::RemoveRep(QOR2DRep* rep) { return std::erase(reps_, rep) + std::erase(furtive_, rep) > 0; }

void QOR2DViewer::Reframe() {
  ++reframes_;
  bool any = false;
  std::array<float, 4> box{0, 0, 0, 0};
  for (const std::vector<QOR2DRep*>* list : {&reps_, &furtive_})
    for (const QOR2DRep* r : *list)
      for (const QOR2DLineGP& g : r->Primitives())
        for (const QORPoint2D& p : g.points) {
          if (!any) {
            box = {p.x, p.x, p.y, p.y};
            any = true;
          }
          box[0] = std::min(box[0], p.x);
          box[1] = std::max(box[1], p.x);
          box[2] = std::min(box[2], p.y);
          box[3] = std::max(box[3], p.y);
        }
  view_ = box;
}

void QOR2DViewer::AdoptDisplayContext(std::shared_ptr<QORVizDisplayContext> context) {
  ownContext_ = std::move(context);
  context_ = ownContext_.get();
}
