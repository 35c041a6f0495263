// Base of the platform's reference-counted components.
//
// An object answers the interfaces its class implements (QueryOwnInterface)
// and, through the dictionary, those of the data and code extensions declared
// on its late type. Extensions live inside the object that owns them: their
// AddRef, Release and QueryInterface act on the owner, and they are destroyed
// with it.
#pragma once

#include <memory>

#include "QORTypes.h"

QOR_SYSTEM_API extern const IID IID_QORBaseUnknown;

// The states the platform moves a component through. The values are fixed:
// components compare against them as plain integers.
enum QORComponentState : int {
  QORComponentStateCreated = 0,    // constructed, not yet handed to anyone
  QORComponentStateBound = 1,      // an extension tied to the object it extends
  QORComponentStateInService = 2,  // handed to its callers
  QORComponentStateClosing = 3,    // its object is being torn down
};

class QORExtensionSet;

class QOR_SYSTEM_API QORBaseUnknown {
 public:
  QORBaseUnknown();  // reference count starts at 1, owned by the creator
  QORBaseUnknown(const QORBaseUnknown&) = delete;
  QORBaseUnknown& operator=(const QORBaseUnknown&) = delete;

  // On success *ppv carries its own reference; on failure *ppv is null.
  virtual HRESULT QueryInterface(const IID& iid, void** ppv);
  virtual ULONG AddRef();
  virtual ULONG Release();

  // Late type used to find extensions; empty means "none".
  virtual const char* GetLateType() const;
  void SetLateType(const char* lateType);

  // For an extension: the object it extends (no reference added), else this.
  QORBaseUnknown* GetImpl() { return owner_ ? owner_ : this; }

  // Moves this component to newState. The platform calls it when it puts a
  // session or a newly made extension in service; a component that must
  // prepare for a state overrides it and lets the base carry out the change.
  // S_OK; E_INVALIDARG for a value outside QORComponentState (state kept).
  virtual HRESULT ChangeComponentState(int newState);
  // The state last carried out (QORComponentStateCreated at first).
  int GetComponentState() const { return state_; }

 protected:
  virtual ~QORBaseUnknown();
  // The interfaces this class implements itself, without adding a reference;
  // null when it implements none of that identifier.
  virtual void* QueryOwnInterface(const IID& iid);

 private:
  friend class QORExtensionSet;
  ULONG refs_ = 1;
  int state_ = QORComponentStateCreated;
  QORBaseUnknown* owner_ = nullptr;  // set on extensions only
  std::unique_ptr<QORExtensionSet> extensions_;
  std::unique_ptr<char[]> lateType_;
};

// Smart interface handle: queries on assignment from any component and
// releases on destruction. Unary & is not overloaded; use put() for
// out-parameters (it frees the current pointer first).
template <class I, const IID* PIID>
class QORVar {
 public:
  QORVar() = default;
  QORVar(std::nullptr_t) {}
  // Queries p for I; p keeps its own reference.
  explicit QORVar(QORBaseUnknown* p) { Assign(p); }
  QORVar(const QORVar& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  QORVar(QORVar&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~QORVar() { reset(); }
  QORVar& operator=(const QORVar& o) {
    if (this != &o) { I* old = p_; p_ = o.p_; if (p_) p_->AddRef(); if (old) old->Release(); }
    return *this;
  }
  QORVar& operator=(QORVar&& o) noexcept {
    if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; }
    return *this;
  }
  QORVar& operator=(QORBaseUnknown* p) { Assign(p); return *this; }
  QORVar& operator=(std::nullptr_t) { reset(); return *this; }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator!() const { return p_ == nullptr; }
  // Gives up ownership of the reference to the caller.
  I* release() { I* p = p_; p_ = nullptr; return p; }
  void reset() { if (p_) { I* p = p_; p_ = nullptr; p->Release(); } }
  // Adopts a pointer that already carries a reference.
  void attach(I* p) { reset(); p_ = p; }
  // For out-parameters that hand back a reference.
  I** put() { reset(); return &p_; }
  void** put_void() { reset(); return reinterpret_cast<void**>(&p_); }

 private:
  void Assign(QORBaseUnknown* p) {
    I* q = nullptr;
    if (p) p->QueryInterface(*PIID, reinterpret_cast<void**>(&q));
    reset();
    p_ = q;
  }
  I* p_ = nullptr;
};

#define QOR_DECLARE_VAR(I) using I##_var = QORVar<I, &IID_##I>

QOR_DECLARE_VAR(QORBaseUnknown);
