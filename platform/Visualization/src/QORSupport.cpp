#include "QORSupport.h"

#include <atomic>

#include "QORVisScene.h"
#include "QORVisTestHooks.h"
#include "vSupport.h"

const IID IID_QORSupport = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x03}};

namespace {

std::atomic<int> deferredStepsTaken{0};

const QOR3DViewpoint* MainViewpoint(const QORSupport& support) {
  for (QORViewpoint* vp : support.GetListOfViewpoint()) {
    if (!vp) break;
    const auto* vp3d = dynamic_cast<const QOR3DViewpoint*>(vp);
    if (vp3d && vp3d->IsMain3DViewpoint()) return vp3d;
  }
  return nullptr;
}

void DrawOverlays(const QORSupport& support, QORPixelImage& image) {
  for (QORViewpoint* vp : support.GetListOfViewpoint()) {
    if (!vp) break;
    if (const auto* vp2d = dynamic_cast<const QOR2DViewpoint*>(vp)) qorvis::RenderOverlay(*vp2d, image);
  }
}

}  // namespace

QORVisInfiniteEnvGroundOverload* QORVisInfiniteEnvGroundOverload::Create(QORSupport* support) {
  return support ? new QORVisInfiniteEnvGroundOverload() : nullptr;
}
QORVisInfiniteEnvGroundOverload::~QORVisInfiniteEnvGroundOverload() = default;

QORSupport::QORSupport(int width, int height)
    : width_(width), height_(height), letter_(std::make_unique<vSupport>()) {}

const QORMetaClass* QORSupport::MetaObject() {
  static const IID clsid = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x30}};
  static const QORMetaClass meta("QORSupport", clsid, &QORMetaClass::BaseUnknown(), "Visualization");
  return &meta;
}

const QORMetaClass* QORSupport::GetMetaObject() const { return MetaObject(); }

int QORSupport::GetLayerEngineCode(int layer) const {
  auto it = layerEngines_.find(layer);
  return it == layerEngines_.end() ? 2 : it->second;
}

QORSupport::~QORSupport() {
  RemoveAllViewpoints();
  SetGroundOverload(nullptr);
  if (image_) image_->Release();
}

void* QORSupport::QueryOwnInterface(const IID& iid) {
  return iid == IID_QORSupport ? this : QORBaseUnknown::QueryOwnInterface(iid);
}

void QORSupport::AddViewpoint(QORViewpoint* viewpoint) {
  if (viewpoint) viewpoint->AddRef();
  viewpoints_.push_back(viewpoint);
}

void QORSupport::RemoveAllViewpoints() {
  std::vector<QORViewpoint*> old;
  old.swap(viewpoints_);
  for (QORViewpoint* vp : old)
    if (vp) vp->Release();
}

void QORSupport::SetGroundOverload(QORVisInfiniteEnvGroundOverload* overload) {
  if (overload) overload->AddRef();
  if (ground_) ground_->Release();
  ground_ = overload;
}

HRESULT QORSupport::Draw() {
  if (!image_) return E_FAIL;
  const QOR3DViewpoint* main = MainViewpoint(*this);
  if (!main) return E_FAIL;
  if (fakeRayTracing_ && fakeRayTracing_->GetImage())
    qorvis::Blit(*fakeRayTracing_->GetImage(), *image_);
  else
    qorvis::RenderView(*main, *image_);
  DrawOverlays(*this, *image_);
  return S_OK;
}

QORSupport* createSupport(QORSupport* parent, QORPixelImage* image, void*, int mode) {
  if (!parent || !image || (mode != 1 && mode != 3)) return nullptr;
  int width = 0, height = 0;
  image->GetSize(width, height);
  auto* support = new QORSupport(width, height);
  support->mode_ = mode;
  support->image_ = image;
  image->AddRef();
  support->mmInUnit_ = parent->mmInUnit_;
  support->settings_ = parent->settings_;
  for (QORViewpoint* vp : parent->GetListOfViewpoint()) support->AddViewpoint(vp);
  return support;
}

HRESULT QORVisDeferredTools::InitDeferredDraw(QORSupport* support) {
  if (!support || support->GetMode() != 3) return E_FAIL;
  support->SetDeferredSteps(0);
  return S_OK;
}

HRESULT QORVisDeferredTools::NextDeferredStep(QORSupport* support, uint8_t& done) {
  if (!support || support->GetMode() != 3 || support->GetDeferredSteps() < 0) return E_FAIL;
  support->SetDeferredSteps(support->GetDeferredSteps() + 1);
  ++deferredStepsTaken;
  // The stand-in's picture is complete after its first step.
  done = 1;
  return S_OK;
}

int QORVisDeferredTools::GetStepCountForTest() { return deferredStepsTaken.load(); }

QORPixelImage* QORVisPrintSupport::GeneratePicture(QORSupport* support, int width, int height) {
  if (!support || width <= 0 || height <= 0) return nullptr;
  int forcedWidth = 0, forcedHeight = 0;
  QORVisTestHooks::GetPictureSize(forcedWidth, forcedHeight);
  if (forcedWidth > 0 && forcedHeight > 0) width = forcedWidth, height = forcedHeight;
  const QOR3DViewpoint* main = MainViewpoint(*support);
  if (!main) return nullptr;
  auto* picture = new QORPixelImage(width, height, QORPixelImage::kRGB);
  qorvis::RenderView(*main, *picture);
  DrawOverlays(*support, *picture);
  if (QORVisTestHooks::GetPictureFormat() != QORPixelImage::kRGBA) return picture;
  auto* withAlpha = new QORPixelImage(width, height, QORPixelImage::kRGBA);
  const unsigned char* from = picture->GetPixelsToRead();
  unsigned char* to = withAlpha->GetPixelsToModify();
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    to[4 * i] = from[3 * i];
    to[4 * i + 1] = from[3 * i + 1];
    to[4 * i + 2] = from[3 * i + 2];
    to[4 * i + 3] = 255;
  }
  picture->Release();
  return withAlpha;
}
