// Sync command of the performance preferences: pushes picking, GPU memory,
// accuracy and frame-rate settings into the open viewers and the scene
// graph; saves, rolls back and resets the quality repository.
#pragma once

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncPerfoRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncPerfoRepoUpdate();
  void TakeSnapshot() override;
  void ApplyToViewers() override;
  void SaveSettings() override;
  void CommitSettings() override;
  void RollbackSettings() override;
  void ResetSettings() override;

 protected:
  ~QORMePrefSyncPerfoRepoUpdate() override;

 private:
  struct Values {
    float viz3DProportionalAccuracy = 0, viz2DProportionalAccuracy = 0;
    float viz3DFixedAccuracy = 0, viz3DCurveAccuracy = 0, viz2DFixedAccuracy = 0;
    int viz3DAccuracyMode = 0;
    unsigned char viz2DAccuracyMode = 0;
    int optimizedMeshMode = 0;
    unsigned char generateLODsOnSave = 0;
    float cullVanishingRatio = 0;
    int nbIsopars = 0;
    unsigned char isoparGenerationMode = 0;
    unsigned char twoSideLightingMode = 0;
    int backFaceCullingMode = 0;
    unsigned char haloMode = 0;
    unsigned char unloadMemoryFromGPU = 0;
    unsigned char meshCompressionNormalEnable = 0;
    unsigned char gpuPicking = 0;
    int fastGpuPicking = 0;
    // Every value but the two picking ones (floats compared exactly).
    bool SameAccuracyAndDisplay(const Values& o) const;
  };
  static Values Read();

  Values _snapshot;
};
