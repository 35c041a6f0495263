// Move-only owner of a handle-like resource. Traits give the handle type, its
// invalid value and how to free it:
//   struct Traits { using type = ...; static type invalid(); static void close(type); };
// The verbs are those of every owner of the platform: get, release, reset, put
// (put frees the current handle first and gives the address to fill).
#pragma once

#include <utility>

template <class Traits>
class QORPLMUniqueHandle {
 public:
  using type = typename Traits::type;

  QORPLMUniqueHandle() = default;
  explicit QORPLMUniqueHandle(type handle) : handle_(handle) {}
  QORPLMUniqueHandle(const QORPLMUniqueHandle&) = delete;
  QORPLMUniqueHandle& operator=(const QORPLMUniqueHandle&) = delete;
  QORPLMUniqueHandle(QORPLMUniqueHandle&& other) noexcept : handle_(other.release()) {}
  QORPLMUniqueHandle& operator=(QORPLMUniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~QORPLMUniqueHandle() { reset(); }

  type get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::invalid(); }
  // Gives up ownership without freeing.
  type release() { return std::exchange(handle_, Traits::invalid()); }
  // Frees the current handle, then owns the given one.
  void reset(type handle = Traits::invalid()) {
    const type old = std::exchange(handle_, handle);
    if (old != Traits::invalid()) Traits::close(old);
  }
  // For out-parameters: frees the current handle first.
  type* put() {
    reset();
    return &handle_;
  }

 private:
  type handle_ = Traits::invalid();
};
