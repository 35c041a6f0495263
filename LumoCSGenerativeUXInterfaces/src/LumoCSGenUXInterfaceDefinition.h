// Defines what LUMO_GENUX_INTERFACE_MEMBERS declares for interface I.
#pragma once

#include "LumoCSGenerativeUXInterfacesExport.h"

// The framework under which the library's meta-classes are registered.
inline constexpr const char* kLumoGenUXInterfacesFramework = "LumoCSGenerativeUXInterfaces";

// Expand this once per interface, in a single source file that sees the definition of its IID: the
// macro pastes the name, so LumoICSGenUXModelObjectFactory needs
// IID_LumoICSGenUXModelObjectFactory. Copying starts from a fresh QORBaseUnknown and takes over
// just the late type, read through a qualified call that bypasses virtual dispatch;
// self-assignment changes nothing. The function-local static gives every MetaObject call the same
// address. QueryOwnInterface casts to I* before the result becomes void*, so the caller must cast
// back to exactly I*; identifiers other than its own go on to the base class.
#define LUMO_GENUX_DEFINE_INTERFACE(I)                                                          \
  I::I() = default;                                                                             \
  I::I(const I& other) : QORBaseUnknown() { SetLateType(other.QORBaseUnknown::GetLateType()); } \
  I& I::operator=(const I& other) {                                                             \
    if (this != &other) SetLateType(other.QORBaseUnknown::GetLateType());                       \
    return *this;                                                                               \
  }                                                                                             \
  I::~I() = default;                                                                            \
  const char* I::ClassName() { return #I; }                                                     \
  const IID& I::ClassId() { return IID_##I; }                                                   \
  const QORMetaClass* I::MetaObject() {                                                         \
    static const QORMetaClass meta(#I, IID_##I, &QORMetaClass::BaseUnknown(),                   \
                                   kLumoGenUXInterfacesFramework);                              \
    return &meta;                                                                               \
  }                                                                                             \
  void* I::QueryOwnInterface(const IID& iid) {                                                  \
    return iid == IID_##I ? static_cast<I*>(this) : QORBaseUnknown::QueryOwnInterface(iid);     \
  }
