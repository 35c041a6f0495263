/*
 * Keeps the process-wide tables that tie interface ids to names, late types to their parents, a
 * late type and interface to the extension class that implements them, and class names to
 * factories. Registration fills the tables under one mutex, and entries carry the framework they
 * came with, so that RemoveFramework can take them out again. An extension lookup climbs the
 * parent links, while a factory known only by its library is loaded at the first request and then
 * remembered.
 */
#include "QORDictionary.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "QORDictionaryInternal.h"
#include "QORLibrary.h"

namespace {

struct InterfaceEntry {
  std::string name;
  std::string framework;
};

struct LateTypeEntry {
  std::string parent;
  std::string framework;
};

// A class may implement several interfaces, but they all share this one kind, late type and
// creator.
struct ExtensionClassEntry {
  QORExtensionKind kind;
  std::string lateType;
  QORDictionary::ExtensionCreator create;
  std::string framework;
};

struct ImplementationEntry {
  std::string className;
  std::string framework;
};

struct ClassEntry {
  std::string framework;
  QORDictionary::GenericFunction factory;  // null until found in the library
  std::string signature;
  std::string library;  // empty when registered with its factory
};

// Deeper chains than this are refused, which also stops any cycle.
constexpr int kMaxLateTypeDepth = 64;

struct Registry {
  std::mutex mutex;
  std::map<IID, InterfaceEntry> interfaces;
  // The reverse index of interfaces: both maps must change together under the lock, or a name
  // would lead to an id that is gone.
  std::map<std::string, IID> interfaceNames;
  std::map<std::string, LateTypeEntry> lateTypes;
  std::map<std::string, ExtensionClassEntry> extensionClasses;
  std::map<std::pair<std::string, IID>, ImplementationEntry> implementations;  // (late type, iid)
  std::map<std::string, ClassEntry> classes;
};

// One per process and never destroyed: libraries take their entries out while
// the process ends, in an order the runtime does not control.
Registry& Reg() {
  static Registry* registry = new Registry;
  return *registry;
}

bool Empty(const char* s) { return !s || !*s; }

template <class Map>
void EraseFramework(Map& map, const std::string& framework) {
  for (auto it = map.begin(); it != map.end();) {
    if (it->second.framework == framework) {
      // The erased iterator is no longer valid, so the loop goes on from the one that erase
      // returns.
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

HRESULT QORDictionary::RegisterInterface(const IID& iid, const char* name, const char* framework) {
  if (Empty(name) || Empty(framework)) return E_INVALIDARG;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto byIid = r.interfaces.find(iid);
  const auto byName = r.interfaceNames.find(name);
  // The id and the name must both be free. Repeating the same id, name and framework gives
  // S_FALSE; a known id with another name, or a known name with another id, gives E_FAIL.
  if (byIid != r.interfaces.end() || byName != r.interfaceNames.end()) {
    const bool same =
        byIid != r.interfaces.end() && byIid->second.name == name && byIid->second.framework == framework;
    return same ? S_FALSE : E_FAIL;
  }
  r.interfaces.emplace(iid, InterfaceEntry{name, framework});
  r.interfaceNames.emplace(name, iid);
  return S_OK;
}

HRESULT QORDictionary::FindInterface(const IID& iid, QORString& name, QORString& framework) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.interfaces.find(iid);
  if (it == r.interfaces.end()) return E_FAIL;
  name = QORString(it->second.name);
  framework = QORString(it->second.framework);
  return S_OK;
}

HRESULT QORDictionary::FindInterfaceByName(const char* name, IID& iid) {
  if (Empty(name)) return E_INVALIDARG;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.interfaceNames.find(name);
  if (it == r.interfaceNames.end()) return E_FAIL;
  iid = it->second;
  return S_OK;
}

HRESULT QORDictionary::RegisterLateType(const char* lateType, const char* parentLateType,
                                        const char* framework) {
  if (Empty(lateType) || Empty(parentLateType) || Empty(framework)) return E_INVALIDARG;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.lateTypes.find(lateType);
  // The framework is not compared: a repeat with the same parent gives S_FALSE, and the entry
  // stays with the framework that came first.
  if (it != r.lateTypes.end()) return it->second.parent == parentLateType ? S_FALSE : E_FAIL;
  // The new link must not lead back to the type, and the chain stays bounded.
  std::string t = parentLateType;
  for (int depth = 0; !t.empty(); ++depth) {
    // With B registered under A, registering A under B walks from B to A and is refused. A type
    // named as its own parent already fails at depth 0.
    if (t == lateType || depth >= kMaxLateTypeDepth) return E_FAIL;
    const auto p = r.lateTypes.find(t);
    // A name without an entry ends the walk, so a type may be registered before its parent is.
    t = p == r.lateTypes.end() ? std::string() : p->second.parent;
  }
  r.lateTypes.emplace(lateType, LateTypeEntry{parentLateType, framework});
  return S_OK;
}

HRESULT QORDictionary::GetParentLateType(const char* lateType, QORString& parent) {
  if (Empty(lateType)) return E_INVALIDARG;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.lateTypes.find(lateType);
  // A type without an entry is no failure: the parent comes back empty, with S_FALSE.
  parent = QORString(it == r.lateTypes.end() ? std::string() : it->second.parent);
  return it == r.lateTypes.end() ? S_FALSE : S_OK;
}

HRESULT QORDictionary::RegisterExtension(const char* className, QORExtensionKind kind, const char* lateType,
                                         const IID& iid, ExtensionCreator create, const char* framework) {
  if (Empty(className) || Empty(lateType) || Empty(framework) || !create) return E_INVALIDARG;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto cls = r.extensionClasses.find(className);
  if (cls != r.extensionClasses.end()) {
    const ExtensionClassEntry& e = cls->second;
    // A known class may add another interface only when everything else about it is unchanged.
    if (e.kind != kind || e.lateType != lateType || e.create != create || e.framework != framework)
      return E_FAIL;
  }
  const auto key = std::make_pair(std::string(lateType), iid);
  const auto impl = r.implementations.find(key);
  // One class per late type and interface: the same class again gives S_FALSE, a different one
  // E_FAIL.
  if (impl != r.implementations.end()) return impl->second.className == className ? S_FALSE : E_FAIL;
  // Nothing is stored until both checks have passed, so a refused call leaves neither table
  // changed.
  if (cls == r.extensionClasses.end()) {
    r.extensionClasses.emplace(className, ExtensionClassEntry{kind, lateType, create, framework});
  }
  r.implementations.emplace(key, ImplementationEntry{className, framework});
  return S_OK;
}

bool QORFindExtension(const char* lateType, const IID& iid, QORExtensionInfo& info) {
  if (Empty(lateType)) return false;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  std::string t = lateType;
  // The nearest type wins, so a type's own implementation hides its parent's. Depths 0 to 64 are
  // tried, which is 65 types at most.
  for (int depth = 0; !t.empty() && depth <= kMaxLateTypeDepth; ++depth) {
    const auto impl = r.implementations.find(std::make_pair(t, iid));
    if (impl != r.implementations.end()) {
      const auto cls = r.extensionClasses.find(impl->second.className);
      if (cls == r.extensionClasses.end()) return false;
      info.className = impl->second.className;
      info.kind = cls->second.kind;
      info.create = cls->second.create;
      return true;
    }
    const auto p = r.lateTypes.find(t);
    t = p == r.lateTypes.end() ? std::string() : p->second.parent;
  }
  return false;
}

HRESULT QORDictionary::RegisterClassFactory(const char* className, const char* framework,
                                            GenericFunction factory, const char* signature,
                                            const char* library) {
  if (Empty(className) || Empty(framework) || Empty(signature)) return E_INVALIDARG;
  // A factory together with a library compares false with false, and neither of them compares true
  // with true, so both cases are refused.
  if ((factory == nullptr) == Empty(library)) return E_INVALIDARG;  // exactly one of the two
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Unlike the other registrations, even an identical repeat fails here.
  if (r.classes.count(className)) return E_FAIL;
  r.classes.emplace(className, ClassEntry{framework, factory, signature, library ? library : ""});
  return S_OK;
}

QORDictionary::GenericFunction QORDictionary::FindClassFactory(const char* className, const char* signature) {
  if (Empty(className) || Empty(signature)) return nullptr;
  Registry& r = Reg();
  std::string library;
  {
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(className);
    // The generic pointer says nothing about the function's real type, so a different signature
    // counts as not found.
    if (it == r.classes.end() || it->second.signature != signature) return nullptr;
    if (it->second.factory) return it->second.factory;
    // Copied out, because the entry may be gone as soon as the lock is released.
    library = it->second.library;
  }
  // Loading runs the library's static initialisers, which register into the
  // dictionary: the lock is not held meanwhile.
  void* handle = nullptr;
  if (FAILED(QORLibrary::Load(library.c_str(), handle))) return nullptr;
  // A class named Foo is looked up as the symbol fctCreateFoo.
  const std::string symbol = std::string("fctCreate") + className;
  const auto factory = reinterpret_cast<GenericFunction>(QORLibrary::GetFunction(handle, symbol.c_str()));
  if (!factory) return nullptr;
  std::lock_guard lock(r.mutex);
  const auto it = r.classes.find(className);
  // The entry is looked up again because, while the lock was free, its framework may have been
  // removed or the class registered anew. A factory must not be stored in an entry that names
  // another library or signature.
  if (it == r.classes.end() || it->second.signature != signature || it->second.library != library)
    return nullptr;
  it->second.factory = factory;
  return factory;
}

void QORDictionary::RemoveFramework(const char* framework) {
  if (Empty(framework)) return;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const std::string fw = framework;
  for (auto it = r.interfaces.begin(); it != r.interfaces.end();) {
    if (it->second.framework == fw) {
      // The name index holds no framework to filter by, so it is cleared through the interface
      // entry, while that entry and its name still exist.
      r.interfaceNames.erase(it->second.name);
      it = r.interfaces.erase(it);
    } else {
      ++it;
    }
  }
  EraseFramework(r.lateTypes, fw);
  EraseFramework(r.extensionClasses, fw);
  EraseFramework(r.implementations, fw);
  EraseFramework(r.classes, fw);
}
