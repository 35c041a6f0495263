#include "QORPLMOccurrenceImpl.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "QORPLMDeferredRelease.h"
#include "QORPLMSessionSpace.h"

namespace {

// A new path: a copy of fatherPath followed by object, or the chain alone.
HRESULT MakePath(QORPathElement* fatherPath, const std::vector<QORBaseUnknown*>& chain,
                 QORPathElement*& path) {
  QORPathElement_var made;
  if (fatherPath) {
    made = fatherPath->Clone();
    if (!made) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(made->AddChildElement(chain.back()));
  } else {
    made.attach(new QORPathElement());
    for (QORBaseUnknown* element : chain) RETURN_IF_FAILED(made->AddChildElement(element));
  }
  path = made.release();
  return S_OK;
}

}  // namespace

// --- Occurrence --------------------------------------------------------------

QORPLMOccurrenceImpl::QORPLMOccurrenceImpl(QORPLMReferenceImpl* reference, QORPLMInstanceImpl* instance,
                                           QORPLMOccurrenceImpl* father)
    : reference_(reference), instance_(instance), father_(father) {
  SetLateType(kQORPLMOccurrenceLateType);
}

QORPLMRef<QORPLMOccurrenceImpl> QORPLMOccurrenceImpl::MakeRoot(QORPLMReferenceImpl* reference,
                                                               QORPLMSessionSpace* space) {
  auto root = QORPLMRef<QORPLMOccurrenceImpl>::Adopt(new QORPLMOccurrenceImpl(reference, nullptr, nullptr));
  if (space && FAILED(space->AddRootOccurrence(root.get()))) throw std::bad_alloc();
  return root;
}

namespace {

// Per reference, the showing whose reference was asked for last.
std::unordered_map<const QORPLMReferenceImpl*, QORPLMOccurrenceImpl*>& Showings() {
  static auto* showings = new std::unordered_map<const QORPLMReferenceImpl*, QORPLMOccurrenceImpl*>;
  return *showings;
}
std::mutex& ShowingsMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

QORPLMOccurrenceImpl* QORPLMOccurrenceImpl::LastShowing(const QORPLMReferenceImpl* reference) {
  QORPLMOccurrenceImpl* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    const auto it = Showings().find(reference);
    if (it == Showings().end()) return nullptr;
    found = it->second;
  }
  std::vector<QORBaseUnknown*> chain;
  try {
    return found->ChainFromRoot(chain) ? found : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

QORPLMOccurrenceImpl::~QORPLMOccurrenceImpl() {
  {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    const auto it = Showings().find(reference_.get());
    if (it != Showings().end() && it->second == this) Showings().erase(it);
  }
  if (space_) space_->ForgetRootOccurrence(this);
  for (const auto& child : children_) child->SetFather(nullptr);
  for (const auto& rep : repOccurrences_) rep->SetFather(nullptr);
  // A tree as deep as its structure goes.
  for (auto& child : children_) QORPLMReleaseDeferred(child);
}

void* QORPLMOccurrenceImpl::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMNavOccurrence) return static_cast<QORIPLMNavOccurrence*>(this);
  if (iid == IID_QORIBuildPath) return static_cast<QORIBuildPath*>(this);
  if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
  return QORIPLMNavOccurrence::QueryOwnInterface(iid);
}

const QORPLMPhysicalId& QORPLMOccurrenceImpl::IdentityId() const {
  return instance_ ? instance_->Id() : reference_->Id();
}

HRESULT QORPLMOccurrenceImpl::GetObjectId(QORUnicodeString& id) {
  id = QORUnicodeString(IdentityId().ToString());
  return S_OK;
}

bool QORPLMOccurrenceImpl::ChainFromRoot(std::vector<QORBaseUnknown*>& chain) {
  chain.clear();
  for (QORPLMOccurrenceImpl* o = this; o; o = o->father_) {
    chain.push_back(static_cast<QORIPLMNavOccurrence*>(o));
    if (!o->father_ && !o->IsRootOccurrence()) return false;
  }
  std::reverse(chain.begin(), chain.end());
  return true;
}

HRESULT QORPLMOccurrenceImpl::BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) {
  path = nullptr;
  try {
    std::vector<QORBaseUnknown*> chain;
    if (fatherPath) {
      chain.push_back(static_cast<QORIPLMNavOccurrence*>(this));
    } else if (!ChainFromRoot(chain)) {
      return E_FAIL;
    }
    return MakePath(fatherPath, chain, path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMOccurrenceImpl::GetReference(QORIPLMNavReference*& reference) {
  try {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    Showings()[reference_.get()] = this;
  } catch (const std::bad_alloc&) {
    // Unrecorded: the reference then answers through its first showing.
  }
  reference = QORPLMHandOut<QORIPLMNavReference>(reference_.get());
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::GetInstance(QORIPLMNavInstance*& instance) {
  instance = QORPLMHandOut<QORIPLMNavInstance>(instance_.get());
  return instance ? S_OK : S_FALSE;
}

HRESULT QORPLMOccurrenceImpl::GetFatherOccurrence(QORIPLMNavOccurrence*& father) {
  father = QORPLMHandOut<QORIPLMNavOccurrence>(father_);
  if (father) return S_OK;
  return IsRootOccurrence() ? S_FALSE : E_FAIL;
}

HRESULT QORPLMOccurrenceImpl::GetRootOccurrence(QORIPLMNavOccurrence*& root) {
  root = nullptr;
  QORPLMOccurrenceImpl* o = this;
  while (o->father_) o = o->father_;
  if (!o->IsRootOccurrence()) return E_FAIL;
  root = QORPLMHandOut<QORIPLMNavOccurrence>(o);
  return S_OK;
}

namespace {

// Keeps the occurrences of the objects that are still there (by the object
// they stand for), makes new ones for the others, and cuts the rest from
// their father: they may live on in other hands. Changes nothing on failure.
template <class Occurrence, class Object, class Key, class Make>
void Reconcile(std::vector<QORPLMRef<Occurrence>>& current, const std::vector<QORPLMRef<Object>>& objects,
               Key key, Make make) {
  std::unordered_map<const Object*, Occurrence*> existing;
  existing.reserve(current.size());
  for (const auto& o : current) existing.emplace(key(o.get()), o.get());
  std::vector<QORPLMRef<Occurrence>> next;
  next.reserve(objects.size());
  for (const auto& object : objects) {
    if (object->IsRemoved()) continue;
    const auto it = existing.find(object.get());
    if (it != existing.end()) {
      next.emplace_back(it->second);
      existing.erase(it);
    } else if (QORPLMRef<Occurrence> made = make(object.get())) {
      next.push_back(std::move(made));
    }
  }
  for (const auto& [object, dropped] : existing) dropped->SetFather(nullptr);
  current.swap(next);
}

}  // namespace

HRESULT QORPLMOccurrenceImpl::Synchronize() {
  const uint64_t version = reference_->ChildrenVersion();
  if (syncedVersion_ == version) return S_OK;
  QORPLMCountOccurrenceChildPass();
  indexedVersion_ = 0;
  try {
    Reconcile(
        children_, reference_->Instances(), [](QORPLMOccurrenceImpl* o) { return o->Instance(); },
        [this](QORPLMInstanceImpl* instance) {
          if (!instance->Target()) return QORPLMRef<QORPLMOccurrenceImpl>();
          return QORPLMRef<QORPLMOccurrenceImpl>::Adopt(
              new QORPLMOccurrenceImpl(instance->Target(), instance, this));
        });
    Reconcile(
        repOccurrences_, reference_->RepInstances(),
        [](QORPLMRepOccurrenceImpl* o) { return o->RepInstance(); },
        [this](QORPLMRepInstanceImpl* repInstance) {
          return QORPLMRef<QORPLMRepOccurrenceImpl>::Adopt(new QORPLMRepOccurrenceImpl(repInstance, this));
        });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  syncedVersion_ = version;
  return S_OK;
}

QORPLMOccurrenceImpl::ChildFound QORPLMOccurrenceImpl::FindChild(const QORPLMPhysicalId& id) {
  if (indexedVersion_ == 0 || indexedVersion_ != syncedVersion_) {
    childIndex_.clear();
    childIndex_.reserve(children_.size() + repOccurrences_.size());
    for (const auto& child : children_) childIndex_.try_emplace(child->IdentityId(), ChildFound{child.get()});
    for (const auto& rep : repOccurrences_)
      childIndex_.try_emplace(rep->RepInstance()->Id(), ChildFound{nullptr, rep.get()});
    indexedVersion_ = syncedVersion_;
  }
  const auto it = childIndex_.find(id);
  return it == childIndex_.end() ? ChildFound{} : it->second;
}

HRESULT QORPLMOccurrenceImpl::Unfold() {
  // Pre-order, with the occurrences still to unfold kept here: the tree is
  // as deep as the stored structure. Each is synchronised once, so the
  // children listed stay held by their fathers until their turn.
  try {
    std::vector<QORPLMOccurrenceImpl*> pending{this};
    while (!pending.empty()) {
      QORPLMOccurrenceImpl* next = pending.back();
      pending.pop_back();
      RETURN_IF_FAILED(next->Synchronize());
      for (auto child = next->children_.rbegin(); child != next->children_.rend(); ++child)
        pending.push_back(child->get());
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::ListChildOccurrences(std::vector<QORIPLMNavOccurrence_var>& children) {
  RETURN_IF_FAILED(Synchronize());
  try {
    for (const auto& child : children_) {
      QORIPLMNavOccurrence_var held;
      held.attach(QORPLMHandOut<QORIPLMNavOccurrence>(child.get()));
      children.push_back(std::move(held));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::ListRepOccurrences(std::vector<QORIPLMNavRepOccurrence_var>& repOccurrences) {
  RETURN_IF_FAILED(Synchronize());
  try {
    for (const auto& rep : repOccurrences_) {
      QORIPLMNavRepOccurrence_var held;
      held.attach(QORPLMHandOut<QORIPLMNavRepOccurrence>(rep.get()));
      repOccurrences.push_back(std::move(held));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// --- Representation occurrence -----------------------------------------------

QORPLMRepOccurrenceImpl::QORPLMRepOccurrenceImpl(QORPLMRepInstanceImpl* repInstance,
                                                 QORPLMOccurrenceImpl* father)
    : repInstance_(repInstance), father_(father) {
  SetLateType(kQORPLMRepOccurrenceLateType);
}

void* QORPLMRepOccurrenceImpl::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMNavRepOccurrence) return static_cast<QORIPLMNavRepOccurrence*>(this);
  if (iid == IID_QORIBuildPath) return static_cast<QORIBuildPath*>(this);
  if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
  return QORIPLMNavRepOccurrence::QueryOwnInterface(iid);
}

HRESULT QORPLMRepOccurrenceImpl::GetObjectId(QORUnicodeString& id) {
  id = QORUnicodeString(repInstance_->Id().ToString());
  return S_OK;
}

HRESULT QORPLMRepOccurrenceImpl::BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) {
  path = nullptr;
  try {
    std::vector<QORBaseUnknown*> chain;
    if (!fatherPath) {
      if (!father_ || !father_->ChainFromRoot(chain)) return E_FAIL;
    }
    chain.push_back(static_cast<QORIPLMNavRepOccurrence*>(this));
    return MakePath(fatherPath, chain, path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMRepOccurrenceImpl::GetRepInstance(QORIPLMNavRepInstance*& repInstance) {
  repInstance = QORPLMHandOut<QORIPLMNavRepInstance>(repInstance_.get());
  return S_OK;
}

HRESULT QORPLMRepOccurrenceImpl::GetRepReference(QORIPLMNavRepReference*& repReference) {
  repReference = QORPLMHandOut<QORIPLMNavRepReference>(repInstance_->Target());
  return repReference ? S_OK : E_FAIL;
}

HRESULT QORPLMRepOccurrenceImpl::GetFatherOccurrence(QORIPLMNavOccurrence*& father) {
  father = QORPLMHandOut<QORIPLMNavOccurrence>(father_);
  return father ? S_OK : E_FAIL;
}
