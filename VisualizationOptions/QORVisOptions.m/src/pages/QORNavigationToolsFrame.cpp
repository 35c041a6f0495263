#include "pages/QORNavigationToolsFrame.h"

#include "frames/QORFlyAndWalkFrame.h"
#include "frames/QORNavigationFrame.h"
#include "frames/QORSelectionFrame.h"

namespace {
constexpr int kOptionFrameStyle = 0xC0001;

void PlaceRow(QORDlgObject* frame, int row) {
  if (frame) frame->SetGridConstraints(row, 0, 1, 1, 30);
}
}  // namespace

QORNavigationToolsFrame::QORNavigationToolsFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  selectionFrame = new QORSelectionFrame(this, "SelFrame", kOptionFrameStyle);
  navigationFrame = new QORNavigationFrame(this, "NavFrame", kOptionFrameStyle);
  flyAndWalkFrame = new QORFlyAndWalkFrame(this, "FWFrame", kOptionFrameStyle);
  mouseSpeedFrame = new QORMouseSpeedFrame(this, "MouseSpeedFrame", kOptionFrameStyle);
  rotationAngleFrame = new QORRotationAngleFrame(this, "RotationAngleFrame", kOptionFrameStyle);
  PlaceRow(selectionFrame, 0);
  PlaceRow(navigationFrame, 1);
  PlaceRow(flyAndWalkFrame, 2);
  PlaceRow(mouseSpeedFrame, 3);
  PlaceRow(rotationAngleFrame, 4);
}

QORNavigationToolsFrame::~QORNavigationToolsFrame() {
  selectionFrame = nullptr;
  navigationFrame = nullptr;
  flyAndWalkFrame = nullptr;
  mouseSpeedFrame = nullptr;
  rotationAngleFrame = nullptr;
}

#define QOR_FORWARD(Op, Type, frame)             \
  void QORNavigationToolsFrame::Op(Type value) { \
    if (frame) frame->Op(value);                 \
  }

QOR_FORWARD(SetOtherSelectionTimeoutActivity, unsigned int, selectionFrame)
QOR_FORWARD(SetOtherSelectionTimeout, float, selectionFrame)
QOR_FORWARD(SetPreSelectionMode, int, selectionFrame)
QOR_FORWARD(SetPreSelNavigatorStartedByArrowKeys, int, selectionFrame)
QOR_FORWARD(SetHighlightActivation, int, selectionFrame)
QOR_FORWARD(SetNoZBufferSelectionMode, int, selectionFrame)
QOR_FORWARD(SetBoundingBoxSelectionMode, int, selectionFrame)
QOR_FORWARD(SetMaxSelectionMove, int, selectionFrame)
QOR_FORWARD(SetDisplayDrillList, int, selectionFrame)
QOR_FORWARD(SetAuxiliaryDrillViewer, int, selectionFrame)
QOR_FORWARD(SetFaceHLDrill, int, selectionFrame)
QOR_FORWARD(SetDisplayImmersiveDrillViewer, int, selectionFrame)
QOR_FORWARD(SetGravity, int, navigationFrame)
QOR_FORWARD(SetGravityAxis, int, navigationFrame)
QOR_FORWARD(SetFollowGroundMode, int, navigationFrame)
QOR_FORWARD(SetFollowGroundAltitude, float, navigationFrame)
QOR_FORWARD(SetViewpointAnimationMode, int, navigationFrame)
QOR_FORWARD(SetRotationSphereMode, int, navigationFrame)
QOR_FORWARD(SetMouseFreeMode, int, flyAndWalkFrame)
QOR_FORWARD(SetNavigIconMode, int, flyAndWalkFrame)
QOR_FORWARD(SetFlyCollisionMode, int, flyAndWalkFrame)
QOR_FORWARD(SetFlyCollisionType, int, flyAndWalkFrame)
QOR_FORWARD(SetFlyCollisionSphereRadius, float, flyAndWalkFrame)
QOR_FORWARD(SetFlySpeedMode, int, flyAndWalkFrame)
QOR_FORWARD(SetFlySpeed, int, flyAndWalkFrame)
QOR_FORWARD(SetMouseSpeedValue, int, mouseSpeedFrame)
QOR_FORWARD(SetKeyboardRotationAngleValue, int, rotationAngleFrame)

#undef QOR_FORWARD
