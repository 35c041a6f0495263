// The kernel's ray-tracing properties follow the renderer's settings.
#include "QORSupport.h"
#include "QORViewerCallLog.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"

HRESULT QORVisRenderingQualityManager::UpdateRayTracingProperties(QORSupport* support) {
  if (!support) return E_POINTER;
  QORVisRayTracingProperties& properties = support->GetRenderingSettings().rayTracing;
  // Hardware mode 1 renders on the graphics card, anything else on the processor.
  properties.hardware.useGPU = QORManageVindralRepository::QORGetHardwareMode() == 1 ? 1 : 0;
  properties.hardware.multiDevice = QORManageVindralRepository::QORGetDistributedRendering() != 0 ? 1 : 0;
  QORViewerCallLog::Record("UpdateRayTracingProperties");
  return S_OK;
}
