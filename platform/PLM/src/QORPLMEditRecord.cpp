#include "QORPLMEditRecord.h"

#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSpace.h"

namespace {

thread_local QORPLMEditRecord* tRecording = nullptr;
// Where the notes of the recording record go (its entries).
thread_local void* tEntries = nullptr;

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

QORPLMEditRecord::QORPLMEditRecord() {
  if (tRecording) return;
  tRecording = this;
  tEntries = &entries_;
  recording_ = true;
}

QORPLMEditRecord::~QORPLMEditRecord() { Keep(); }

bool QORPLMEditRecord::Recording() { return tRecording != nullptr; }

void QORPLMEditRecord::Stop() noexcept {
  if (!recording_) return;
  recording_ = false;
  tRecording = nullptr;
  tEntries = nullptr;
}

void QORPLMEditRecord::NoteMade(QORPLMComponentCore* component) {
  if (!tEntries || !component) return;
  static_cast<std::vector<Entry>*>(tEntries)->push_back(
      {QORBaseUnknown_var(component->Component()), component, true, 0});
}

void QORPLMEditRecord::NoteRemoved(QORPLMComponentCore* component) {
  if (!tEntries || !component) return;
  static_cast<std::vector<Entry>*>(tEntries)->push_back(
      {QORBaseUnknown_var(component->Component()), component, false, static_cast<int>(component->State())});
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
    if (!entry.made && entry.state == static_cast<int>(QORPLMComponentState::New) &&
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
    if (!entry->made) {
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
