// What the opens made while a record lives change in objects that were
// loaded before them: the load modes of representations the opened objects
// share with a model open already. A command that loads beside the open
// model and then fails lets its loads go through the record, and the model
// is as it was before the command.
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "QORBaseUnknown.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMLoadRecord {
 public:
  // Records the opens of this thread from now on, until it is destroyed;
  // a record made while another lives hands what it holds to that one.
  QORPLMLoadRecord();
  ~QORPLMLoadRecord();
  QORPLMLoadRecord(const QORPLMLoadRecord&) = delete;
  QORPLMLoadRecord& operator=(const QORPLMLoadRecord&) = delete;

  // Takes every root out of loaded, unloading what no other root reaches.
  // When nothing of what loaded held stays loaded (no object open already
  // came to use it), each representation whose mode an open changed while
  // recording gets back the mode it had before the first such open; else
  // the modes are left as the loads set them. The record is empty after.
  void UndoLoads(QOROmbLifeCycleRootsBag& loaded);

 private:
  friend class QORPLMProtectedOpener;
  // Notes that an open changed the mode of rep, which had loadMode; the
  // mode noted first for a representation is the one kept.
  static void NoteChangedMode(const QORBaseUnknown_var& rep, int loadMode);

  std::vector<std::pair<QORBaseUnknown_var, int>> modes_;
  std::unordered_set<const QORBaseUnknown*> noted_;
  QORPLMLoadRecord* outer_;
};
