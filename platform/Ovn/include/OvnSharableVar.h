// Owning handle of a view-model sharable object: holds one reference and
// releases it on destruction. Unary & is not overloaded; use put() for
// out-parameters that hand back a reference (it releases the current one first).
#pragma once

#include <cstddef>
#include <type_traits>

#include "OvnViewModelSharableObject.h"

template <class T>
class OvnSharableVar {
  static_assert(std::is_base_of_v<OvnViewModelSharableObject, T>);

 public:
  OvnSharableVar() = default;
  OvnSharableVar(std::nullptr_t) {}
  OvnSharableVar(const OvnSharableVar& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  OvnSharableVar(OvnSharableVar&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~OvnSharableVar() { reset(); }
  OvnSharableVar& operator=(const OvnSharableVar& o) {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      if (p_) p_->AddRef();
      if (old) old->Release();
    }
    return *this;
  }
  OvnSharableVar& operator=(OvnSharableVar&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership of the reference to the caller.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void reset() {
    if (p_) {
      T* p = p_;
      p_ = nullptr;
      p->Release();
    }
  }
  // Adopts a pointer that already carries a reference.
  void attach(T* p) {
    reset();
    p_ = p;
  }
  T** put() {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};
