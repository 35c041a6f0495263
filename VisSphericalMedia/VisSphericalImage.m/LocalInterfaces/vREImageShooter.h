// The image shooter: shoots the support's main 3D viewpoint as a picture or
// as a latitude-longitude panorama and writes it as a tagged JPEG file. In
// panorama mode the first shot builds the GPU texture and later shots update
// it from the current main viewpoint.
#pragma once

#include <cstdint>

#include "QORString.h"
#include "QORVisEnvMapGenerator.h"
#include "QORVisTexture.h"
#include "VisImageShooter.h"
#include "VisImageShooterImpl.h"

class QOR3DViewpoint;
class QORPixelImage;

class vREImageShooter : public VisImageShooterImpl {
 public:
  explicit vREImageShooter(const VisImageShooter::Parameters& params);
  ~vREImageShooter() override;

  void Shoot() override;

 private:
  // The support's main 3D viewpoint (no reference added), or null.
  QOR3DViewpoint* FindMainViewpoint() const;
  // Writes iLatlong (reported when null) as JPEG with the panorama XMP.
  void WritePicture(QORPixelImage* iLatlong);

  VisImageShooter::Parameters m_params;
  QORVisEnvMapGenerator::GPUData m_gpuData;
  IVisTexturePtr m_gpuLatlong;
  QORString m_path;
  uint32_t m_latlongWidth;
  uint32_t m_latlongHeight;
};
