#include "QORVisInnerServices.h"

#include "QORMetaClassKind.h"
#include "vSupport.h"

namespace {

// The layer codes the support keeps its engines under.
constexpr int kFirstLayer = 2;
constexpr int kSecondLayer = 3;

int LayerCode(QORVisInnerServices::EViewpointType type) {
  return type == QORVisInnerServices::eSecondViewpointLayer ? kSecondLayer : kFirstLayer;
}

// Modes and the support's engine codes map onto each other the same way in
// both directions.
int SwapEngine(int value) {
  switch (value) {
    case 0:
      return 0;
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return -1;
  }
}

bool IsGraphicWindow(const QORSupport& support) {
  return QORIsAKindOf(support.GetMetaObject(), QORGraphicWindow::MetaObject());
}

}  // namespace

QORVisInnerServices& QORVisInnerServices::operator=(const QORVisInnerServices&) { return *this; }

int QORVisInnerServices::AddBeginingDrawCB(QORBaseUnknown* subscriber, QORGraphicWindow* window,
                                           QORSubscriberMethod method, void* data) {
  if (!window) return 0;
  try {
    return AddCallback(subscriber, window, QORGraphicWindow::GRAPHICWINDOW_BEGINING_DRAW(), method, data);
  } catch (...) {
    return 0;
  }
}

void QORVisInnerServices::RemoveBeginingDrawCB(QORBaseUnknown* subscriber, QORGraphicWindow* window,
                                               void* data) {
  if (window) RemoveCallbacksOn(subscriber, window, QORGraphicWindow::GRAPHICWINDOW_BEGINING_DRAW(), data);
}

void QORVisInnerServices::ForceSpriteDeactivation(QORSupport& support, bool force) {
  support.GetLetter()->ForceSpritesDeactivation(force ? 1 : 0);
}

QORVisInnerServices::ERenderEngineMode QORVisInnerServices::GetRenderEngineMode(QORSupport& support,
                                                                                EViewpointType type) {
  if (!IsGraphicWindow(support)) return eRenderEngine2;
  const int mode = SwapEngine(support.GetLayerEngineCode(LayerCode(type)));
  return mode < 0 ? eRenderEngine2 : static_cast<ERenderEngineMode>(mode);
}

void QORVisInnerServices::SetRenderEngineMode(QORSupport& support, EViewpointType type,
                                              ERenderEngineMode mode) {
  if (!IsGraphicWindow(support)) return;
  try {
    if (const int code = SwapEngine(mode); code >= 0) support.SetLayerEngineCode(LayerCode(type), code);
    QORVisualizationScheduler::GetInstance()->DrawRequest(&support);
  } catch (...) {
    // Out of memory for the layer's code or the request: the window keeps
    // its engine or is drawn with the new one at its next draw.
  }
}
