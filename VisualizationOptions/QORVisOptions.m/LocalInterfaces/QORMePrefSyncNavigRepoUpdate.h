// Sync command of the navigation preferences: pushes gravity and its axis
// into the navigation viewers, and warns on save when gravity pulls against
// a viewer's world orientation.
#pragma once

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncNavigRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncNavigRepoUpdate();
  void TakeSnapshot() override;
  void ApplyToViewers() override;
  void SaveSettings() override;
  void CommitSettings() override;

 protected:
  ~QORMePrefSyncNavigRepoUpdate() override;

 private:
  void WarnGravityDirection();

  int _gravity = 0;
  int _gravityAxis = 0;
};
