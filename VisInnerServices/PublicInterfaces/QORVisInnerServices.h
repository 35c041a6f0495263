// Services of the visualization kernel for outside callers: begin-draw
// callbacks of a graphic window, sprite deactivation and the render engine of
// a support's viewpoint layers.
#pragma once

#include "QORCallback.h"
#include "QORGraphicWindow.h"
#include "QORSupport.h"
#include "VisInnerServicesExport.h"

class VIS_INNER_SERVICES_API QORVisInnerServices {
 public:
  enum ERenderEngineMode {
    eRenderEngineDefault = 0,
    eRenderEngine1 = 1,
    eRenderEngine2 = 2,
    eRenderEngine3 = 3
  };
  // 1 is the second viewpoint layer; every other value the first.
  enum EViewpointType { eFirstViewpointLayer = 0, eSecondViewpointLayer = 1 };

  QORVisInnerServices() = default;
  QORVisInnerServices(const QORVisInnerServices&) = default;
  // Nothing to assign: gives the object itself.
  QORVisInnerServices& operator=(const QORVisInnerServices&);

  // Has method of subscriber called with data at the start of every draw of
  // window; the callback's identifier, or 0 (nothing subscribed) for a null
  // window or when memory runs out.
  static int AddBeginingDrawCB(QORBaseUnknown* subscriber, QORGraphicWindow* window,
                               QORSubscriberMethod method, void* data);
  static void RemoveBeginingDrawCB(QORBaseUnknown* subscriber, QORGraphicWindow* window, void* data);

  static void ForceSpriteDeactivation(QORSupport& support, bool force);

  // The render engine of the layer; 2 for a support that is not a graphic
  // window or a layer code the kernel does not know.
  static ERenderEngineMode GetRenderEngineMode(QORSupport& support, EViewpointType type);
  // Stores the layer's engine (a mode outside 0 to 3 stores nothing) and asks
  // for a redraw of a graphic window; does nothing on another support. When
  // memory runs out, the engine may stay unstored and no redraw be asked.
  static void SetRenderEngineMode(QORSupport& support, EViewpointType type, ERenderEngineMode mode);
};
