// Typed objects in parameter sets: an object is stored as a nested set made by
// the serialiser registered for its type name and run-time type, and read back
// by the matching unserialiser. Failures to find or run one are published on
// the set with the texts clients know ("Serialize Error in Parameters::...").
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "OrrinSessionServerExport.h"
#include "OvnParameters.h"

class ORRIN_SESSION_API OrrinTypedObjectServices {
 public:
  // An object with the run-time type its serialiser is looked up with.
  using TypedObject = std::pair<const std::type_info*, const void*>;

  // Writes object under name. Returns WriteObjectPrivate's code, or the
  // published error's code when no serialiser exists or it fails (nothing is
  // then written).
  template <class T>
  static HRESULT WriteObject(Ovn::Parameters& params, const char* name, const char* typeName,
                             const T& object) {
    return WriteObject(params, name, typeName, Typed(&object));
  }

  // Reads a new object (owned by the caller) into object. On failure object is
  // null: ReadParameters' code when the entry cannot be read, the published
  // error's code when no unserialiser exists or it creates nothing.
  template <class T>
  static HRESULT ReadObject(const Ovn::Parameters& params, const char* name, const char* typeName,
                            T*& object) {
    void* raw = nullptr;
    const HRESULT hr = ReadObject(params, name, typeName, typeid(T), raw);
    object = static_cast<T*>(raw);
    return hr;
  }

  // Appends the objects of the array, in order, to objects (the caller owns
  // them, also those appended before a failure). E_FAIL when the array cannot
  // be read; the published error's code when an element cannot be
  // unserialised (the read stops there).
  template <class T>
  static HRESULT ReadObjectArray(const Ovn::Parameters& params, const char* name, const char* typeName,
                                 std::vector<T*>& objects) {
    return ReadObjectArray(params, name, typeName, typeid(T), &objects, [](void* sink, void* o) {
      static_cast<std::vector<T*>*>(sink)->push_back(static_cast<T*>(o));
    });
  }

  // Writes the objects as one array (an empty vector writes an empty array).
  // E_FAIL, and nothing written, for a null object or a missing or failing
  // serialiser; otherwise WriteObjectArrayPrivate's code.
  template <class T>
  static HRESULT WriteObjectArray(Ovn::Parameters& params, const char* name, const char* typeName,
                                  const std::vector<T*>& objects) {
    std::vector<TypedObject> typed;
    typed.reserve(objects.size());
    for (T* o : objects) typed.push_back(o ? Typed(o) : TypedObject{nullptr, nullptr});
    return WriteObjectArray(params, name, typeName, typed);
  }

  // The same over objects whose run-time type is given with them.
  static HRESULT WriteObject(Ovn::Parameters& params, const char* name, const char* typeName,
                             const TypedObject& object);
  static HRESULT ReadObject(const Ovn::Parameters& params, const char* name, const char* typeName,
                            const std::type_info& type, void*& object);
  static HRESULT WriteObjectArray(Ovn::Parameters& params, const char* name, const char* typeName,
                                  const std::vector<TypedObject>& objects);

 private:
  // Serialisers are registered per exact run-time type and take the most
  // derived object, so a polymorphic object is passed as what it really is.
  template <class T>
  static TypedObject Typed(const T* object) {
    if constexpr (std::is_polymorphic_v<T>)
      return {&typeid(*object), dynamic_cast<const void*>(object)};
    else
      return {&typeid(T), object};
  }

  // Hands each new object to append(sink, object) as soon as it exists.
  static HRESULT ReadObjectArray(const Ovn::Parameters& params, const char* name, const char* typeName,
                                 const std::type_info& type, void* sink, void (*append)(void*, void*));

  OrrinTypedObjectServices() = delete;
  ~OrrinTypedObjectServices() = delete;
};
