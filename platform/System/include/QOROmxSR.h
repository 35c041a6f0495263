// Smart reference to a counted object of a known class (no interface query):
// it adds a reference when it takes a pointer and releases it on destruction.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class QOROmxSR {
 public:
  QOROmxSR() = default;
  QOROmxSR(std::nullptr_t) {}
  // Adds a reference to p; the caller keeps its own.
  explicit QOROmxSR(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  QOROmxSR(const QOROmxSR& o) : QOROmxSR(o.p_) {}
  QOROmxSR(QOROmxSR&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~QOROmxSR() { reset(); }
  QOROmxSR& operator=(QOROmxSR o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator!() const { return p_ == nullptr; }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives up ownership of the reference to the caller.
  T* release() { return std::exchange(p_, nullptr); }
  // Adopts a pointer that already carries a reference.
  void attach(T* p) {
    reset();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};
