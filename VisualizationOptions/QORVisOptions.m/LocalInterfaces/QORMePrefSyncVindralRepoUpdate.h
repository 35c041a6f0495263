// Sync command of the ray-tracing renderer preferences: when any renderer
// setting changed, every viewer's support reloads its ray-tracing properties.
#pragma once

#include "QORMePrefSyncRepoUpdate.h"
#include "QORString.h"

class QORMePrefSyncVindralRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncVindralRepoUpdate();
  void TakeSnapshot() override;
  void ApplyToViewers() override;

 protected:
  ~QORMePrefSyncVindralRepoUpdate() override;

 private:
  struct Values {
    int dynamicMode = 0;
    int transitionFrames = 0;
    int performanceQualityMode = 0;
    int hardwareMode = 0;
    bool distributedRendering = false;
    QORUnicodeString hostName;
    int port = 0;
    QORUnicodeString localHostName;
    bool enableCompression = false;
    int compressionRatio = 0;
    bool disableNoShowTranslation = false;
    bool operator==(const Values&) const = default;
  };
  static Values Read();

  Values _snapshot;
};
