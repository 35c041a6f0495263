#include "QORVidCtl2DViewer.h"

#include <algorithm>

QOR2DLineGP::QOR2DLineGP(const float* points, int count, int kind, int closure)
    : kind_(kind), closure_(closure) {
  if (!points || count < 1) return;
  points_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points_.push_back({points[2 * i], points[2 * i + 1]});
}

// Defined here so that the class's virtual table lives in this library only.
QOR2DLineGP::~QOR2DLineGP() = default;

QOR2DTextGP::QOR2DTextGP(const char* text, float x, float y)
    : QOR2DLineGP(std::array<float, 2>{x, y}.data(), 1, 0, 0), text_(text ? text : "") {}

QOR2DCustomRep* QOR2DCustomRep::CreateRep() { return new QOR2DCustomRep(); }

QOR2DCustomRep::~QOR2DCustomRep() {
  for (Item& i : items_) delete i.primitive;
}

void QOR2DCustomRep::AddGP(QOR2DLineGP* primitive, const QORGraphicAttributes& attributes) {
  if (primitive) items_.push_back({primitive, attributes});
}

bool QOR2DCustomRep::RemoveGP(QOR2DLineGP* primitive) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [primitive](const Item& i) { return i.primitive == primitive; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

QORVidHiddenViewer::~QORVidHiddenViewer() {
  for (QOR2DCustomRep* r : reps_) r->Release();
}

void QORVidHiddenViewer::AddRep(QOR2DCustomRep* rep) {
  if (!rep || std::find(reps_.begin(), reps_.end(), rep) != reps_.end()) return;
  rep->AddRef();
  reps_.push_back(rep);
}

bool QORVidHiddenViewer::RemoveRep(QOR2DCustomRep* rep) {
  auto it = std::find(reps_.begin(), reps_.end(), rep);
  if (it == reps_.end()) return false;
  reps_.erase(it);
  rep->Release();
  return true;
}

void QORVidHiddenViewer::Reframe() {
  ++reframes_;
  bool any = false;
  std::array<float, 4> box{0, 0, 0, 0};
  for (QOR2DCustomRep* r : reps_)
    for (int g = 0; g < r->GetGPCount(); ++g)
      for (int p = 0; p < r->GetGP(g)->GetPointCount(); ++p) {
        const auto pt = r->GetGP(g)->GetPoint(p);
        if (!any) {
          box = {pt[0], pt[0], pt[1], pt[1]};
          any = true;
        }
        box[0] = std::min(box[0], pt[0]);
        box[1] = std::max(box[1], pt[0]);
        box[2] = std::min(box[2], pt[1]);
        box[3] = std::max(box[3], pt[1]);
      }
  framed_ = box;
}

QORVidCtlViewerBase::QORVidCtlViewerBase() : viewer_(std::make_unique<QORVidHiddenViewer>()) {}
QORVidCtlViewerBase::~QORVidCtlViewerBase() = default;
QORVidCtl2DViewer::~QORVidCtl2DViewer() = default;
