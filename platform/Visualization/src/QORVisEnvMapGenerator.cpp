#include "QORVisEnvMapGenerator.h"

#include "QORVisScene.h"
#include "QORVisTestHooks.h"

QORVisEnvMapGenConfig::~QORVisEnvMapGenConfig() = default;

QORVisEnvMapGenerator::GPUData::GPUData() = default;

QORVisEnvMapGenerator::GPUData::~GPUData() {
  if (viewpoint_) viewpoint_->Release();
}

IVisTexturePtr QORVisEnvMapGenerator::CreateGPULatLongFromViewpoint(QOR3DViewpoint* viewpoint,
                                                                    const SupportConfig& config,
                                                                    QORVisInfiniteEnvironment* environment,
                                                                    int, uint32_t width, uint32_t height,
                                                                    GPUData& data) {
  IVisTexturePtr texture;
  if (!viewpoint || !environment || !config.support || !config.config || config.config->cubeFaceSize == 0 ||
      width == 0 || height == 0 || QORVisTestHooks::GetLatLongCreationFails())
    return texture;
  auto* image = new QORPixelImage(int(width), int(height), QORPixelImage::kRGB);
  qorvis::RenderLatLong(*viewpoint, environment->GetSky(), *image);
  texture.attach(new IVisTexture(image));
  image->Release();

  auto* own = new QOR3DViewpoint(false);
  own->SetOrigin(viewpoint->GetOrigin());
  own->SetSightDirection(viewpoint->GetSightDirection());
  own->SetUpDirection(viewpoint->GetUpDirection());
  if (data.viewpoint_) data.viewpoint_->Release();
  data.viewpoint_ = own;
  data.texture_ = texture;
  data.sky_ = environment->GetSky();
  return texture;
}

HRESULT QORVisEnvMapGenerator::UpdateGPULatLongUsingGPUData(GPUData& data) {
  if (!data.viewpoint_ || !data.texture_ || !data.texture_->GetImage()) return E_FAIL;
  qorvis::RenderLatLong(*data.viewpoint_, data.sky_, *data.texture_->GetImage());
  return S_OK;
}
