// The image strips of the loading display: a PNG holding its frames stacked
// vertically. The logo advances one frame a tick, the progress strip half a
// frame.
#pragma once

#include "ZephPluginString.h"

class ZephPluginInfraDrawing;
class ZephPluginInfraImage;

class ZephPluginInfraDisplayAnimation {
 public:
  // Replaces the image (none for an empty path or a missing file) and stores
  // the count; resets the index and sizes.
  void SetImage(const ZephPluginString& path, int frameCount);
  // 0 by 0 without an image.
  void GetSize(int& width, int& height) const;
  // The shown frame at (x, y); nothing without an image or frames.
  void Draw(ZephPluginInfraDrawing& surface, int x, int y);
  void Reset() { m_index = 0; }
  int GetIndex() const { return m_index; }

 protected:
  ZephPluginInfraDisplayAnimation();
  virtual ~ZephPluginInfraDisplayAnimation();
  ZephPluginInfraDisplayAnimation(const ZephPluginInfraDisplayAnimation&) = delete;
  ZephPluginInfraDisplayAnimation& operator=(const ZephPluginInfraDisplayAnimation&) = delete;

  // index = (index + 1) mod (steps per frame × frame count).
  void Step(int stepsPerFrame);
  int m_stepsPerFrame;

 private:
  ZephPluginInfraImage* m_image;
  int m_frameCount;
  int m_index;
  int m_frameWidth;
  int m_frameHeight;
};

class ZephPluginInfraDisplayLogoAnimation : public ZephPluginInfraDisplayAnimation {
 public:
  ZephPluginInfraDisplayLogoAnimation() { m_stepsPerFrame = 1; }
  ~ZephPluginInfraDisplayLogoAnimation() override = default;
  void Advance() { Step(1); }
};

class ZephPluginInfraDisplayProgressAnimation : public ZephPluginInfraDisplayAnimation {
 public:
  ZephPluginInfraDisplayProgressAnimation() { m_stepsPerFrame = 2; }
  ~ZephPluginInfraDisplayProgressAnimation() override = default;
  void Advance() { Step(2); }
};
