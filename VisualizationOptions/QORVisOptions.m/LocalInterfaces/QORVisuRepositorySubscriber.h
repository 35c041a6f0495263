// Keeps the open viewers in step with "VisualizationRepository" outside the
// preference dialogs: on each modification of the repository it pushes what
// differs from the last pushed display values (kept by a visualization sync
// command that is never started). One instance per process at most, made and
// released through AddCallbacksForVisuRepository and
// RemoveCallbacksForVisuRepository.
#pragma once

#include "QOREventSubscriber.h"
#include "QORSettingRepository.h"
#include "QORVisOptionsExport.h"

class QORMePrefSyncVisuRepoUpdate;

class QORVisuRepositorySubscriber : public QOREventSubscriber {
 public:
  // The process's subscriber, or null.
  static QORVisuRepositorySubscriber* GetInstance() { return _instance; }
  // Creates the subscriber and makes it the process's; null when memory runs out.
  static QORVisuRepositorySubscriber* Create();

 protected:
  ~QORVisuRepositorySubscriber() override;

 private:
  QORVisuRepositorySubscriber();
  void OnRepositoryModified(QORBaseUnknown*, const char*, void*, void*);

  static QORVisuRepositorySubscriber* _instance;
  QORSettingRepository* _repository = nullptr;  // process-wide, not owned
  QORMePrefSyncVisuRepoUpdate* _command = nullptr;
};

extern "C" {
// The process's subscriber, created when there is none (no reference is
// added to an existing one); null when it cannot be made.
QOR_VISOPTIONS_API QORBaseUnknown* AddCallbacksForVisuRepository();
// Releases one reference of the process's subscriber (creating one first
// when there is none) and gives what the release gives; 0 when no
// subscriber can be made.
QOR_VISOPTIONS_API ULONG RemoveCallbacksForVisuRepository();
}
