#include "QORSupport.h"
#include "QORVisRenderingQualityManager.h"

// Modes 0 to 3 are the settings' highlight styles; the data remembers the
// style and whether it highlights at all.
void QORVisRenderingQualityManager::UpdateHighlightDataFromMode(QORVisHighlightRenderingData& data,
                                                                int mode) {
  data.SetMode(mode);
}

void QORVisRenderingQualityManager::UpdatePreHighlightDataFromMode(QORVisHighlightRenderingData& data,
                                                                   int mode) {
  data.SetMode(mode);
}

HRESULT QORVisRenderingQualityManager::SetHighlightRendering(QORSupport* support, int kind,
                                                             const QORVisHighlightRenderingData& data) {
  if (!support) return E_POINTER;
  if (kind != 0 && kind != 1) return E_INVALIDARG;
  support->SetHighlightRenderingData(kind, data);
  return S_OK;
}

bool QORVisRenderingQualityManager::IsGPUPickingOverridden(QORSupport* support) {
  return support && support->IsGPUPickingOverride();
}
