// What the structure edits made, removed and changed while a record lives,
// so that a command that fails can take it out again: the instances,
// representation instances and representations it made leave the session
// (the next save does not store them), those it removed are shown again,
// and the attributes, names, positions, freeze states and rigidities it
// changed get back their values (the next save stores what it did before). A record also
// brings every occurrence tree of the session up to date, so that the
// occurrence limit counts each place an edited reference is shown.
//
// One record records at a time on a thread: a record made while another
// lives records nothing and leaves the decision to the outer one.
#pragma once

#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QORPLMComponentCore;

class QOR_PLM_API QORPLMEditRecord {
 public:
  // Records this thread's edits from now on, until it is kept, undone or
  // destroyed (destroying keeps).
  QORPLMEditRecord();
  ~QORPLMEditRecord();
  QORPLMEditRecord(const QORPLMEditRecord&) = delete;
  QORPLMEditRecord& operator=(const QORPLMEditRecord&) = delete;

  // Whether an edit was recorded.
  bool HasEdits() const { return !entries_.empty(); }

  // Synchronises every root occurrence of the session down to what the
  // edits changed, wherever the edited references are shown. S_OK; the
  // first failure (QOR_E_PLM_TOO_MANY_OCCURRENCES, E_OUTOFMEMORY), the
  // trees then partly brought up to date.
  static HRESULT SynchronizeShown();

  // The edits stay: the instances made and removed again before any save
  // are let go. The record stops recording.
  void Keep() noexcept;
  // Takes the edits out, the last first, then brings the occurrence trees
  // back (best effort: a tree that cannot be synchronised now follows at
  // its next synchronisation). The record stops recording. Allocates
  // nothing but what synchronising the trees needs.
  void Undo() noexcept;

  // Called by the PLM access before the change: a component made (its
  // owner adopts it next), and an instance or representation instance about
  // to be removed. May throw std::bad_alloc; the change is then not made.
  static void NoteMade(QORPLMComponentCore* component);
  static void NoteRemoved(QORPLMComponentCore* component);
  // Before a change of a component's values (its row or attributes): the
  // first one per component keeps what they were.
  static void NoteChanging(QORPLMComponentCore* component);
  // Whether a record is recording on this thread: a removal of an object
  // made since the last save keeps it until the record is kept.
  static bool Recording();

 private:
  struct Values;
  struct Entry {
    QORBaseUnknown_var held;  // keeps the component while it may be undone
    QORPLMComponentCore* component;
    enum class Kind { Made, Removed, Changed } kind;
    int state;                             // before a removal (QORPLMComponentState)
    std::shared_ptr<const Values> values;  // before a change
  };
  void Stop() noexcept;

  std::vector<Entry> entries_;
  uint64_t mark_ = 0;  // this record's, on the components it noted
  bool recording_ = false;
};
