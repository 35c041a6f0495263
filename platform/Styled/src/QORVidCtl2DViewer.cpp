#include "QORVidCtl2DViewer.h"

QORVidCtlViewerBase::QORVidCtlViewerBase() : viewer_(std::make_unique<QOR2DViewer>(nullptr, "", 0, 0, 0)) {}
QORVidCtlViewerBase::~QORVidCtlViewerBase() = default;
QORVidCtl2DViewer::~QORVidCtl2DViewer() = default;
