// Export macro of the generative-UX interfaces library, and the members that
// every one of its interfaces shares. The library builds with hidden
// visibility, so only what carries the macro is its interface.
#pragma once

#include "QORBaseUnknown.h"
#include "QORMetaClass.h"

#define LUMO_GENUX_ITF_API __attribute__((visibility("default")))

// Meta-class accessors, construction and copy of an interface I. A copy is a
// new component (count 1) of the same late type: reference count and
// extensions belong to one object and are never copied. An interface answers
// its own identifier, so an implementation that derives from it does too.
#define LUMO_GENUX_INTERFACE_MEMBERS(I)                      \
 public:                                                     \
  I();                                                       \
  I(const I& other);                                         \
  I& operator=(const I& other);                              \
  static const char* ClassName();                            \
  static const IID& ClassId();                               \
  /* Built on first use; lives until the library unloads. */ \
  static const QORMetaClass* MetaObject();                   \
                                                             \
 protected:                                                  \
  ~I() override;                                             \
  void* QueryOwnInterface(const IID& iid) override;          \
                                                             \
 public:
