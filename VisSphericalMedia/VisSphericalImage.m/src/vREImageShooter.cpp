#include "vREImageShooter.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "QORCheck.h"
#include "QORMMMetadataImage360.h"
#include "QORPixelImage.h"
#include "QORSupport.h"
#include "QORViewpoint.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisTexture.h"
#include "VisImageShooterEnvMapGenConfig.h"
#include "VisPanoramaMetadataXMP.h"

namespace {

// The namespace of the public photo-sphere convention.
const char kPanoramaNamespace[] = "http://ns.google.com/photos/1.0/panorama/";

struct Releaser {
  void operator()(QORBaseUnknown* object) const { object->Release(); }
};
template <class T>
using Held = std::unique_ptr<T, Releaser>;

// The print support takes signed sizes; a size beyond them gives no picture.
int ToPictureSize(uint32_t size) { return size > uint32_t(INT_MAX) ? -1 : int(size); }

// The largest width and height a JPEG file holds.
constexpr uint32_t kJpegMaxSide = 65500;

// Failures are reported as the video shooter reports its own: a line on
// standard error, then the check reporter.
void ReportError(const std::string& text, const char* expression, int line) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  Check_TRUE_Failed__(expression, __FILE__, line);
}

}  // namespace

vREImageShooter::vREImageShooter(const VisImageShooter::Parameters& params)
    : m_params(params),
      m_path(params.path.ToQORString()),
      m_latlongWidth(params.width),
      m_latlongHeight(params.height) {}

vREImageShooter::~vREImageShooter() = default;

QOR3DViewpoint* vREImageShooter::FindMainViewpoint() const {
  // A shooter made without a support has no viewpoint to shoot.
  if (!m_params.support) return nullptr;
  for (QORViewpoint* viewpoint : m_params.support->GetListOfViewpoint()) {
    if (!viewpoint) break;
    auto* viewpoint3D = dynamic_cast<QOR3DViewpoint*>(viewpoint);
    if (viewpoint3D && viewpoint3D->IsMain3DViewpoint()) return viewpoint3D;
  }
  return nullptr;
}

void vREImageShooter::Shoot() {
  QOR3DViewpoint* mainVp = FindMainViewpoint();
  if (!mainVp) {
    Check_TRUE_Failed__("mainVp", __FILE__, __LINE__);
    return;
  }
  // A picture no JPEG file can hold is not rendered at all.
  if (m_params.width > kJpegMaxSide || m_params.height > kJpegMaxSide) {
    ReportError("Error: Panorama of " + std::to_string(m_params.width) + "x" +
                    std::to_string(m_params.height) + " pixels is beyond JPEG's " +
                    std::to_string(kJpegMaxSide) + "; nothing is written to " + m_path.str(),
                "width <= 65500 && height <= 65500", __LINE__);
    return;
  }

  if (m_params.mode == 0) {
    QORVisPrintSupport printSupport;
    Held<QORPixelImage> latlong(printSupport.GeneratePicture(m_params.support, ToPictureSize(m_params.width),
                                                             ToPictureSize(m_params.height)));
    if (!latlong) {
      Check_Pointer_Failed__("latlong", __FILE__, __LINE__);
      return;
    }
    WritePicture(latlong.get());
    return;
  }

  if (!m_gpuLatlong) {
    Held<QORVisInfiniteEnvironment> environment(
        QORVisRenderingQualityManager::CloneInfiniteEnvironment(m_params.support, 1));
    auto genConfig = std::make_unique<VisImageShooterEnvMapGenConfig>();
    genConfig->cubeFaceSize = 384;
    QORVisEnvMapGenerator::SupportConfig config(m_params.support, genConfig.get());
    m_gpuLatlong = QORVisEnvMapGenerator::CreateGPULatLongFromViewpoint(
        mainVp, config, environment.get(), 1, m_latlongWidth, m_latlongHeight, m_gpuData);
    // The shot goes on: the export then gives no picture and the writer
    // reports it.
    if (!m_gpuLatlong) Check_TRUE_Failed__("m_gpuLatlong", __FILE__, __LINE__);
  } else if (QOR3DViewpoint* gpuViewpoint = m_gpuData.GetViewpoint()) {
    // The panorama follows the camera: the generator renders from its own
    // viewpoint, placed as the main one is now.
    gpuViewpoint->StartModification();
    gpuViewpoint->SetOrigin(mainVp->GetOrigin());
    gpuViewpoint->SetSightDirection(mainVp->GetSightDirection());
    gpuViewpoint->SetUpDirection(mainVp->GetUpDirection());
    gpuViewpoint->EndModification(1);
    QORVisEnvMapGenerator::UpdateGPULatLongUsingGPUData(m_gpuData);
  }

  Held<QORPixelImage> latlong(IVisTextureExporter::Export(m_gpuLatlong));
  WritePicture(latlong.get());
}

void vREImageShooter::WritePicture(QORPixelImage* iLatlong) {
  if (!iLatlong) {
    Check_Pointer_Failed__("iLatlong", __FILE__, __LINE__);
    return;
  }
  const char* path = m_path.CastToCharPtr();
  Held<VisPanoramaMetadataXMP> metadata(
      new VisPanoramaMetadataXMP(kPanoramaNamespace, QORMMMetadataImage360::GetPrototype()));
  metadata->SetPrefix("GPano");
  metadata->SetData("ProjectionType", "equirectangular");
  metadata->SetData("UsePanoramaViewer", uint8_t(1));
  // The XMP segment is written with the picture: adding it afterwards would
  // read the finished file back and write it whole again. The file is
  // replaced whole or not at all: a failed write leaves what the path held.
  const HRESULT written = iLatlong->WriteToFile("JPEG", path, metadata.get());
  if (FAILED(written)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(written));
    ReportError(std::string("Error: Panorama could not be written to ") + path + " (" + code +
                    "); the path keeps what it held",
                "SUCCEEDED(WriteToFile(path))", __LINE__);
  }
}
