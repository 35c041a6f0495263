// Owner of one reference on a platform component: released when the owner
// is reset or destroyed.
#pragma once

#include <utility>

template <class T>
class VisRef {
 public:
  VisRef() = default;
  // Adopts p, which already carries the reference this owner keeps.
  explicit VisRef(T* p) : p_(p) {}
  VisRef(const VisRef&) = delete;
  VisRef& operator=(const VisRef&) = delete;
  VisRef(VisRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  VisRef& operator=(VisRef&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~VisRef() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Adopts p (which carries its reference) after releasing the current one.
  void reset(T* p = nullptr) {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Keeps a reference of its own on p.
  void share(T* p) {
    if (p) p->AddRef();
    reset(p);
  }

 private:
  T* p_ = nullptr;
};
