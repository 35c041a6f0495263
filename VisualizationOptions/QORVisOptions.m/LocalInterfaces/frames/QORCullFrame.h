// Pixel culling option frame: static and dynamic culling sizes (a slider and
// a spinner each, kept equal) without the new quality management, and the
// vanishing ratio when "QOR_ENABLE_CLEVER_PIXEL_CULLING" is set.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORCullFrame : public QORVisOptionFrame {
 public:
  QORCullFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetStaticCull(int value);
  void SetDynamicCull(int value);
  void SetCullVanishingRatio(double value);
  int GetStaticCull() const { return staticCull; }
  int GetDynamicCull() const { return dynamicCull; }
  double GetCullVanishingRatio() const { return vanishingRatio; }

 private:
  // kind 0 static, 1 dynamic; fromSlider tells which twin changed.
  void OnCull(int kind, bool fromSlider);

  QORDlgSlider* _staticSlider = nullptr;
  QORDlgSpinner* _staticSpinner = nullptr;
  QORDlgSlider* _dynamicSlider = nullptr;
  QORDlgSpinner* _dynamicSpinner = nullptr;
  QORDlgSlider* _vanishingSlider = nullptr;
  int staticCull = 2;
  int dynamicCull = 3;
  double vanishingRatio = 100;
};
