// Sync command of the line-type preferences: no snapshot and no push; saves,
// commits and rolls back the line-type repository.
#pragma once

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncLineRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncLineRepoUpdate() : QORMePrefSyncRepoUpdate("QORMePrefSyncLineRepoUpdate") {}
  void SaveSettings() override;
  void CommitSettings() override;
  void RollbackSettings() override;

 protected:
  ~QORMePrefSyncLineRepoUpdate() override = default;
};
