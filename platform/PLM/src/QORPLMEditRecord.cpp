#include "QORPLMEditRecord.h"

#include <atomic>
#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSpace.h"

namespace {

thread_local QORPLMEditRecord* tRecording = nullptr;
// Each record marks the components it noted with a number of its own.
std::atomic<uint64_t> lastMark{0};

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

// A component's values as a change found them.
struct QORPLMEditRecord::Values {
  QORPLMComponentRow row;
  std::map<std::string, QORPLMValue> attributes;
  std::set<std::string> changedAttributes;
  QORPLMComponentState state;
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
  tRecording->entries_.push_back(
      {QORBaseUnknown_var(component->Component()), component, Entry::Kind::Made, 0, nullptr});
  // Its values go with it when it is taken out: no copy of them is kept.
  component->SetEditMark(tRecording->mark_);
}

void QORPLMEditRecord::NoteRemoved(QORPLMComponentCore* component) {
  if (!tRecording || !component) return;
  tRecording->entries_.push_back({QORBaseUnknown_var(component->Component()), component, Entry::Kind::Removed,
                                  static_cast<int>(component->State()), nullptr});
}

void QORPLMEditRecord::NoteChanging(QORPLMComponentCore* component) {
  if (!tRecording || !component || component->EditMark() == tRecording->mark_) return;
  auto values = std::make_shared<const Values>(
      Values{component->Row(), component->Attributes(), component->ChangedAttributes(), component->State()});
  tRecording->entries_.push_back(
      {QORBaseUnknown_var(component->Component()), component, Entry::Kind::Changed, 0, std::move(values)});
  component->SetEditMark(tRecording->mark_);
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

void QORPLMEditRecord::Undo() noexcept {
  if (!recording_) return;
  Stop();
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    QORPLMComponentCore* component = entry->component;
    if (entry->kind == Entry::Kind::Changed) {
      // Copies: the values may be needed while the component takes them.
      try {
        const Values& before = *entry->values;
        component->ResetContent(before.row, before.attributes, before.changedAttributes, before.state);
      } catch (const std::bad_alloc&) {
        // Left as the command changed it: no copy of what it was can be made.
      }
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
