/*
 * Keeps one subscriber on the visualization repository and, at each modification event, lets its
 * command update the viewers. The command takes a snapshot when the subscriber is built and a new
 * one after each update, so the next event starts from the state just applied.
 */
#include "QORVisuRepositorySubscriber.h"

#include <new>

#include "QORCallback.h"
#include "QORMePrefSyncVisuRepoUpdate.h"

QORVisuRepositorySubscriber* QORVisuRepositorySubscriber::_instance = nullptr;

QORVisuRepositorySubscriber::QORVisuRepositorySubscriber() {
  _repository = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
  // Without a repository the subscription is made on nothing and never fires.
  if (_repository)
    AddCallback(this, _repository, QORSettingRepository::Repository_Modified(),
                static_cast<QORSubscriberMethod>(&QORVisuRepositorySubscriber::OnRepositoryModified),
                nullptr);
  _command = new (std::nothrow) QORMePrefSyncVisuRepoUpdate();
  if (_command) _command->TakeSnapshot();
}

QORVisuRepositorySubscriber::~QORVisuRepositorySubscriber() {
  // Unsubscribing comes before the command is released, so no modification event finds a
  // half-destroyed subscriber.
  if (_repository) RemoveCallbacksOn(this, _repository, QORSettingRepository::Repository_Modified(), nullptr);
  // A subscriber that Create has since replaced must not clear the pointer to its successor.
  if (_instance == this) _instance = nullptr;
  _repository = nullptr;
  // The command is owned here and goes with the subscriber.
  if (_command) _command->Release();
  _command = nullptr;
}

QORVisuRepositorySubscriber* QORVisuRepositorySubscriber::Create() {
  auto* subscriber = new (std::nothrow) QORVisuRepositorySubscriber();
  if (subscriber) _instance = subscriber;
  return subscriber;
}

void QORVisuRepositorySubscriber::OnRepositoryModified(QORBaseUnknown*, const char*, void*, void*) {
  // The command is null when its allocation failed in the constructor; events are then ignored.
  if (!_command) return;
  _command->ApplyToViewers();
  _command->TakeSnapshot();
}

// A repeated call returns the registered subscriber instead of making a second one, which would
// update the viewers twice for each modification. The result is null when allocation fails.
QORBaseUnknown* AddCallbacksForVisuRepository() {
  if (QORVisuRepositorySubscriber* existing = QORVisuRepositorySubscriber::GetInstance()) return existing;
  return QORVisuRepositorySubscriber::Create();
}

ULONG RemoveCallbacksForVisuRepository() {
  QORVisuRepositorySubscriber* subscriber = QORVisuRepositorySubscriber::GetInstance();
  if (!subscriber) subscriber = QORVisuRepositorySubscriber::Create();
  return subscriber ? subscriber->Release() : 0;
}
