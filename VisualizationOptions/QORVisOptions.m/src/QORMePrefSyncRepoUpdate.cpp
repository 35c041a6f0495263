#include "QORMePrefSyncRepoUpdate.h"

namespace {
// Command mode of the preference sync commands (shared, undo-less).
constexpr int kSyncCommandMode = 3;

using Manager = QORCBrelMePreferencesNotificationManager;
}  // namespace

QORMePrefSyncRepoUpdate::QORMePrefSyncRepoUpdate(const char* name) : QORCommand(name, kSyncCommandMode) {}

QORMePrefSyncRepoUpdate::~QORMePrefSyncRepoUpdate() = default;

void QORMePrefSyncRepoUpdate::StartSync() {
  TakeSnapshot();
  Manager* manager = Manager::GetPreferencesNotificationManager();
  _appliedId = AddCallback(manager, Manager::SETTINGS_APPLIED(),
                           static_cast<QORSubscriberMethod>(&QORMePrefSyncRepoUpdate::OnApplied));
  _savedId = AddCallback(manager, Manager::SETTINGS_SAVED(),
                         static_cast<QORSubscriberMethod>(&QORMePrefSyncRepoUpdate::OnSaved));
  _canceledId = AddCallback(manager, Manager::SETTINGS_CANCLED(),
                            static_cast<QORSubscriberMethod>(&QORMePrefSyncRepoUpdate::OnCanceled));
  _resetId = AddCallback(manager, Manager::SETTINGS_RESET(),
                         static_cast<QORSubscriberMethod>(&QORMePrefSyncRepoUpdate::OnReset));
}

void QORMePrefSyncRepoUpdate::Unsubscribe() {
  for (int* id : {&_appliedId, &_savedId, &_canceledId, &_resetId}) {
    RemoveCallback(*id);
    *id = 0;
  }
}

void QORMePrefSyncRepoUpdate::OnApplied(QORBaseUnknown*, const char*, void*, void*) {
  ApplyToViewers();
  SaveSettings();
  TakeSnapshot();
}

void QORMePrefSyncRepoUpdate::OnSaved(QORBaseUnknown*, const char*, void*, void*) {
  ApplyToViewers();
  Unsubscribe();
  CommitSettings();
  RequestDelayedDestruction();
}

void QORMePrefSyncRepoUpdate::OnCanceled(QORBaseUnknown*, const char*, void*, void*) {
  Unsubscribe();
  RollbackSettings();
  RequestDelayedDestruction();
}

void QORMePrefSyncRepoUpdate::OnReset(QORBaseUnknown*, const char*, void*, void*) {
  ApplyToViewers();
  SaveSettings();
  TakeSnapshot();
  ResetSettings();
}
