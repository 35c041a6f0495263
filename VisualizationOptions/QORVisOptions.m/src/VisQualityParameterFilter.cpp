#include "VisQualityParameterFilter.h"

#include <string_view>

#include "QOREnvironment.h"
#include "QORVisualizationRepositories.h"

namespace {

bool dynamicGI = false;
bool legacyCpuGI = false;
bool causticPhotons = true;

bool Present(const char* name) { return QORGetEnv(name) != nullptr; }

struct LoadTimeFlags {
  LoadTimeFlags() { VisQualityLoadFlags::ReadEnvironment(); }
} loadTimeFlags;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

bool VisQualityLoadFlags::DynamicGI() { return dynamicGI; }
bool VisQualityLoadFlags::LegacyCpuGI() { return legacyCpuGI; }
bool VisQualityLoadFlags::CausticPhotons() { return causticPhotons; }

void VisQualityLoadFlags::ReadEnvironment() {
  dynamicGI = Present("GIDYNAMIC_ACTIVATE");
  legacyCpuGI = Present("USE_LEGACY_CPU_GI");
  causticPhotons = !Present("VINDRAL_DISABLE_CAUSTIC_PHOTONS");
}

VisQualityParameterFilter::VisQualityParameterFilter()
    : _batch(Present("GIBATCH_ACTIVATE")),
      _denoiserChoice(Present("VINDRAL_DENOISER_UI_CHOICE") ? 0 : 1),
      _hardwareMode1(QORManageVindralRepository::QORGetHardwareMode() == 1) {}

bool VisQualityParameterFilter::IsHidden(const QORString& parameter) const {
  const std::string_view name = parameter.str();
  if (OneOf(name, {"GaussFiltering", "GaussWeight", "EnableSampleLuminance"})) return false;
  const bool caustic = VisQualityLoadFlags::CausticPhotons();
  if (VisQualityLoadFlags::LegacyCpuGI() && !_hardwareMode1) {
    if (OneOf(name, {"LightTracing", "FastSubsurfaceScattering"})) return true;
  } else {
    if (OneOf(name, {"GaussSize",
                     "GlossyThreshold",
                     "RefractiveShadows",
                     "MultiLightOptimization",
                     "EmissiveObjectsSampling",
                     "SamplingDistribution",
                     "SamplingFactor",
                     "MinPathDepth",
                     "PhotonMapVisualizationMode",
                     "EnableFinalGathering",
                     "FinalNoOfPhotons",
                     "PathDepth",
                     "PhotonRadius",
                     "FinalProgressiveRefinement",
                     "PrecalculateIrradiance",
                     "Caustics",
                     "CausticNoOfPhotons",
                     "CausticPathDepth",
                     "CausticRadius",
                     "CausticProgressiveRefinement",
                     "GIFinalGatheringGr",
                     "GICausticsGr"}))
      return true;
  }
  if (_denoiserChoice == 0 && OneOf(name, {"Denoiser", "StartIteration"})) return true;
  if (_batch && OneOf(name, {"SamplesPerFrame", "PhotonMapVisualizationMode", "GIDownsamplingGr",
                             "GIDownsamplingFactor"}))
    return true;
  if (!caustic && OneOf(name, {"WavefrontCausticPhotons", "WavefrontCausticPhotonsRadius"})) return true;
  return name == "GaussSize";
}
