#include "QOROmbLifeCycleRootsBag.h"

#include <algorithm>
#include <new>

#include "QORPLMSessionSpace.h"

namespace {
// A root is known by its object, whichever of its interfaces it comes through.
QORBaseUnknown* Identity(QORBaseUnknown* root) { return root ? root->GetImpl() : nullptr; }

// Every bag alive in the process: a root taken out of one bag may still be
// reached from another's.
std::vector<const QOROmbLifeCycleRootsBag*>& LiveBags() {
  // Never destroyed: bags of a session torn down at exit still find it.
  static auto* bags = new std::vector<const QOROmbLifeCycleRootsBag*>;
  return *bags;
}
}  // namespace

QOROmbLifeCycleRootsBag::QOROmbLifeCycleRootsBag() { LiveBags().push_back(this); }

QOROmbLifeCycleRootsBag::~QOROmbLifeCycleRootsBag() {
  auto& bags = LiveBags();
  bags.erase(std::remove(bags.begin(), bags.end(), this), bags.end());
  // The session is going: its space lets everything go with it.
  std::vector<QORBaseUnknown*> old;
  old.swap(roots_);
  for (QORBaseUnknown* r : old) r->Release();
}

HRESULT QOROmbLifeCycleRootsBag::Insert(QORBaseUnknown* root) {
  QORBaseUnknown* id = Identity(root);
  if (!id) return E_INVALIDARG;
  if (Contains(id)) return S_FALSE;
  roots_.push_back(id);
  id->AddRef();
  return S_OK;
}

HRESULT QOROmbLifeCycleRootsBag::Remove(QORBaseUnknown* root) {
  QORBaseUnknown* id = Identity(root);
  const auto it = std::find(roots_.begin(), roots_.end(), id);
  if (!id || it == roots_.end()) return E_FAIL;
  roots_.erase(it);
  UnloadTakenOut({id});
  id->Release();
  return S_OK;
}

bool QOROmbLifeCycleRootsBag::Contains(QORBaseUnknown* root) const {
  QORBaseUnknown* id = Identity(root);
  return id && std::find(roots_.begin(), roots_.end(), id) != roots_.end();
}

std::vector<QORBaseUnknown_var> QOROmbLifeCycleRootsBag::List() const {
  std::vector<QORBaseUnknown_var> out;
  out.reserve(roots_.size());
  for (QORBaseUnknown* r : roots_) out.emplace_back(r);
  return out;
}

void QOROmbLifeCycleRootsBag::EmptyAll() {
  // Taken out first: a root's destruction may come back to the bag.
  std::vector<QORBaseUnknown*> old;
  old.swap(roots_);
  UnloadTakenOut(old);
  for (QORBaseUnknown* r : old) r->Release();
}

void QOROmbLifeCycleRootsBag::UnloadTakenOut(const std::vector<QORBaseUnknown*>& taken) const {
  try {
    QORPLMUnloadReleasedRoots(taken, KeptRoots());
  } catch (const std::bad_alloc&) {
    // Left loaded: the model goes with the session instead.
  }
}

std::vector<QORBaseUnknown*> QOROmbLifeCycleRootsBag::KeptRoots() const {
  std::vector<QORBaseUnknown*> kept(roots_);
  for (const QOROmbLifeCycleRootsBag* bag : LiveBags()) {
    if (bag != this) kept.insert(kept.end(), bag->roots_.begin(), bag->roots_.end());
  }
  return kept;
}
