#include "QORVisRayTracer.h"

#include "QORDictionary.h"
#include "QORVisScene.h"

const IID IID_QORIVisRayTracerFactory = {
    0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x05}};

namespace {

class JuskVindralRayTracerFactory : public QORIVisRayTracerFactory {
 public:
  QORVisRayTracer* CreateRayTracer() override { return new QORVisRayTracer(); }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIVisRayTracerFactory ? this : QORIVisRayTracerFactory::QueryOwnInterface(iid);
  }
};

QORBaseUnknown* CreateFactory() { return new JuskVindralRayTracerFactory(); }

// The kernel registers its ray tracer factory when it loads.
const bool registered = [] {
  return SUCCEEDED(QORRegisterClass("JuskVindralRayTracerFactory", "QORVisualization", &CreateFactory));
}();

}  // namespace

QORIVisRayTracerFactory::~QORIVisRayTracerFactory() = default;

QORVisRayTracer::~QORVisRayTracer() {
  if (viewpoint_) viewpoint_->Release();
}

void QORVisRayTracer::SetAmbiance(QORVisAmbiance* ambiance) {
  if (ambiance) ambiance_ = ambiance->intensity;
}

void QORVisRayTracer::SetView(uint32_t width, uint32_t height, float, float, QOR3DViewpoint* viewpoint) {
  if (viewpoint) viewpoint->AddRef();
  if (viewpoint_) viewpoint_->Release();
  viewpoint_ = viewpoint;
  width_ = width;
  height_ = height;
}

HRESULT QORVisRayTracer::Render(const RenderRequest& request, QORPixelImage* target) {
  if (!viewpoint_ || !target || request.width == 0 || request.height == 0 || request.width != width_ ||
      request.height != height_)
    return E_FAIL;
  if (!target->Allocate(int(request.width), int(request.height), QORPixelImage::kRGB)) return E_FAIL;
  qorvis::RenderView(*viewpoint_, *target);
  return S_OK;
}

HRESULT QORInstantiateComponent(const char* lateType, const IID& iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  QORBaseUnknown* object = lateType ? QORCreateExternalObject(lateType) : nullptr;
  if (!object) return E_FAIL;
  const HRESULT hr = object->QueryInterface(iid, ppv);
  object->Release();
  return hr;
}
