#include "QORPLMEditRecord.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStructureTestHooks.h"

namespace {

thread_local QORPLMEditRecord* tRecording = nullptr;
// Each record marks the components it noted with a number of its own.
std::atomic<uint64_t> lastMark{0};
// TEST HOOK: how many notes from now succeed before one fails (0: none fails).
std::atomic<int> notesBeforeFault{0};

// A note about to be made: one the test hook fails throws as a failed
// allocation would.
void CheckNoteFault() {
  int left = notesBeforeFault.load(std::memory_order_relaxed);
  while (left > 0 && !notesBeforeFault.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  if (left == 1) throw std::bad_alloc();
}

// The load modes before a change, in one int: the session's, the row's, and
// whether the change went to the store.
int PackModes(int session, int row, bool stored) {
  return (session & 0xff) | ((row & 0xff) << 8) | (stored ? 1 << 16 : 0);
}
int SessionMode(int packed) { return packed & 0xff; }
int RowMode(int packed) { return (packed >> 8) & 0xff; }
bool StoredMode(int packed) { return (packed >> 16) & 1; }

// Lets a made or removed instance or representation instance go from its owner.
void DropFromOwner(QORPLMComponentCore* component) {
  QORPLMReferenceImpl* owner = component->Owner();
  if (!owner) return;
  if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(component))
    owner->Drop(instance);
  else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(component))
    owner->Drop(repInstance);
  else if (auto* repReference = dynamic_cast<QORPLMRepReferenceImpl*>(component))
    owner->Drop(repReference);
}

}  // namespace

void QORPLMStructureTestHooks::FailEditNote(int n) { notesBeforeFault.store(n < 0 ? 0 : n); }

// A component's values as a change found them.
struct QORPLMEditRecord::Values final : Before {
  Values(QORPLMComponentRow r, std::map<std::string, QORPLMValue> a, std::set<std::string> c,
         QORPLMComponentState s)
      : row(std::move(r)), attributes(std::move(a)), changedAttributes(std::move(c)), state(s) {}
  void Restore(QORPLMComponentCore& component) noexcept override {
    // Copies: the values may be needed while the component takes them.
    try {
      component.ResetContent(row, attributes, changedAttributes, state);
    } catch (const std::bad_alloc&) {
      // Left as the command changed it: no copy of what it was can be made.
    }
  }
  QORPLMComponentRow row;
  std::map<std::string, QORPLMValue> attributes;
  std::set<std::string> changedAttributes;
  QORPLMComponentState state;
};

// The children of one kind of a reference in the order a reorder found
// them; they are moved in, not copied, once the reorder is made.
template <class T>
struct QORPLMEditRecord::Order final : Before {
  void Restore(QORPLMComponentCore& component) noexcept override {
    auto* owner = dynamic_cast<QORPLMReferenceImpl*>(&component);
    // Children that are no longer those it reordered (none should be, once
    // the later edits are out) keep the order they have.
    if (owner) owner->RestoreOrder(children);
  }
  std::vector<QORPLMRef<T>> children;
};

QORPLMEditRecord::QORPLMEditRecord() {
  if (tRecording) return;
  tRecording = this;
  mark_ = lastMark.fetch_add(1, std::memory_order_relaxed) + 1;
  recording_ = true;
}

QORPLMEditRecord::~QORPLMEditRecord() { Keep(); }

bool QORPLMEditRecord::Recording() { return tRecording != nullptr; }

void QORPLMEditRecord::Stop() noexcept {
  if (!recording_) return;
  recording_ = false;
  tRecording = nullptr;
}

void QORPLMEditRecord::NoteMade(QORPLMComponentCore* component) {
  if (!tRecording || !component) return;
  CheckNoteFault();
  tRecording->entries_.push_back(
      {QORBaseUnknown_var(component->Component()), component, Entry::Kind::Made, 0, 0, nullptr});
  // Its values go with it when it is taken out: no copy of them is kept.
  component->SetEditMark(tRecording->mark_);
}

void QORPLMEditRecord::NoteRemoved(QORPLMComponentCore* component) {
  if (!tRecording || !component) return;
  CheckNoteFault();
  tRecording->entries_.push_back({QORBaseUnknown_var(component->Component()), component, Entry::Kind::Removed,
                                  0, static_cast<int>(component->State()), nullptr});
}

void QORPLMEditRecord::NoteChanging(QORPLMComponentCore* component) {
  if (!tRecording || !component || component->EditMark() == tRecording->mark_) return;
  CheckNoteFault();
  auto values = std::make_shared<Values>(component->Row(), component->Attributes(),
                                         component->ChangedAttributes(), component->State());
  tRecording->entries_.push_back(
      {QORBaseUnknown_var(component->Component()), component, Entry::Kind::Changed, 0, 0, std::move(values)});
  component->SetEditMark(tRecording->mark_);
}

void QORPLMEditRecord::NoteOrderChanging(QORPLMComponentCore* component) {
  if (!tRecording || !component || component->EditMark() == tRecording->mark_) return;
  const int64_t order = component->Row().order;
  // An order past what the note holds: all the values are kept instead.
  if (order < INT32_MIN || order > INT32_MAX) {
    NoteChanging(component);
    return;
  }
  CheckNoteFault();
  // Not marked: a later change of its other values still notes them.
  tRecording->entries_.push_back({QORBaseUnknown_var(component->Component()), component,
                                  Entry::Kind::SiblingOrder, static_cast<uint8_t>(component->State()),
                                  static_cast<int>(order), nullptr});
}

template <class T>
std::vector<QORPLMRef<T>>* QORPLMEditRecord::NoteOrder(QORPLMReferenceImpl* owner,
                                                       const std::vector<QORPLMRef<T>>&) {
  if (!tRecording || !owner) return nullptr;
  CheckNoteFault();
  auto order = std::make_shared<Order<T>>();
  std::vector<QORPLMRef<T>>* room = &order->children;
  tRecording->entries_.push_back(
      {QORBaseUnknown_var(owner->Component()), owner, Entry::Kind::Changed, 0, 0, std::move(order)});
  return room;
}

std::vector<QORPLMRef<QORPLMInstanceImpl>>* QORPLMEditRecord::NoteReordering(
    QORPLMReferenceImpl* owner, const std::vector<QORPLMRef<QORPLMInstanceImpl>>& children) {
  return NoteOrder(owner, children);
}

std::vector<QORPLMRef<QORPLMRepInstanceImpl>>* QORPLMEditRecord::NoteReordering(
    QORPLMReferenceImpl* owner, const std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& children) {
  return NoteOrder(owner, children);
}

void QORPLMEditRecord::NoteLoadMode(QORPLMRepReferenceImpl* rep, bool stored) {
  if (!tRecording || !rep) return;
  CheckNoteFault();
  tRecording->entries_.push_back({QORBaseUnknown_var(rep->Component()), rep, Entry::Kind::LoadMode, 0,
                                  PackModes(rep->GetLoadMode(), rep->Row().loadMode, stored), nullptr});
}

void QORPLMEditRecord::ReserveLockNote() {
  if (!tRecording) return;
  CheckNoteFault();
  std::vector<Entry>& entries = tRecording->entries_;
  // Grown as push_back grows it: many locks in one command cost no more.
  if (entries.size() == entries.capacity()) entries.reserve(std::max<size_t>(8, 2 * entries.capacity()));
}

void QORPLMEditRecord::NoteLocked(QORPLMComponentCore* component) noexcept {
  if (!tRecording || !component) return;
  std::vector<Entry>& entries = tRecording->entries_;
  if (entries.size() == entries.capacity()) return;  // no room was made
  entries.push_back(
      {QORBaseUnknown_var(component->Component()), component, Entry::Kind::Locked, 0, 0, nullptr});
}

HRESULT QORPLMEditRecord::SynchronizeShown() {
  QORPLMSessionSpace* space = nullptr;
  if (FAILED(QORPLMSessionSpace::Current(space))) return S_OK;
  try {
    // Held while they unfold: a root may be let go by what its tree releases.
    std::vector<QORPLMRef<QORPLMOccurrenceImpl>> roots;
    roots.reserve(space->RootOccurrences().size());
    for (QORPLMOccurrenceImpl* root : space->RootOccurrences()) roots.emplace_back(root);
    for (const QORPLMRef<QORPLMOccurrenceImpl>& root : roots) RETURN_IF_FAILED(root->Unfold());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void QORPLMEditRecord::Keep() noexcept {
  if (!recording_) return;
  Stop();
  // Removed before any save: the store never knew them.
  for (const Entry& entry : entries_) {
    if (entry.kind == Entry::Kind::Removed && entry.state == static_cast<int>(QORPLMComponentState::New) &&
        entry.component->IsRemoved())
      DropFromOwner(entry.component);
  }
  entries_.clear();
}

namespace {

void UndoLoadMode(QORPLMRepReferenceImpl& rep, int packed) {
  if (StoredMode(packed)) {
    const std::shared_ptr<QORPLMRepository>& repository = rep.Repository();
    // Not written back (disconnected, disk full, store gone): the store keeps
    // the mode the command gave, and so does the session, which then says
    // what the store holds rather than a mode that is nowhere stored.
    if (!repository || !repository->IsConnected() ||
        FAILED(repository->GetStore().SetLoadMode(rep.Id(), RowMode(packed))))
      return;
  }
  rep.SetLoadMode(SessionMode(packed));
  rep.MutableRow().loadMode = RowMode(packed);
}

void UndoLock(QORPLMComponentCore& component) {
  const std::shared_ptr<QORPLMRepository>& repository = component.Repository();
  // Not released (disconnected, disk full, store gone): the lock stays the
  // user's in the store, and the session says so; the user's next edit of
  // it, or an unlock, finds it theirs.
  if (!repository || !repository->IsConnected() ||
      FAILED(repository->GetStore().UnlockComponent(component.Id(), repository->GetUser())))
    return;
  // Cleared in place: nothing to allocate.
  component.MutableRow().lockHolder.clear();
}

}  // namespace

void QORPLMEditRecord::Undo() noexcept {
  if (!recording_) return;
  Stop();
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    QORPLMComponentCore* component = entry->component;
    if (entry->kind == Entry::Kind::Changed) {
      entry->before->Restore(*component);
      continue;
    }
    if (entry->kind == Entry::Kind::SiblingOrder) {
      component->RestoreOrder(entry->state, static_cast<QORPLMComponentState>(entry->stateBefore));
      continue;
    }
    if (entry->kind == Entry::Kind::LoadMode) {
      UndoLoadMode(static_cast<QORPLMRepReferenceImpl&>(*component), entry->state);
      continue;
    }
    if (entry->kind == Entry::Kind::Locked) {
      UndoLock(*component);
      continue;
    }
    if (entry->kind == Entry::Kind::Removed) {
      if (component->IsRemoved() && component->Owner())
        component->Unremove(static_cast<QORPLMComponentState>(entry->state));
      continue;
    }
    if (dynamic_cast<QORPLMReferenceImpl*>(component)) {
      // Made and removed before any save: no save writes it, wherever a
      // caller still keeps it.
      component->MarkRemoved();
      component->DetachFromSpace();
      continue;
    }
    if (!dynamic_cast<QORPLMRepReferenceImpl*>(component)) component->MarkRemoved();
    DropFromOwner(component);
    component->DetachFromSpace();
  }
  entries_.clear();
  // The occurrences of what was taken out go, and those of what was removed
  // come back as they were; a tree that cannot follow now (out of memory)
  // follows at its next synchronisation.
  const QORPLMOccurrenceLimitLifted restoring;
  SynchronizeShown();
}
