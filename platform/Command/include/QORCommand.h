// A command of the interactive frame: named, with a mode, subscribing its
// methods to notifications by identifier, and ending its own life by asking
// the toolkit to release it once the notification being handled is over.
#pragma once

#include <map>
#include <string>

#include "QORCallback.h"
#include "QORCommandExport.h"
#include "QOREventSubscriber.h"
#include "QORString.h"

class QOR_COMMAND_API QORCommand : public QOREventSubscriber {
 public:
  // One reference for the creator; name null gives an empty name.
  QORCommand(const char* name, int mode);

  const QORString& GetName() const { return name_; }
  int GetMode() const { return mode_; }

  // Subscribes method of this command to event of publisher; the
  // subscription's identifier, or 0 when nothing was subscribed (bad
  // arguments, or the command already subscribes to that event of publisher).
  int AddCallback(QORBaseUnknown* publisher, const char* event, QORSubscriberMethod method);
  // Removes the subscription of that identifier (made by this command).
  void RemoveCallback(int id);

  // The toolkit releases the creator's reference at its next idle step
  // (ProcessDelayedDestructions); asking twice counts once.
  void RequestDelayedDestruction();
  // The toolkit's idle step: releases every command that asked; how many.
  static int ProcessDelayedDestructions();
  // Commands alive in the process (test hook).
  static int GetLiveCountForTest();

 protected:
  ~QORCommand() override;

 private:
  struct Subscription {
    QORBaseUnknown* publisher;
    std::string event;
  };
  QORString name_;
  int mode_;
  bool destructionRequested_ = false;
  std::map<int, Subscription> subscriptions_;
};

// Tells the commands of the preference panels that the user applied, saved
// (closed with OK), cancelled or reset the preferences.
class QOR_COMMAND_API QORCBrelMePreferencesNotificationManager : public QORBaseUnknown {
 public:
  // The process's manager (never null; the caller does not release it).
  static QORCBrelMePreferencesNotificationManager* GetPreferencesNotificationManager();
  static const char* SETTINGS_APPLIED() { return "SETTINGS_APPLIED"; }
  static const char* SETTINGS_SAVED() { return "SETTINGS_SAVED"; }
  static const char* SETTINGS_CANCLED() { return "SETTINGS_CANCLED"; }
  static const char* SETTINGS_RESET() { return "SETTINGS_RESET"; }

  // Sends the notification to its subscribers; how many were called.
  int Notify(const char* notification);

 protected:
  ~QORCBrelMePreferencesNotificationManager() override;
};

// Undo and redo of the session's transactions: locked, they stay out of the
// undo stack.
QOR_COMMAND_API void QORBrelLockUndoRedoTransactions(int reserved);
QOR_COMMAND_API void QORBrelUnlockUndoRedoTransactions();
QOR_COMMAND_API bool QORBrelAreUndoRedoTransactionsLocked();
