/*
 * Keeps the session's loaded components by id and its root occurrences in a list, as plain
 * pointers that hold no reference. Each listed object also points back to its space, and the two
 * sides have to agree: Insert, AddRootOccurrence, TakeAll and PutBack update both, whereas the two
 * Forget methods drop only the entry. On top of this, roots that were released can be unloaded
 * with what they alone reach, and the whole content can be set aside and restored later.
 */
#include "QORPLMSessionSpace.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSetAside.h"
#include "QORPLMSpaceServices.h"
#include "QORSession.h"

HRESULT QORPLMSessionSpace::Current(QORPLMSessionSpace*& space) {
  space = nullptr;
  QORSession* session = QORSession::GetPtrSession();
  if (!session) return E_FAIL;
  QORIPLMSpace_var found;
  RETURN_IF_FAILED(session->QueryInterface(IID_QORIPLMSpace, found.put_void()));
  // The session may answer with another implementation of the interface, which ends as E_FAIL. The
  // pointer returned carries no reference of its own, since found gives its one up on return; the
  // caller relies on the session keeping the space.
  space = dynamic_cast<QORPLMSessionSpace*>(found.get());
  return space ? S_OK : E_FAIL;
}

QORPLMSessionSpace::~QORPLMSessionSpace() {
  // Components and occurrences can outlive the space, so their back pointers are cleared before it
  // is gone.
  for (auto& [id, component] : components_) component->SetSpace(nullptr);
  for (QORPLMOccurrenceImpl* root : rootOccurrences_) root->SetSpace(nullptr);
}

void* QORPLMSessionSpace::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMSpace) return static_cast<QORIPLMSpace*>(this);
  return QORIPLMSpace::QueryOwnInterface(iid);
}

HRESULT QORPLMSessionSpace::GetLoadedComponent(const QORPLMPhysicalId& id, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QORPLMComponentCore* found = Find(id);
  if (!found) return E_FAIL;
  return found->Component()->QueryInterface(iid, out);
}

HRESULT QORPLMSessionSpace::ListLoadedComponents(QORListPtrQORIPLMComponent& components) {
  try {
    for (auto& [id, component] : components_) components.Append(component->Component());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

QORPLMComponentCore* QORPLMSessionSpace::Find(const QORPLMPhysicalId& id) const {
  const auto it = components_.find(id);
  return it == components_.end() ? nullptr : it->second;
}

HRESULT QORPLMSessionSpace::Insert(QORPLMComponentCore* component) {
  if (!component) return E_INVALIDARG;
  try {
    const auto [it, inserted] = components_.emplace(component->Id(), component);
    // emplace does not overwrite. Inserting the same component again succeeds, while a second
    // component with an id already taken gets E_FAIL and the first stays listed.
    if (!inserted && it->second != component) return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  component->SetSpace(this);
  return S_OK;
}

void QORPLMSessionSpace::Forget(QORPLMComponentCore* component) {
  const auto it = components_.find(component->Id());
  // The pointer is compared as well as the id: a component that Insert refused shares its id with
  // the listed one, and forgetting it must not remove the other's entry.
  if (it != components_.end() && it->second == component) components_.erase(it);
}

HRESULT QORPLMSessionSpace::TakeAll(std::vector<QORPLMComponentCore*>& components,
                                    std::vector<QORPLMOccurrenceImpl*>& roots) {
  try {
    // All memory is reserved before anything is changed, so E_OUTOFMEMORY leaves the space as it
    // was and the appends below cannot fail. What the caller's vectors already hold is kept.
    components.reserve(components.size() + components_.size());
    roots.reserve(roots.size() + rootOccurrences_.size());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (auto& [id, component] : components_) {
    component->SetSpace(nullptr);
    components.push_back(component);
  }
  components_.clear();
  for (QORPLMOccurrenceImpl* root : rootOccurrences_) {
    root->SetSpace(nullptr);
    roots.push_back(root);
  }
  rootOccurrences_.clear();
  return S_OK;
}

HRESULT QORPLMSessionSpace::PutBack(const std::vector<QORPLMComponentCore*>& components,
                                    const std::vector<QORPLMOccurrenceImpl*>& roots) {
  // The content is replaced, not merged: whatever the space lists now is detached first.
  for (auto& [id, component] : components_) component->SetSpace(nullptr);
  components_.clear();
  for (QORPLMOccurrenceImpl* root : rootOccurrences_) root->SetSpace(nullptr);
  rootOccurrences_.clear();
  try {
    components_.reserve(components.size());
    for (QORPLMComponentCore* component : components) components_.emplace(component->Id(), component);
    rootOccurrences_ = roots;
  } catch (const std::bad_alloc&) {
    // No back pointer has been set yet, so clearing both lists leaves an empty space and no object
    // that claims to be in it.
    components_.clear();
    rootOccurrences_.clear();
    return E_OUTOFMEMORY;
  }
  for (QORPLMComponentCore* component : components) component->SetSpace(this);
  for (QORPLMOccurrenceImpl* root : roots) root->SetSpace(this);
  return S_OK;
}

HRESULT QORPLMSessionSpace::AddRootOccurrence(QORPLMOccurrenceImpl* root) {
  try {
    rootOccurrences_.push_back(root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  root->SetSpace(this);
  return S_OK;
}

void QORPLMSessionSpace::ForgetRootOccurrence(QORPLMOccurrenceImpl* root) {
  // The root's own space pointer is left alone; a caller that keeps the occurrence clears it, as
  // QORPLMUnloadReleasedRoots does.
  rootOccurrences_.erase(std::remove(rootOccurrences_.begin(), rootOccurrences_.end(), root),
                         rootOccurrences_.end());
}

bool QORPLMSessionSpace::HasSomethingToSave() const {
  return std::any_of(components_.begin(), components_.end(), [](const auto& entry) {
    // Any state but Unchanged counts, so new and removed components ask for a save as much as
    // edited ones.
    return entry.second->State() != QORPLMComponentState::Unchanged;
  });
}

namespace {

using ComponentSet = std::unordered_set<QORPLMComponentCore*>;

// Everything a root reaches through the product structure, removed objects
// included (they are still the session's until saved).
void CollectStructure(QORBaseUnknown* root, ComponentSet& seen) {
  // A list of pending components takes the place of recursion, so a deep structure does not use up
  // the call stack.
  std::vector<QORPLMComponentCore*> pending{QORPLMCoreOf(root)};
  while (!pending.empty()) {
    QORPLMComponentCore* c = pending.back();
    pending.pop_back();
    // Null entries are dropped here, which is why the pushes below need no check. A component
    // already seen is not expanded again: a part placed twice is queued twice but walked once, and
    // a cycle comes to an end.
    if (!c || !seen.insert(c).second) continue;
    if (auto* reference = dynamic_cast<QORPLMReferenceImpl*>(c)) {
      for (const auto& i : reference->Instances()) pending.push_back(i.get());
      for (const auto& r : reference->RepInstances()) pending.push_back(r.get());
      for (const auto& r : reference->RepReferences()) pending.push_back(r.get());
    } else if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(c)) {
      // The walk goes down only, from an instance to what it places and never back to its owner.
      pending.push_back(instance->Target());
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(c)) {
      pending.push_back(repInstance->Target());
    }
  }
}

}  // namespace

// Unloads what the released roots reach and the kept ones do not. If released A and kept K both
// place part P, then A and its instance of P go, while P stays because K reaches it too.
void QORPLMUnloadReleasedRoots(const std::vector<QORBaseUnknown*>& released,
                               const std::vector<QORBaseUnknown*>& kept) {
  ComponentSet reached;
  for (QORBaseUnknown* root : released) CollectStructure(root, reached);
  if (reached.empty()) return;
  ComponentSet stays;
  for (QORBaseUnknown* root : kept) CollectStructure(root, stays);

  // Everything that allocates comes first, so that a failure unloads nothing.
  std::vector<QORPLMComponentCore*> unloaded;
  std::unordered_set<const QORPLMReferenceImpl*> references;
  std::unordered_set<QORPLMSessionSpace*> spaces;
  for (QORPLMComponentCore* c : reached) {
    // A component without a space is already out of the session. Skipping it also keeps null out
    // of spaces, whose entries are dereferenced below.
    if (stays.count(c) || !c->Space()) continue;
    unloaded.push_back(c);
    spaces.insert(c->Space());
    if (auto* reference = dynamic_cast<QORPLMReferenceImpl*>(c)) references.insert(reference);
  }
  // The occurrences are gathered first and forgotten later, because ForgetRootOccurrence erases
  // from the very list this loop walks.
  std::vector<std::pair<QORPLMSessionSpace*, QORPLMOccurrenceImpl*>> occurrences;
  for (QORPLMSessionSpace* space : spaces) {
    for (QORPLMOccurrenceImpl* occurrence : space->RootOccurrences()) {
      if (references.count(occurrence->Reference())) occurrences.emplace_back(space, occurrence);
    }
  }

  for (QORPLMComponentCore* c : unloaded) c->DetachFromSpace();
  for (auto& [space, occurrence] : occurrences) {
    space->ForgetRootOccurrence(occurrence);
    occurrence->SetSpace(nullptr);
  }
}

HRESULT QORPLMSessionPersistencyIntent::HasPersistencyIntent(bool& somethingToSave) {
  // The space is asked for through the object this extension belongs to. On a failure
  // somethingToSave is left as the caller had it.
  QORIPLMSpace_var found;
  RETURN_IF_FAILED(GetImpl()->QueryInterface(IID_QORIPLMSpace, found.put_void()));
  const auto* space = dynamic_cast<QORPLMSessionSpace*>(found.get());
  if (!space) return E_FAIL;
  somethingToSave = space->HasSomethingToSave();
  return S_OK;
}

void* QORPLMSessionPersistencyIntent::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMSpacePersistencyIntent) return static_cast<QORIPLMSpacePersistencyIntent*>(this);
  return QORIPLMSpacePersistencyIntent::QueryOwnInterface(iid);
}

HRESULT QORPLMSpaceServices::GetResolutionSpace(QORPLMSpaceKind kind, QORIPLMSpace*& space) {
  space = nullptr;
  if (kind != QorVaultra) return E_INVALIDARG;
  QORPLMSessionSpace* current = nullptr;
  RETURN_IF_FAILED(QORPLMSessionSpace::Current(current));
  space = QORPLMHandOut<QORIPLMSpace>(current);
  return S_OK;
}

QORPLMSessionSetAside::QORPLMSessionSetAside() = default;
QORPLMSessionSetAside::~QORPLMSessionSetAside() = default;

HRESULT QORPLMSessionSetAside::SetAside() {
  // space_ also marks that something is set aside. It is assigned only at the very end, so a
  // failed attempt can be repeated, and a second call before Restore is refused instead of
  // overwriting the first content.
  if (space_) return E_FAIL;
  QORPLMSessionSpace* space = nullptr;
  RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
  std::vector<QORPLMComponentCore*> components;
  std::vector<QORPLMOccurrenceImpl*> roots;
  try {
    std::vector<QORBaseUnknown_var> heldComponents;
    std::vector<QORBaseUnknown_var> heldRoots;
    // When TakeAll fails it has changed nothing, so returning at once needs no undoing.
    RETURN_IF_FAILED(space->TakeAll(components, roots));
    // Nothing below allocates once the references are reserved.
    heldComponents.reserve(components.size());
    heldRoots.reserve(roots.size());
    // The space holds no references, so these handles are what keeps the objects alive while no
    // space lists them.
    for (QORPLMComponentCore* component : components) heldComponents.emplace_back(component->Component());
    for (QORPLMOccurrenceImpl* root : roots) heldRoots.emplace_back(static_cast<QORIPLMNavOccurrence*>(root));
    components_.swap(heldComponents);
    rootOccurrences_.swap(heldRoots);
  } catch (const std::bad_alloc&) {
    // Reserving the handles failed after the space was emptied. The plain pointers were declared
    // outside the try block so that they can still be put back here.
    space->PutBack(components, roots);
    return E_OUTOFMEMORY;
  }
  space_ = QORIPLMSpace_var(static_cast<QORIPLMSpace*>(space));
  return S_OK;
}

HRESULT QORPLMSessionSetAside::Restore() {
  auto* space = dynamic_cast<QORPLMSessionSpace*>(space_.get());
  // Also the answer when nothing is set aside, since space_ is null then.
  if (!space) return E_FAIL;
  std::vector<QORPLMComponentCore*> components;
  std::vector<QORPLMOccurrenceImpl*> roots;
  try {
    components.reserve(components_.size());
    roots.reserve(rootOccurrences_.size());
  } catch (const std::bad_alloc&) {
    // Nothing has been touched so far: the content is still set aside and Restore can be called
    // again.
    return E_OUTOFMEMORY;
  }
  for (const QORBaseUnknown_var& component : components_) components.push_back(QORPLMCoreOf(component.get()));
  for (const QORBaseUnknown_var& root : rootOccurrences_)
    roots.push_back(dynamic_cast<QORPLMOccurrenceImpl*>(root->GetImpl()));
  // Whatever was loaded in the meantime is detached by PutBack. The handles are dropped only
  // afterwards, because the objects must be alive while they are listed again.
  const HRESULT hr = space->PutBack(components, roots);
  components_.clear();
  rootOccurrences_.clear();
  space_.reset();
  return hr;
}
