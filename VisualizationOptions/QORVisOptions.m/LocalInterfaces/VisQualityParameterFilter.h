// Which quality parameters get no row in the GPU override frames, from the
// environment of this run and the renderer's hardware mode. Made for one
// build of rows; its inputs are read when it is made.
#pragma once

#include "QORString.h"

// Flags read from the environment once, when the library loads.
class VisQualityLoadFlags {
 public:
  // "GIDYNAMIC_ACTIVATE" present: ray tracing also shows its dynamic column.
  static bool DynamicGI();
  // "USE_LEGACY_CPU_GI" present: the legacy parameter set is the one hidden.
  static bool LegacyCpuGI();
  // "VINDRAL_DISABLE_CAUSTIC_PHOTONS" absent: caustic photons are shown.
  static bool CausticPhotons();
  // Reads the three flags again (the library does it when it loads).
  static void ReadEnvironment();

 private:
  VisQualityLoadFlags() = delete;
};

class VisQualityParameterFilter {
 public:
  VisQualityParameterFilter();
  // True when the parameter gets no row.
  bool IsHidden(const QORString& name) const;

 private:
  bool _batch;          // "GIBATCH_ACTIVATE" present
  int _denoiserChoice;  // 1 when "VINDRAL_DENOISER_UI_CHOICE" is absent
  bool _hardwareMode1;  // the renderer runs in hardware mode 1
};
