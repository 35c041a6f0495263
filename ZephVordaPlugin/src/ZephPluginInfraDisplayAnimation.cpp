/*
 * Plays an image of equally tall frames stacked vertically: SetImage works out the frame size,
 * Step moves a wrapping counter, and Draw shows the frame that the counter falls in.
 */
#include "ZephPluginInfraDisplayAnimation.h"

#include <new>

#include "ZephPluginInfraImage.h"

ZephPluginInfraDisplayAnimation::ZephPluginInfraDisplayAnimation()
    : m_stepsPerFrame(1), m_image(nullptr), m_frameCount(0), m_index(0), m_frameWidth(0), m_frameHeight(0) {}

ZephPluginInfraDisplayAnimation::~ZephPluginInfraDisplayAnimation() { delete m_image; }

void ZephPluginInfraDisplayAnimation::SetImage(const ZephPluginString& path, int frameCount) {
  delete m_image;
  m_image = path.IsEmpty() ? nullptr : new (std::nothrow) ZephPluginInfraImage(path);
  m_frameCount = frameCount;
  m_index = 0;
  m_frameWidth = 0;
  m_frameHeight = 0;
  if (m_image && frameCount > 0) {
    m_frameWidth = m_image->GetWidth();
    m_frameHeight = m_image->GetHeight() / frameCount;
  }
}

void ZephPluginInfraDisplayAnimation::GetSize(int& width, int& height) const {
  width = m_frameWidth;
  height = m_frameHeight;
}

void ZephPluginInfraDisplayAnimation::Draw(ZephPluginInfraDrawing& surface, int x, int y) {
  if (!m_image || m_frameCount <= 0) return;
  // The counter counts steps, not frames: with 3 steps per frame, index 7 shows frame 2.
  const int shown = m_index / m_stepsPerFrame;
  m_image->DrawPart(surface, x, y, 0, m_frameHeight * shown, m_frameWidth, m_frameHeight);
}

void ZephPluginInfraDisplayAnimation::Step(int stepsPerFrame) {
  // With 3 steps and 30 frames, index 89 wraps to 0. The check below avoids a modulo by zero
  // without frames.
  const int steps = stepsPerFrame * m_frameCount;
  if (steps > 0) m_index = (m_index + 1) % steps;
}
