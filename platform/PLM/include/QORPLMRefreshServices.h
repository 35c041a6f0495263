// Concurrent engineering: how the PLM objects loaded in the session stand
// against the database that other users save into, and the refresh that
// brings them up to date.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"

// The status of one component, compared with the database.
enum QORPLMConcurrentEngineeringStatus : int {
  QORPLMUnchangedInDatabase = 0,
  QORPLMModifiedInDatabaseAndNotInSession = 1,
  QORPLMModifiedInDatabaseAndInSession = 2,
  QORPLMDeletedInDatabase = 3,
  // A database object under an expanded reference that the session has not loaded.
  QORPLMExistInDatabaseNotInSession = 4,
};

// What a refresh would do: one entry per component whose status is not
// QORPLMUnchangedInDatabase. Counted; made by the status query, used by
// PerformRefresh.
class QOR_PLM_API QORPLMRefreshProposals : public QORBaseUnknown {
 public:
  int Size() const;
  // The entry at index (1 = first): its component (held by the proposals;
  // null outside 1..Size()) and its status.
  QORIPLMComponent* GetComponent(int index) const;
  int GetStatus(int index) const;

 private:
  friend class QORPLMRefreshServices;
  QORPLMRefreshProposals() = default;
  ~QORPLMRefreshProposals() override = default;
  std::vector<QORIPLMComponent_var> components_;
  std::vector<int> statuses_;
};

class QOR_PLM_API QORPLMRefreshServices {
 public:
  // The status of each component of components, read from the database of
  // the component's repository. With expandAll, every reference of the list
  // also brings the objects below it, loaded or only in the database: the
  // loaded ones are appended to components (once each), then those that
  // exist only in the database, as components that are not loaded (status
  // QORPLMExistInDatabaseNotInSession). statuses is replaced, one entry per
  // component in the order of the list; proposals (reference for the caller)
  // is null when every status is QORPLMUnchangedInDatabase.
  // An object made in the session and not saved yet is unchanged; one
  // removed from the database is deleted; one saved by someone else since it
  // was loaded is modified in the database, and also in the session when it
  // holds changes of its own (or was removed in the session).
  // S_OK. On failure statuses is empty and proposals null: E_INVALIDARG for
  // a component that is not a PLM component of this access or not loaded;
  // E_FAIL when its repository is disconnected; the store's code.
  static HRESULT getConcurrentEngineeringStatus(QORListPtrQORIPLMComponent& components,
                                                std::vector<int>& statuses,
                                                QORPLMRefreshProposals*& proposals, bool expandAll);

  // Applies the proposals, in order: an object modified in the database only
  // is reloaded from it (its row and attributes; an instance that now
  // instantiates another reference is made again under its owner); an
  // instance or representation deleted from the database leaves its owner;
  // an object that exists only in the database is loaded under its loaded
  // owner (with the reference it instantiates). An object changed in the
  // session as well is left as it is, so no change of the session is lost;
  // so is a deleted reference (it cannot leave the structures that hold it)
  // and an object whose owner is not loaded. The session's occurrence trees
  // then follow. S_OK when every entry was applied; S_FALSE when some were
  // left; E_INVALIDARG for null; E_FAIL when the repository is disconnected;
  // the store's or the open's failure code (entries applied before it stay
  // applied: each leaves its object matching the database).
  static HRESULT PerformRefresh(QORPLMRefreshProposals* proposals);

 private:
  QORPLMRefreshServices() = delete;
};
