// Sync command of the visualization preferences: pushes changed background,
// border-edge, scale-display and edge-threshold settings into the windows
// and viewers; saves, rolls back and resets the default projection type's
// repository "FrameGeneral".
#pragma once

#include <array>

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncVisuRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncVisuRepoUpdate();
  void TakeSnapshot() override;
  void ApplyToViewers() override;
  void SaveSettings() override;
  void CommitSettings() override;
  void RollbackSettings() override;
  void ResetSettings() override;

 protected:
  ~QORMePrefSyncVisuRepoUpdate() override;

 private:
  using RGB = std::array<unsigned int, 3>;
  struct Values {
    unsigned char colorBackgroundMode = 0;
    RGB background{}, noShowBackground{}, underIntensified{}, updateNeeded{}, handles{};
    unsigned char borderEdgesMode = 0;
    RGB borderEdges{};
    int borderEdgesThickness = 0;
    unsigned char allZBufferElementMode = 0;
    unsigned char antiAliasingMode = 0;
    float antiAliasingOffset = 0.0f;
    unsigned char edgeThresholdActivated = 0;
    float edgeThreshold = 0.0f;
    unsigned char opaqueFaces = 0;
    unsigned char displayCurrentScale = 0;
    unsigned char staticBatchingMode = 0;
  };
  static Values Read();

  Values _snapshot;
};
