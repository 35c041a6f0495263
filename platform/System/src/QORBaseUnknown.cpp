#include "QORBaseUnknown.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "QORDictionaryInternal.h"

const IID IID_QORBaseUnknown = {0x5f0c1a20, 0x3b7e, 0x4c61, {0x9d, 0x2a, 0x11, 0x4e, 0x7b, 0x90, 0x0c, 0x01}};

// The extensions of one object, created on first request and destroyed with
// the object, last created first.
class QORExtensionSet {
 public:
  QORExtensionSet() = default;
  QORExtensionSet(const QORExtensionSet&) = delete;
  QORExtensionSet& operator=(const QORExtensionSet&) = delete;
  ~QORExtensionSet() { DestroyAll(); }

  // The extension of info's class for owner, created when absent. Null while
  // the object is being torn down. May throw what the creator throws.
  QORBaseUnknown* Get(QORBaseUnknown* owner, const QORExtensionInfo& info) {
    if (closing_) return nullptr;
    if (QORBaseUnknown* found = Find(info.className)) return found;
    QORBaseUnknown* created = info.create();
    if (!created) return nullptr;
    created->owner_ = owner;
    // The creator may have asked the owner for the same extension meanwhile.
    if (QORBaseUnknown* found = Find(info.className); found || closing_) {
      Destroy(created);
      return found;
    }
    try {
      items_.emplace_back(info.className, created);
    } catch (...) {
      Destroy(created);
      throw;
    }
    // Bound, then in service before its first caller gets it. The extension
    // is kept whatever the change answers: it is already the object's.
    Tell(created, QORComponentStateBound);
    Tell(created, QORComponentStateInService);
    return created;
  }

  // Each extension leaves the set before it is destroyed, and no new one is
  // created meanwhile, so a destructor that queries the owner never reaches a
  // half-destroyed extension.
  void DestroyAll() {
    closing_ = true;
    while (!items_.empty()) {
      QORBaseUnknown* last = items_.back().second;
      items_.pop_back();
      Destroy(last);
    }
  }

 private:
  QORBaseUnknown* Find(const std::string& className) const {
    for (const auto& [name, ext] : items_) {
      if (name == className) return ext;
    }
    return nullptr;
  }
  static void Destroy(QORBaseUnknown* ext) { delete ext; }
  // A creation cannot be undone once the extension is the object's: what it
  // answers to its state change is not used.
  static void Tell(QORBaseUnknown* ext, int state) noexcept {
    try {
      ext->ChangeComponentState(state);
    } catch (...) {
    }
  }

  std::vector<std::pair<std::string, QORBaseUnknown*>> items_;
  bool closing_ = false;
};

QORBaseUnknown::QORBaseUnknown() = default;

QORBaseUnknown::~QORBaseUnknown() = default;

HRESULT QORBaseUnknown::QueryInterface(const IID& iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (owner_) return owner_->QueryInterface(iid, ppv);  // an extension answers for its object
  if (void* p = QueryOwnInterface(iid)) {
    AddRef();
    *ppv = p;
    return S_OK;
  }
  QORExtensionInfo info;
  if (!QORFindExtension(GetLateType(), iid, info)) return E_NOINTERFACE;
  try {
    if (!extensions_) extensions_ = std::make_unique<QORExtensionSet>();
    QORBaseUnknown* ext = extensions_->Get(this, info);
    void* p = ext ? ext->QueryOwnInterface(iid) : nullptr;
    if (!p) return E_NOINTERFACE;  // tearing down, or a class declared for an interface it lacks
    AddRef();
    *ppv = p;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

ULONG QORBaseUnknown::AddRef() {
  if (owner_) return owner_->AddRef();
  return ++refs_;
}

ULONG QORBaseUnknown::Release() {
  if (owner_) return owner_->Release();
  const ULONG r = --refs_;
  if (r != 0) return r;
  // Extensions go first, while the object is still whole. Their teardown may
  // take and drop references to it: the count is held above zero meanwhile
  // so that the object is not deleted twice.
  refs_ = 1;
  if (extensions_) extensions_->DestroyAll();
  delete this;
  return 0;
}

HRESULT QORBaseUnknown::ChangeComponentState(int newState) {
  if (newState < QORComponentStateCreated || newState > QORComponentStateClosing) return E_INVALIDARG;
  state_ = newState;
  return S_OK;
}

const char* QORBaseUnknown::GetLateType() const { return lateType_ ? lateType_.get() : ""; }

void QORBaseUnknown::SetLateType(const char* lateType) {
  if (!lateType || !*lateType) {
    lateType_.reset();
    return;
  }
  const size_t n = std::strlen(lateType) + 1;
  auto copy = std::make_unique<char[]>(n);
  std::memcpy(copy.get(), lateType, n);
  lateType_ = std::move(copy);
}

void* QORBaseUnknown::QueryOwnInterface(const IID& iid) { return iid == IID_QORBaseUnknown ? this : nullptr; }
