// The library's commands: each class is entered in the object modeler's
// dictionary under its class name with its exported factory when the library
// loads, and createCommand makes commands through the dictionary.
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "BrelCommandLibrary.h"
#include "CreateLumoCSGenUXIterativeOperation.h"
#include "LumoCSGenUXBasicOperation.h"
#include "LumoCSGenUXIterativeOperation.h"
#include "LumoCSGenUXManipulatorOperation.h"
#include "LumoCSGenUXPointOnSupportOperation.h"
#include "LumoCSGenUXReadOnlyOperation.h"
#include "LumoCSGenUXSelectionSuggestionsOperation.h"
#include "QORDictionary.h"

namespace {

constexpr const char* kFramework = "LumoCSGenUXOperations";

struct OperationEntry {
  const char* className;
  BrelOperation* (*factory)(Ovn::Node&);
};

// A new command of class C, or null when it cannot be allocated.
template <class C>
BrelOperation* Create(Ovn::Node& node) noexcept {
  static_assert(std::is_base_of_v<BrelOperation, C>);
  try {
    if constexpr (std::is_constructible_v<C, Ovn::Node&, QORUnicodeString>)
      return new C(node, QORUnicodeString(C::kName));
    else
      return new C(node);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// The export fctCreate<Class> and its registration entry; the class's own
// command name must be its class name.
#define LUMO_GENUX_OPERATION(Class)                                                         \
  static_assert(std::string_view(Class::kName) == #Class);                                  \
  extern "C" BREL_COMMAND_LIBRARY_EXPORT BrelOperation* fctCreate##Class(Ovn::Node& node) { \
    return Create<Class>(node);                                                             \
  }                                                                                         \
  namespace {                                                                               \
  constexpr OperationEntry kEntry##Class{Class::kName, &fctCreate##Class};                  \
  }

LUMO_GENUX_OPERATION(LumoCSGenUXBasicOperation)
LUMO_GENUX_OPERATION(CreateLumoCSGenUXIterativeOperation)
LUMO_GENUX_OPERATION(LumoCSGenUXIterativeOperation)
LUMO_GENUX_OPERATION(LumoCSGenUXManipulatorOperation)
LUMO_GENUX_OPERATION(LumoCSGenUXPointOnSupportOperation)
LUMO_GENUX_OPERATION(LumoCSGenUXReadOnlyOperation)
LUMO_GENUX_OPERATION(LumoCSGenUXSelectionSuggestionsOperation)

namespace {

constexpr OperationEntry kOperations[] = {
    kEntryLumoCSGenUXBasicOperation,
    kEntryCreateLumoCSGenUXIterativeOperation,
    kEntryLumoCSGenUXIterativeOperation,
    kEntryLumoCSGenUXManipulatorOperation,
    kEntryLumoCSGenUXPointOnSupportOperation,
    kEntryLumoCSGenUXReadOnlyOperation,
    kEntryLumoCSGenUXSelectionSuggestionsOperation,
};

struct LumoCSGenUXOperationsRegistration {
  LumoCSGenUXOperationsRegistration() {
    for (const OperationEntry& entry : kOperations) {
      // A refused entry leaves the command unknown to createCommand; say so
      // where the host's operator sees it.
      const HRESULT hr = QORRegisterClass(entry.className, kFramework, entry.factory);
      if (FAILED(hr))
        std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kFramework, entry.className,
                     static_cast<unsigned>(hr));
    }
  }
  ~LumoCSGenUXOperationsRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const LumoCSGenUXOperationsRegistration registration;

}  // namespace

extern "C" {

// The version is not used: every command of the library serves all versions.
BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int) {
  try {
    return QORCreateExternalObject<BrelOperation, Ovn::Node&>(name.ConvertToChar(), node);
  } catch (...) {
    return nullptr;
  }
}

HRESULT declareTypes() { return S_OK; }

void deleteCommand(BrelOperation* op) { delete op; }
}
