#include "QORVisRenderingQualityManager.h"

#include "QORSupport.h"

QORVisInfiniteEnvironment::~QORVisInfiniteEnvironment() = default;

QORVisAmbiance* QORVisAmbiance::Create() { return new QORVisAmbiance(); }
QORVisAmbiance::~QORVisAmbiance() = default;

QORVisPostEffects* QORVisPostEffects::Create() { return new QORVisPostEffects(); }
QORVisPostEffects::~QORVisPostEffects() = default;

QORVisInfiniteEnvironment* QORVisRenderingQualityManager::CloneInfiniteEnvironment(QORSupport* support, int) {
  return support ? new QORVisInfiniteEnvironment(support->GetRenderingSettings().environment) : nullptr;
}

const QORVisRayTracingProperties& QORVisRenderingQualityManager::GetRayTracingProperties(
    QORSupport* support) {
  static const QORVisRayTracingProperties defaults;
  return support ? support->GetRenderingSettings().rayTracing : defaults;
}

HRESULT QORVisRenderingQualityManager::GetAmbiance(QORSupport* support, QORVisAmbiance* ambiance, int) {
  if (!support || !ambiance) return E_POINTER;
  ambiance->intensity = support->GetRenderingSettings().ambianceIntensity;
  return S_OK;
}

HRESULT QORVisRenderingQualityManager::GetPostEffects(QORSupport* support, QORVisPostEffects* postEffects) {
  if (!support || !postEffects) return E_POINTER;
  const QORVisRenderingSettings& settings = support->GetRenderingSettings();
  postEffects->toneMapping_ = settings.toneMappingType;
  postEffects->bloom_ = settings.bloomType;
  postEffects->colorGrading_ = settings.colorGradingType;
  return S_OK;
}

HRESULT QORVisRenderingQualityManager::ActivateFakeRayTracing(QORSupport* support,
                                                              const IVisTexturePtr& texture) {
  if (!support) return E_POINTER;
  if (!texture) return E_INVALIDARG;
  support->SetFakeRayTracingTexture(texture);
  return S_OK;
}
