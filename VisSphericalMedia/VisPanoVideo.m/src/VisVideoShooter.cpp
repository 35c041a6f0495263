/*
 * Forwards the public shooter's calls to an implementation object that the driver function makes
 * and this class owns. The pointer is null when the parameters were refused or no encoder could be
 * made, and the forwarding methods test it before use. A shooter whose construction failed can
 * therefore still be called and destroyed: it reports the null pointer again and returns, with
 * E_FAIL from the setters. ShootFrame is called once for each frame, then GenerateVideo ends the
 * recording.
 */
#include "VisVideoShooter.h"

#include <memory>
#include <new>

#include "QORCheck.h"
#include "QOREvent.h"
#include "VisVideoShooterImpl.h"
#include "vREVideoShooter.h"

VisVideoShooter::ManualCompositingLayer::ManualCompositingLayer(QORPixelImage* image, uint32_t x, uint32_t y)
    : image(image), x(x), y(y) {}
VisVideoShooter::ManualCompositingLayer& VisVideoShooter::ManualCompositingLayer::operator=(
    const ManualCompositingLayer&) = default;
VisVideoShooter::ManualCompositingLayer& VisVideoShooter::ManualCompositingLayer::operator=(
    ManualCompositingLayer&&) noexcept = default;

VisVideoShooter::Parameters::Parameters() = default;
VisVideoShooter::Parameters::Parameters(const Parameters&) = default;
VisVideoShooter::Parameters::Parameters(Parameters&&) noexcept = default;
VisVideoShooter::Parameters& VisVideoShooter::Parameters::operator=(const Parameters&) = default;
VisVideoShooter::Parameters& VisVideoShooter::Parameters::operator=(Parameters&&) noexcept = default;
VisVideoShooter::Parameters::~Parameters() = default;

VisVideoShooterImpl::~VisVideoShooterImpl() = default;

// The two base setters accept layers and ignore them, so an implementation that does not override
// them still reports success.
HRESULT VisVideoShooterImpl::SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>&) {
  return S_OK;
}

HRESULT VisVideoShooterImpl::SetManualCompositingLayers(
    const std::vector<VisVideoShooter::ManualCompositingLayer>&) {
  return S_OK;
}

extern "C" VisVideoShooterImpl* Driver_CreateVideoShooter(const VisVideoShooter::Parameters* params) {
  if (!params) return nullptr;
  try {
    // Parameters that make no video, or an encoder that could not be made,
    // were reported by the shooter: no shooter pretends to record.
    std::unique_ptr<vREVideoShooter> shooter(new vREVideoShooter(*params));
    // The constructor returns normally even for refused parameters, so its status has to be read
    // here. On failure the unique_ptr destroys the shooter, which gives back its layer references.
    if (FAILED(shooter->GetCreationStatus())) return nullptr;
    // Ownership passes to the caller; VisVideoShooter deletes the object in its destructor.
    return shooter.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

VisVideoShooter::VisVideoShooter(const Parameters& params) : m_impl(Driver_CreateVideoShooter(&params)) {
  if (!m_impl) Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
}

VisVideoShooter::~VisVideoShooter() {
  delete m_impl;
  m_impl = nullptr;
}

void VisVideoShooter::ShootFrame() {
  if (!m_impl) {
    Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
    return;
  }
  m_impl->ShootFrame();
}

void VisVideoShooter::GenerateVideo(QOREvent* event) {
  if (!m_impl) {
    // The recording never started (its reason was reported when the shooter
    // was made); a caller waiting for its end must still see it end.
    Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
    if (event) event->Signal();
    return;
  }
  m_impl->GenerateVideo(event);
}

HRESULT VisVideoShooter::SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>& layers) {
  if (!m_impl) {
    Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
    return E_FAIL;
  }
  return m_impl->SetRasterizerCompositingLayers(layers);
}

HRESULT VisVideoShooter::SetManualCompositingLayers(const std::vector<ManualCompositingLayer>& layers) {
  if (!m_impl) {
    Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
    return E_FAIL;
  }
  return m_impl->SetManualCompositingLayers(layers);
}
