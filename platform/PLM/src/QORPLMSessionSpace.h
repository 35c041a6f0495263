// The session's resolution space: a data extension of the session that knows
// every loaded component by physical id, and every root occurrence still
// held, without holding any of them. Components and occurrences leave it
// when they are destroyed; if the space goes first, it detaches them.
#pragma once

#include <unordered_map>
#include <vector>

#include "QORIPLMSpace.h"
#include "QORIPLMSpacePersistencyIntent.h"

class QORPLMComponentCore;
class QORPLMOccurrenceImpl;

class QORPLMSessionSpace final : public QORIPLMSpace {
 public:
  QORPLMSessionSpace() = default;

  // The current session's space (no reference added: the session holds it).
  // E_FAIL and null when there is no session.
  static HRESULT Current(QORPLMSessionSpace*& space);

  HRESULT GetLoadedComponent(const QORPLMPhysicalId& id, const IID& iid, void** out) override;
  HRESULT ListLoadedComponents(QORListPtrQORIPLMComponent& components) override;
  int GetLoadedCount() override { return static_cast<int>(components_.size()); }

  QORPLMComponentCore* Find(const QORPLMPhysicalId& id) const;
  // Adds a component (it records the space). E_FAIL when another object of
  // that id is there; E_OUTOFMEMORY.
  HRESULT Insert(QORPLMComponentCore* component);
  void Forget(QORPLMComponentCore* component);

  // Takes every component and root occurrence out of the space, into the
  // lists. E_OUTOFMEMORY (nothing is taken).
  HRESULT TakeAll(std::vector<QORPLMComponentCore*>& components, std::vector<QORPLMOccurrenceImpl*>& roots);
  // Takes out what is there now and puts the given ones in, roots in their
  // order. E_OUTOFMEMORY (the space is then left empty).
  HRESULT PutBack(const std::vector<QORPLMComponentCore*>& components,
                  const std::vector<QORPLMOccurrenceImpl*>& roots);

  // Root occurrences, oldest first.
  const std::vector<QORPLMOccurrenceImpl*>& RootOccurrences() const { return rootOccurrences_; }
  HRESULT AddRootOccurrence(QORPLMOccurrenceImpl* root);
  void ForgetRootOccurrence(QORPLMOccurrenceImpl* root);

  // Whether a loaded component is new, modified or removed.
  bool HasSomethingToSave() const;

 protected:
  ~QORPLMSessionSpace() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::unordered_map<QORPLMPhysicalId, QORPLMComponentCore*> components_;
  std::vector<QORPLMOccurrenceImpl*> rootOccurrences_;
};

// Unloads what the released roots held and the kept roots do not: those
// components and the root occurrences of those references leave their space,
// so the session no longer finds, saves or counts them, and a later open reads
// them afresh from the store. Objects still held elsewhere live on, detached.
// May throw std::bad_alloc (nothing is unloaded then).
void QORPLMUnloadReleasedRoots(const std::vector<QORBaseUnknown*>& released,
                               const std::vector<QORBaseUnknown*>& kept);

// Answers QORIPLMSpacePersistencyIntent for the session (a code extension):
// it asks the session's space.
class QORPLMSessionPersistencyIntent final : public QORIPLMSpacePersistencyIntent {
 public:
  QORPLMSessionPersistencyIntent() = default;
  HRESULT HasPersistencyIntent(bool& somethingToSave) override;

 protected:
  ~QORPLMSessionPersistencyIntent() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
