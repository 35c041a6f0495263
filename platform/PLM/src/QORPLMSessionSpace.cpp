#include "QORPLMSessionSpace.h"

#include <algorithm>
#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSpaceServices.h"
#include "QORSession.h"

HRESULT QORPLMSessionSpace::Current(QORPLMSessionSpace*& space) {
  space = nullptr;
  QORSession* session = QORSession::GetPtrSession();
  if (!session) return E_FAIL;
  QORIPLMSpace_var found;
  RETURN_IF_FAILED(session->QueryInterface(IID_QORIPLMSpace, found.put_void()));
  space = dynamic_cast<QORPLMSessionSpace*>(found.get());
  return space ? S_OK : E_FAIL;
}

QORPLMSessionSpace::~QORPLMSessionSpace() {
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
    if (!inserted && it->second != component) return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  component->SetSpace(this);
  return S_OK;
}

void QORPLMSessionSpace::Forget(QORPLMComponentCore* component) {
  const auto it = components_.find(component->Id());
  if (it != components_.end() && it->second == component) components_.erase(it);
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
  rootOccurrences_.erase(std::remove(rootOccurrences_.begin(), rootOccurrences_.end(), root),
                         rootOccurrences_.end());
}

bool QORPLMSessionSpace::HasSomethingToSave() const {
  return std::any_of(components_.begin(), components_.end(), [](const auto& entry) {
    return entry.second->State() != QORPLMComponentState::Unchanged;
  });
}

HRESULT QORPLMSessionPersistencyIntent::HasPersistencyIntent(bool& somethingToSave) {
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
