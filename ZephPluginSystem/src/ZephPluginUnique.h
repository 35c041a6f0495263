// ZephPluginUnique: the one move-only owner of the library's operating-system
// resources, parameterised by a traits type that names the invalid value and
// the deleter. Internal to the library; never part of an exported interface.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

template <typename Traits>
class ZephPluginUnique {
 public:
  using Type = typename Traits::Type;

  ZephPluginUnique() noexcept : m_value(Traits::Invalid()) {}
  explicit ZephPluginUnique(Type value) noexcept : m_value(value) {}
  ~ZephPluginUnique() { reset(); }
  ZephPluginUnique(ZephPluginUnique&& other) noexcept : m_value(other.release()) {}
  ZephPluginUnique& operator=(ZephPluginUnique&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ZephPluginUnique(const ZephPluginUnique&) = delete;
  ZephPluginUnique& operator=(const ZephPluginUnique&) = delete;

  Type get() const noexcept { return m_value; }
  bool valid() const noexcept { return Traits::IsValid(m_value); }
  // Gives the value up without freeing it.
  Type release() noexcept { return std::exchange(m_value, Traits::Invalid()); }
  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(m_value, value);
    if (Traits::IsValid(old)) Traits::Free(old);
  }
  // For out-parameters: frees the current value first.
  Type* put() noexcept {
    reset();
    return &m_value;
  }

 private:
  Type m_value;
};

struct ZephPluginHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(Type h) { CloseHandle(h); }
};

struct ZephPluginFindTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Free(Type h) { FindClose(h); }
};

struct ZephPluginFileTraits {
  using Type = FILE*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type f) { return f != nullptr; }
  static void Free(Type f) { std::fclose(f); }
};

// Memory the system hands out with LocalAlloc (SIDs from strings, argument
// vectors).
struct ZephPluginLocalTraits {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { LocalFree(h); }
};

struct ZephPluginEnvironmentTraits {
  using Type = LPWCH;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type p) { return p != nullptr; }
  static void Free(Type p) { FreeEnvironmentStringsW(p); }
};

using ZephPluginUniqueHandle = ZephPluginUnique<ZephPluginHandleTraits>;
using ZephPluginUniqueFind = ZephPluginUnique<ZephPluginFindTraits>;
using ZephPluginUniqueFile = ZephPluginUnique<ZephPluginFileTraits>;
using ZephPluginUniqueLocal = ZephPluginUnique<ZephPluginLocalTraits>;
using ZephPluginUniqueEnvironment = ZephPluginUnique<ZephPluginEnvironmentTraits>;

// Owner of one COM interface reference.
template <typename T>
class ZephPluginComPtr {
 public:
  ZephPluginComPtr() noexcept = default;
  ~ZephPluginComPtr() { reset(); }
  ZephPluginComPtr(const ZephPluginComPtr&) = delete;
  ZephPluginComPtr& operator=(const ZephPluginComPtr&) = delete;

  T* get() const noexcept { return m_ptr; }
  T* operator->() const noexcept { return m_ptr; }
  void reset() noexcept {
    if (m_ptr) std::exchange(m_ptr, nullptr)->Release();
  }
  T** put() noexcept {
    reset();
    return &m_ptr;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

 private:
  T* m_ptr = nullptr;
};
