// Base of the preference sync commands: a command started by a preference
// panel that remembers the values of its group (a snapshot), follows the
// preferences notifications, pushes what changed into the open viewers and
// saves, commits, rolls back or resets its repository.
//
//   SETTINGS_APPLIED  ApplyToViewers, SaveSettings, TakeSnapshot
//   SETTINGS_SAVED    ApplyToViewers, unsubscribe, CommitSettings, end
//   SETTINGS_CANCLED  unsubscribe, RollbackSettings, end
//   SETTINGS_RESET    ApplyToViewers, SaveSettings, TakeSnapshot, ResetSettings
//
// A command ends by asking the toolkit for its delayed destruction; the
// toolkit then releases the creator's reference.
#pragma once

#include "QORCommand.h"

class QORMePrefSyncRepoUpdate : public QORCommand {
 public:
  // Takes the snapshot, then subscribes to the four notifications.
  virtual void StartSync();
  virtual void TakeSnapshot() {}
  virtual void ApplyToViewers() {}
  virtual void SaveSettings() {}
  virtual void CommitSettings() {}
  virtual void RollbackSettings() {}
  virtual void ResetSettings() {}

 protected:
  explicit QORMePrefSyncRepoUpdate(const char* name);
  ~QORMePrefSyncRepoUpdate() override;

 private:
  void OnApplied(QORBaseUnknown*, const char*, void*, void*);
  void OnSaved(QORBaseUnknown*, const char*, void*, void*);
  void OnCanceled(QORBaseUnknown*, const char*, void*, void*);
  void OnReset(QORBaseUnknown*, const char*, void*, void*);
  void Unsubscribe();

  int _appliedId = 0;
  int _savedId = 0;
  int _canceledId = 0;
  int _resetId = 0;
};
