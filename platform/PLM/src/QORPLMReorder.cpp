// Reorder of the children of a product: the children that can be reordered,
// the orders computed from what they carry, the in-session reorder and the
// persistent sibling order.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>

#include "PLMIReorderInSession.h"
#include "QORDictionary.h"
#include "QORLPReorderEngine.h"
#include "QORLPReorderServices.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMEditRecord.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMStoreSeed.h"

const IID IID_PLMIReorderInSession = {
    0x6a2d3e43, 0x51c7, 0x4b9e, {0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x20, 0x02}};

namespace {

constexpr const char* kFramework = "QORPLMReorder";

// The reference a product stands for: itself, or the one an occurrence shows.
QORPLMReferenceImpl* ProductOf(QORBaseUnknown* object) {
  if (!object) return nullptr;
  if (auto* occurrence = dynamic_cast<QORPLMOccurrenceImpl*>(object->GetImpl()))
    return occurrence->Reference();
  return QORPLMImplOf<QORPLMReferenceImpl>(object);
}

// Whether positions are a permutation of 1..count.
bool IsPermutation(const std::vector<int32_t>& positions, size_t count) {
  if (positions.size() != count) return false;
  std::vector<bool> seen(count, false);
  for (const int32_t p : positions) {
    if (p < 1 || static_cast<size_t>(p) > count || seen[static_cast<size_t>(p - 1)]) return false;
    seen[static_cast<size_t>(p - 1)] = true;
  }
  return true;
}

// The items in their new order: the live ones placed by positions, the
// removed ones after them.
template <class T>
HRESULT ReorderedItems(const std::vector<QORPLMRef<T>>& items, const std::vector<int32_t>& positions,
                       std::vector<QORPLMRef<T>>& next) {
  std::vector<QORPLMRef<T>> live, removed;
  for (const auto& item : items) (item->IsRemoved() ? removed : live).push_back(item);
  if (!IsPermutation(positions, live.size())) return E_INVALIDARG;
  next.assign(live.size(), QORPLMRef<T>());
  for (size_t i = 0; i < live.size(); ++i) next[static_cast<size_t>(positions[i] - 1)] = live[i];
  next.insert(next.end(), removed.begin(), removed.end());
  return S_OK;
}

class ReorderInSession : public PLMIReorderInSession {
 public:
  HRESULT ListReorderableChildren(int kind, QORListPtrQORIPLMComponent& children) override {
    QORPLMReferenceImpl* product = ProductOf(GetImpl());
    if (!product) return E_FAIL;
    switch (kind) {
      case kInstances:
        return product->ListInstances(children);
      case kRepInstances:
        return product->ListRepInstances(children);
      default:
        return E_INVALIDARG;
    }
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_PLMIReorderInSession) return static_cast<PLMIReorderInSession*>(this);
    return PLMIReorderInSession::QueryOwnInterface(iid);
  }
};

// One extension class per late type: the dictionary knows a class on one type only.
class ReferenceReorderInSession final : public ReorderInSession {};
class OccurrenceReorderInSession final : public ReorderInSession {};

struct Registration {
  Registration() {
    QORPLMCheckRegistration(
        QORDictionary::RegisterInterface(IID_PLMIReorderInSession, "PLMIReorderInSession", kFramework),
        "PLMIReorderInSession");
    QORPLMCheckRegistration(QORRegisterExtension<ReferenceReorderInSession>(
                                "QORPLMReferenceReorderInSession", QORExtensionKind::Code,
                                QORPLMStoreSeed::kReferenceLateType, IID_PLMIReorderInSession, kFramework),
                            "QORPLMReferenceReorderInSession");
    QORPLMCheckRegistration(QORRegisterExtension<OccurrenceReorderInSession>(
                                "QORPLMOccurrenceReorderInSession", QORExtensionKind::Code,
                                kQORPLMOccurrenceLateType, IID_PLMIReorderInSession, kFramework),
                            "QORPLMOccurrenceReorderInSession");
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
};

const Registration registration;

enum class Order { Ascending, Descending };

HRESULT ParseMode(const QORUnicodeString& mode, Order& order) {
  if (mode.str() == "ascending") {
    order = Order::Ascending;
  } else if (mode.str() == "descending") {
    order = Order::Descending;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

// The component whose attribute is read for a child.
HRESULT Source(QORIPLMComponent* child, bool onReference, QORPLMComponentCore*& source) {
  if (!child) return E_INVALIDARG;
  QORPLMComponentCore* core = QORPLMCoreOf(child);
  if (!core) return E_FAIL;
  if (onReference) {
    if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(core)) {
      core = instance->Target();
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(core)) {
      core = repInstance->Target();
    }
    if (!core) return E_FAIL;
  }
  source = core;
  return S_OK;
}

// positions from one sort key per child; ties keep their current order.
template <class Key>
HRESULT Rank(const std::vector<Key>& keys, Order order, std::vector<int32_t>& positions) {
  std::vector<size_t> byKey(keys.size());
  for (size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
  std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) {
    return order == Order::Ascending ? keys[a] < keys[b] : keys[b] < keys[a];
  });
  std::vector<int32_t> ranked(keys.size());
  for (size_t place = 0; place < byKey.size(); ++place)
    ranked[byKey[place]] = static_cast<int32_t>(place + 1);
  positions = std::move(ranked);
  return S_OK;
}

}  // namespace

template <class T>
HRESULT QORPLMReferenceImpl::ReorderChildren(QORPLMSiblings<T>& siblings,
                                             const std::vector<int32_t>& positions) {
  std::vector<QORPLMRef<T>>& items = siblings.ForReorder();
  std::vector<QORPLMRef<T>> next;
  RETURN_IF_FAILED(ReorderedItems(items, positions, next));
  // Noted first: a reorder that a failing command could not take back is not made.
  std::vector<QORPLMRef<T>>* before = QORPLMEditRecord::NoteReordering(this, items);
  ChildrenChanged();
  items.swap(next);
  siblings.Renumber();
  if (before) *before = std::move(next);
  return S_OK;
}

HRESULT QORPLMReferenceImpl::ReorderLive(int kind, const std::vector<int32_t>& positions) {
  switch (kind) {
    case PLMIReorderInSession::kInstances:
      return ReorderChildren(instances_, positions);
    case PLMIReorderInSession::kRepInstances:
      return ReorderChildren(repInstances_, positions);
    default:
      return E_INVALIDARG;
  }
}

bool QORPLMReferenceImpl::RestoreOrder(std::vector<QORPLMRef<QORPLMInstanceImpl>>& before) noexcept {
  if (!instances_.Restore(before)) return false;
  ChildrenChanged();
  return true;
}

bool QORPLMReferenceImpl::RestoreOrder(std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& before) noexcept {
  if (!repInstances_.Restore(before)) return false;
  ChildrenChanged();
  return true;
}

HRESULT QORLPReorderServices::ReorderByStringAttribute(const QORListPtrQORIPLMComponent& children,
                                                       const QORUnicodeString& attribute,
                                                       const QORUnicodeString& mode,
                                                       std::vector<int32_t>& positions, bool onReference) {
  Order order = Order::Ascending;
  RETURN_IF_FAILED(ParseMode(mode, order));
  try {
    std::vector<std::string> keys;
    for (int i = 1; i <= children.Size(); ++i) {
      QORPLMComponentCore* source = nullptr;
      RETURN_IF_FAILED(Source(children[i], onReference, source));
      QORPLMValue value;
      const HRESULT hr = source->CoreGetAttribute(QORString(attribute.str()), value);
      RETURN_IF_FAILED(hr);
      std::string key;
      if (hr == S_OK) {
        if (value.kind != QORPLMValueKind::String && value.kind != QORPLMValueKind::Enumeration)
          return E_INVALIDARG;
        key = value.text;
      }
      keys.push_back(std::move(key));
    }
    return Rank(keys, order, positions);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORLPReorderServices::ReorderByDateAttribute(const QORListPtrQORIPLMComponent& children,
                                                     const QORUnicodeString& attribute,
                                                     const QORUnicodeString& mode,
                                                     std::vector<int32_t>& positions, bool onReference) {
  Order order = Order::Ascending;
  RETURN_IF_FAILED(ParseMode(mode, order));
  const bool created = attribute.str() == "C_created";
  if (!created && attribute.str() != "C_modified") return E_INVALIDARG;
  try {
    std::vector<int64_t> keys;
    for (int i = 1; i <= children.Size(); ++i) {
      QORPLMComponentCore* source = nullptr;
      RETURN_IF_FAILED(Source(children[i], onReference, source));
      keys.push_back(created ? source->Row().createdTime : source->Row().modifiedTime);
    }
    return Rank(keys, order, positions);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORLPReorderServices::ReorderByDisplayName(const QORListPtrQORIPLMComponent& children,
                                                   const QORUnicodeString& mode,
                                                   std::vector<int32_t>& positions) {
  Order order = Order::Ascending;
  RETURN_IF_FAILED(ParseMode(mode, order));
  try {
    std::vector<std::string> keys;
    for (int i = 1; i <= children.Size(); ++i) {
      QORPLMComponentCore* source = nullptr;
      RETURN_IF_FAILED(Source(children[i], false, source));
      keys.push_back(source->Row().displayName);
    }
    return Rank(keys, order, positions);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORLPReorderEngine::ReorderEngine(const QORBaseUnknown_var& owner,
                                          const std::vector<int32_t>& positions, int kind) {
  QORPLMReferenceImpl* product = ProductOf(owner.get());
  if (!product) return E_INVALIDARG;
  if (product->IsRemoved()) return E_FAIL;
  try {
    return product->ReorderLive(kind, positions);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORLPReorderEngine::PersistOrder(const QORBaseUnknown_var& owner,
                                         const QORListPtrQORIPLMComponent& children,
                                         const std::vector<int32_t>& positions,
                                         const std::vector<int32_t>& reserved, int flag) {
  QORPLMReferenceImpl* product = ProductOf(owner.get());
  if (!product || flag != 1) return E_INVALIDARG;
  if (product->IsRemoved()) return E_FAIL;
  const size_t count = static_cast<size_t>(children.Size());
  if (reserved.size() != count ||
      std::any_of(reserved.begin(), reserved.end(), [](int32_t r) { return r != 0; }) ||
      !IsPermutation(positions, count))
    return E_INVALIDARG;
  try {
    // Every child is checked before any is changed.
    std::vector<QORPLMComponentCore*> cores;
    std::unordered_set<QORPLMComponentCore*> seen;  // a child given twice, found in constant time
    std::optional<QORPLMComponentKind> kind;
    for (int i = 1; i <= children.Size(); ++i) {
      QORPLMComponentCore* core = QORPLMCoreOf(children[i]);
      if (!core || core->Owner() != product || core->IsRemoved() ||
          (core->Kind() != QORPLMComponentKind::Instance &&
           core->Kind() != QORPLMComponentKind::RepInstance) ||
          (kind && *kind != core->Kind()) || !seen.insert(core).second)
        return E_INVALIDARG;
      kind = core->Kind();
      cores.push_back(core);
    }
    // Positions place every live child: a part of them would give two children one place.
    QORListPtrQORIPLMComponent live;
    RETURN_IF_FAILED(kind == QORPLMComponentKind::RepInstance ? product->ListRepInstances(live)
                                                              : product->ListInstances(live));
    if (kind && static_cast<size_t>(live.Size()) != count) return E_INVALIDARG;
    // Every order noted before any changes: a failing command gives them all back.
    for (size_t i = 0; i < cores.size(); ++i) {
      if (cores[i]->Row().order != positions[i]) QORPLMEditRecord::NoteOrderChanging(cores[i]);
    }
    for (size_t i = 0; i < cores.size(); ++i) {
      if (cores[i]->Row().order == positions[i]) continue;
      cores[i]->MutableRow().order = positions[i];
      QORPLMComponentCore::SiblingOrdersChanged();
      RETURN_IF_FAILED(cores[i]->MarkChanged());
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
