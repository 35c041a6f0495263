// Sync command of the thickness preferences: no snapshot and no push; saves,
// commits and rolls back the thickness repository.
#pragma once

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncThickRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncThickRepoUpdate() : QORMePrefSyncRepoUpdate("QORMePrefSyncThickRepoUpdate") {}
  void SaveSettings() override;
  void CommitSettings() override;
  void RollbackSettings() override;

 protected:
  ~QORMePrefSyncThickRepoUpdate() override = default;
};
