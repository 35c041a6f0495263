// Owning pointer to one of this library's concrete components: one reference
// held, released on destruction. The objects' own classes are used inside
// the library so that links need no interface query.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class QORPLMRef {
 public:
  QORPLMRef() = default;
  QORPLMRef(std::nullptr_t) {}
  // Adds a reference of its own.
  explicit QORPLMRef(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  QORPLMRef(const QORPLMRef& o) : QORPLMRef(o.p_) {}
  QORPLMRef(QORPLMRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~QORPLMRef() { reset(); }
  QORPLMRef& operator=(QORPLMRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a pointer that already carries a reference.
  static QORPLMRef Adopt(T* p) {
    QORPLMRef r;
    r.p_ = p;
    return r;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives the reference to the caller.
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};
