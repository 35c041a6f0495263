#include "QOROmbLifeCycleRootsBag.h"

#include <algorithm>

namespace {
// A root is known by its object, whichever of its interfaces it comes through.
QORBaseUnknown* Identity(QORBaseUnknown* root) { return root ? root->GetImpl() : nullptr; }
}  // namespace

QOROmbLifeCycleRootsBag::~QOROmbLifeCycleRootsBag() { EmptyAll(); }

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
  for (QORBaseUnknown* r : old) r->Release();
}
