// Loading of command libraries with dlopen and dlsym.
#include "BrelHostLoader.h"

#include <dlfcn.h>
#include <link.h>

namespace {

// With '/' and '.' refused, the name cannot turn into a path: "a/b" would give "liba/b.so", which
// dlopen opens relative to the working directory instead of searching for it.
bool IsLibraryName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// dlsym on a handle also searches the libraries it depends on; an export
// found there would run another library's factory, so it counts as missing.
void* OwnSymbol(void* handle, const char* symbol) {
  void* address = dlsym(handle, symbol);
  if (!address) return nullptr;
  link_map* own = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own) return nullptr;
  Dl_info info{};
  link_map* holder = nullptr;
  // dladdr1 returns 0 on failure, unlike dlinfo above, and otherwise sets holder to the link map
  // of the object containing the address.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
    return nullptr;
  return address;
}

}  // namespace

BrelCommand BrelLoadedLibrary::CreateCommand(Ovn::Node& node, const QORUnicodeString& name,
                                             int version) const {
  // The handle carries its own library's delete function, so it needs no reference back to this
  // object; a null from createCommand_ makes an empty handle.
  return BrelCommand(createCommand_(node, name, version), BrelCommandDeleter(deleteCommand_));
}

const BrelLoadedLibrary* BrelHostLoader::Load(const std::string& name, std::string& error) {
  // A repeated load ends here, so declareTypes does not run again and error is left untouched.
  if (const auto it = libraries_.find(name); it != libraries_.end()) return it->second.get();
  if (!IsLibraryName(name)) {
    error = "invalid library name \"" + name + "\" (letters, digits, '_' and '-' only)";
    return nullptr;
  }
  const std::string file = "lib" + name + ".so";
  // No path: the dynamic linker searches the library path. Never closed.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load library " + file + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  auto library = std::make_unique<BrelLoadedLibrary>();
  library->name_ = name;
  void* create = OwnSymbol(handle, kBrelCreateCommandSymbol);
  void* declare = OwnSymbol(handle, kBrelDeclareTypesSymbol);
  void* remove = OwnSymbol(handle, kBrelDeleteCommandSymbol);
  // Names the first missing export only, and is settled before declareTypes runs, so an incomplete
  // library declares nothing.
  const char* missing = !create    ? kBrelCreateCommandSymbol
                        : !declare ? kBrelDeclareTypesSymbol
                        : !remove  ? kBrelDeleteCommandSymbol
                                   : nullptr;
  if (missing) {
    error = "library " + file + " does not export " + missing;
    return nullptr;
  }
  library->createCommand_ = reinterpret_cast<BrelCreateCommandFunction>(create);
  library->deleteCommand_ = reinterpret_cast<BrelDeleteCommandFunction>(remove);
  library->declareTypesResult_ = reinterpret_cast<BrelDeclareTypesFunction>(declare)();
  // The map holds pointers, so the returned address stays valid as more libraries are added.
  // Failed loads never get this far and are tried afresh next time.
  return (libraries_[name] = std::move(library)).get();
}
