// The object modeler's dictionary, one per process: interfaces per framework,
// late types and their parents, the data and code extensions of late types,
// and the classes created by name.
//
// Libraries fill it when they load (static initialisers) and take their
// entries out again when they unload (RemoveFramework). Objects built by a
// library's code must not outlive that library: libraries loaded through
// QORLibrary are never unloaded.
//
// Extensions: an object of late type T answers, besides its own interfaces,
// those of the extensions declared on T and then on T's parents. A data
// extension is created at the first query of one of its interfaces and
// destroyed with the object; a code extension holds no data and is created at
// its first request. Both answer for the object (AddRef, Release and
// QueryInterface act on it), so both are kept with it, one per object and
// class, and destroyed with it (last created first).
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "QORBaseUnknown.h"
#include "QORString.h"

enum class QORExtensionKind { Data, Code };

class QOR_SYSTEM_API QORDictionary {
 public:
  using ExtensionCreator = QORBaseUnknown* (*)();
  using GenericFunction = void (*)();

  // Registers an interface of a framework. S_FALSE when the same triple is
  // already there; E_INVALIDARG for an empty name or framework; E_FAIL when
  // the identifier or the name is registered otherwise.
  static HRESULT RegisterInterface(const IID& iid, const char* name, const char* framework);
  // E_FAIL when the identifier is unknown (outputs untouched).
  static HRESULT FindInterface(const IID& iid, QORString& name, QORString& framework);
  static HRESULT FindInterfaceByName(const char* name, IID& iid);

  // Declares parent as the parent late type of lateType. E_INVALIDARG for an
  // empty type or parent; E_FAIL when the type has another parent already or
  // the link would make a cycle; S_FALSE when it is already declared.
  static HRESULT RegisterLateType(const char* lateType, const char* parentLateType, const char* framework);
  // S_OK and the parent; S_FALSE and an empty text when the type has none.
  static HRESULT GetParentLateType(const char* lateType, QORString& parent);

  // Declares the extension class className on lateType as the implementation
  // of iid; call once per interface the class implements. E_INVALIDARG for a
  // null creator or an empty name, type or framework; E_FAIL when className is
  // registered with another kind, type or creator, or when another extension
  // of lateType already implements iid.
  static HRESULT RegisterExtension(const char* className, QORExtensionKind kind, const char* lateType,
                                   const IID& iid, ExtensionCreator create, const char* framework);

  // Registers a class created by name, with its factory (library null) or with
  // the library that exports "fctCreate" + className (factory null), found with
  // dlsym at the first creation. signature names the factory's type. E_FAIL
  // when className is registered already; E_INVALIDARG for bad arguments.
  static HRESULT RegisterClassFactory(const char* className, const char* framework, GenericFunction factory,
                                      const char* signature, const char* library);
  // The factory of className when its type is signature; null when the class
  // is unknown, has another signature or its library or export is missing.
  static GenericFunction FindClassFactory(const char* className, const char* signature);

  // Takes out every entry of the framework (when its library unloads).
  static void RemoveFramework(const char* framework);

 private:
  QORDictionary() = delete;
};

// Declares the extension class C (default-constructible, derived from
// QORBaseUnknown) on lateType as the implementation of iid.
template <class C>
HRESULT QORRegisterExtension(const char* className, QORExtensionKind kind, const char* lateType,
                             const IID& iid, const char* framework) {
  static_assert(std::is_base_of_v<QORBaseUnknown, C>);
  return QORDictionary::RegisterExtension(
      className, kind, lateType, iid, []() -> QORBaseUnknown* { return new C(); }, framework);
}

template <class R, class... A>
const char* QORFactorySignature() {
  return typeid(R * (*)(A...)).name();
}

// Registers className with its factory.
template <class R, class... A>
HRESULT QORRegisterClass(const char* className, const char* framework, R* (*factory)(A...)) {
  return QORDictionary::RegisterClassFactory(className, framework,
                                             reinterpret_cast<QORDictionary::GenericFunction>(factory),
                                             QORFactorySignature<R, A...>(), nullptr);
}

// Registers className as exported by library ("fctCreate" + className, of
// type R* (*)(A...)); the library is loaded at the first creation.
template <class R, class... A>
HRESULT QORRegisterLibraryClass(const char* className, const char* framework, const char* library) {
  return QORDictionary::RegisterClassFactory(className, framework, nullptr, QORFactorySignature<R, A...>(),
                                             library);
}

// Creates an object of the class registered under className through its
// factory R* (*)(A...) (the types are given explicitly, for instance
// QORCreateExternalObject<BrelOperation, Ovn::Node&>(name, node)). Null when
// the class is unknown or its factory has another type, or what the factory
// returned. The caller owns the result.
template <class R, class... A>
R* QORCreateExternalObject(const char* className, std::type_identity_t<A>... args) {
  const QORDictionary::GenericFunction f =
      QORDictionary::FindClassFactory(className, QORFactorySignature<R, A...>());
  if (!f) return nullptr;
  return reinterpret_cast<R* (*)(A...)>(f)(std::forward<A>(args)...);
}

// Creates a component registered under className with a factory that takes no
// argument; null when there is none. The result carries one reference.
inline QORBaseUnknown* QORCreateExternalObject(const char* className) {
  return QORCreateExternalObject<QORBaseUnknown>(className);
}
