// The 2D viewer control of the styled user interface: it shows the
// kernel's 2D viewer (QOR2DViewer.h), hidden inside the control.
#pragma once

#include <memory>

#include "QOR2DViewer.h"
#include "QORStyledExport.h"
#include "QORVidCtl.h"

class QOR_STYLED_API QORVidCtlViewerBase : public QORVidCtl {
 public:
  QORVidCtlViewerBase();
  // The viewer the control shows (owned by the control); never null.
  QOR2DViewer* GetHiddenViewer() const { return viewer_.get(); }
  // Reframes the hidden viewer.
  void Reframe() { viewer_->Reframe(); }

 protected:
  ~QORVidCtlViewerBase() override;

 private:
  std::unique_ptr<QOR2DViewer> viewer_;
};

class QOR_STYLED_API QORVidCtl2DViewer : public QORVidCtlViewerBase {
 protected:
  ~QORVidCtl2DViewer() override;
};
