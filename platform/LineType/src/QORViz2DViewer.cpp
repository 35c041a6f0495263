#include "QORViz2DViewer.h"

#include <algorithm>

#include "QORVizDisplayContext.h"

QORViz2DViewer::QORViz2DViewer(QORDlgObject* parent, const char* name, int width, int height)
    : QORDlgObject(parent, name), width_(width), height_(height) {}

QORViz2DViewer::~QORViz2DViewer() = default;

QORVizDisplayContext* QORViz2DViewer::CreateOwnDisplayContext() {
  if (!ownContext_) ownContext_ = std::make_unique<QORVizDisplayContext>();
  context_ = ownContext_.get();
  return context_;
}

void QORViz2DViewer::AddRep(QORCustomRep* rep) {
  if (rep && std::find(reps_.begin(), reps_.end(), rep) == reps_.end()) reps_.push_back(rep);
}

void QORViz2DViewer::RemoveRep(QORCustomRep* rep) {
  reps_.erase(std::remove(reps_.begin(), reps_.end(), rep), reps_.end());
}
