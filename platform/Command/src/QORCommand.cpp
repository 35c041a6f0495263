#include "QORCommand.h"

#include <vector>

#include "QORRecord.h"

namespace {

int liveCommands = 0;
bool undoLocked = false;

std::vector<QORCommand*>& PendingDestructions() {
  static auto* pending = new std::vector<QORCommand*>;
  return *pending;
}

}  // namespace

QOREventSubscriber::~QOREventSubscriber() = default;

QORCommand::QORCommand(const char* name, int mode) : name_(name), mode_(mode) { ++liveCommands; }

QORCommand::~QORCommand() {
  for (const auto& [id, s] : subscriptions_) RemoveCallbacksOn(this, s.publisher, s.event.c_str(), nullptr);
  --liveCommands;
}

int QORCommand::AddCallback(QORBaseUnknown* publisher, const char* event, QORSubscriberMethod method) {
  // Subscriptions are told apart by publisher and event, so one of each.
  for (const auto& [id, s] : subscriptions_)
    if (event && s.publisher == publisher && s.event == event) return 0;
  const int id = ::AddCallback(this, publisher, event, method, nullptr);
  if (id != 0) subscriptions_[id] = {publisher, event};
  return id;
}

void QORCommand::RemoveCallback(int id) {
  auto it = subscriptions_.find(id);
  if (it == subscriptions_.end()) return;
  const Subscription s = it->second;
  subscriptions_.erase(it);
  RemoveCallbacksOn(this, s.publisher, s.event.c_str(), nullptr);
}

void QORCommand::RequestDelayedDestruction() {
  if (destructionRequested_) return;
  destructionRequested_ = true;
  PendingDestructions().push_back(this);
}

int QORCommand::ProcessDelayedDestructions() {
  std::vector<QORCommand*> due;
  due.swap(PendingDestructions());
  for (QORCommand* c : due) c->Release();
  return static_cast<int>(due.size());
}

int QORCommand::GetLiveCountForTest() { return liveCommands; }

QORCBrelMePreferencesNotificationManager*
QORCBrelMePreferencesNotificationManager::GetPreferencesNotificationManager() {
  static auto* manager = new QORCBrelMePreferencesNotificationManager;
  return manager;
}

QORCBrelMePreferencesNotificationManager::~QORCBrelMePreferencesNotificationManager() = default;

int QORCBrelMePreferencesNotificationManager::Notify(const char* notification) {
  return DispatchCallbacks(this, notification, nullptr);
}

void QORBrelLockUndoRedoTransactions(int) { undoLocked = true; }
void QORBrelUnlockUndoRedoTransactions() { undoLocked = false; }
bool QORBrelAreUndoRedoTransactionsLocked() { return undoLocked; }

QORRecord* QORRecord::GetMain() {
  static auto* main = new QORRecord;
  return main;
}
