// What the structure edits made, removed and changed while a record lives,
// so that a command that fails can take it out again: the instances,
// representation instances and representations it made leave the session
// (the next save does not store them), those it removed are shown again,
// and the attributes, names, positions, freeze states, rigidities and
// sibling orders it changed get back their values (the next save stores
// what it did before). What the store took at once goes back there too: the
// load modes it switched and the locks it took. The children lists it
// reordered in the session get their order back. A record also
// brings every occurrence tree of the session up to date, so that the
// occurrence limit counts each place an edited reference is shown.
//
// One record records at a time on a thread: a record made while another
// lives records nothing and leaves the decision to the outer one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QORPLMComponentCore;
class QORPLMReferenceImpl;
class QORPLMInstanceImpl;
class QORPLMRepInstanceImpl;
class QORPLMRepReferenceImpl;
template <class T>
class QORPLMRef;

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
  // nothing but what synchronising the trees and writing the store need. A
  // store write that fails here (a load mode, a lock) leaves that value as
  // the store holds it, in the store and in the session alike: the session
  // never claims a state the store does not have.
  void Undo() noexcept;

  // Called by the PLM access before the change: a component made (its
  // owner adopts it next), and an instance or representation instance about
  // to be removed. May throw std::bad_alloc; the change is then not made.
  static void NoteMade(QORPLMComponentCore* component);
  static void NoteRemoved(QORPLMComponentCore* component);
  // Before a change of a component's values (its row or attributes): the
  // first one per component keeps what they were.
  static void NoteChanging(QORPLMComponentCore* component);
  // Before a change of a component's sibling order alone (a stored reorder):
  // its order and state, without a copy of its other values, unless its
  // values were noted already. May throw std::bad_alloc; the change is then
  // not made.
  static void NoteOrderChanging(QORPLMComponentCore* component);
  // Before a reorder of owner's instances (or representation instances):
  // the list into which the caller moves them, in the order they had, once
  // it has put them in their new order (moving does not allocate). Null when
  // no record is recording. May throw std::bad_alloc; the reorder is then
  // not made.
  static std::vector<QORPLMRef<QORPLMInstanceImpl>>* NoteReordering(
      QORPLMReferenceImpl* owner, const std::vector<QORPLMRef<QORPLMInstanceImpl>>& children);
  static std::vector<QORPLMRef<QORPLMRepInstanceImpl>>* NoteReordering(
      QORPLMReferenceImpl* owner, const std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& children);
  // Before a change of a representation's load mode: the mode it has in the
  // session and in its row; stored tells that the change is written to the
  // store at once, so that undoing writes the row's mode back there. May
  // throw std::bad_alloc; the change is then not made.
  static void NoteLoadMode(QORPLMRepReferenceImpl* rep, bool stored);
  // Before a lock of component is asked of the store: room to note it, so
  // that NoteLocked cannot fail once the store took it. May throw
  // std::bad_alloc; the lock is then not asked for.
  static void ReserveLockNote();
  // The store locked component for the connected user (it was not theirs
  // before): undoing unlocks it there and in the session. Uses the room
  // ReserveLockNote made; without it the lock is not noted.
  static void NoteLocked(QORPLMComponentCore* component) noexcept;
  // Whether a record is recording on this thread: a removal of an object
  // made since the last save keeps it until the record is kept.
  static bool Recording();

 private:
  // What a value was before a change, put back by Restore.
  struct Before {
    virtual ~Before() = default;
    virtual void Restore(QORPLMComponentCore& component) noexcept = 0;
  };
  struct Values;
  template <class T>
  struct Order;
  struct Entry {
    QORBaseUnknown_var held;  // keeps the component while it may be undone
    QORPLMComponentCore* component;
    enum class Kind : uint8_t { Made, Removed, Changed, SiblingOrder, LoadMode, Locked } kind;
    uint8_t stateBefore;  // SiblingOrder: the component's state (QORPLMComponentState)
    // Removed: the state before (QORPLMComponentState); SiblingOrder: the
    // order before; LoadMode: the modes before.
    int state;
    std::shared_ptr<Before> before;  // before a change of values or of an order
  };
  template <class T>
  static std::vector<QORPLMRef<T>>* NoteOrder(QORPLMReferenceImpl* owner,
                                              const std::vector<QORPLMRef<T>>& children);
  void Stop() noexcept;

  std::vector<Entry> entries_;
  uint64_t mark_ = 0;  // this record's, on the components it noted
  bool recording_ = false;
};
