// The library's command factory, exported by plain name for the
// compute-server host, and its module marker. Names are compared exactly, in
// this order; each command class carries its command name.
#include <string_view>
#include <type_traits>

#include "BrelCommandLibrary.h"
#include "OrrinAuthCopyPaste.h"
#include "OrrinAuthCutPaste.h"
#include "OrrinAuthDelete.h"
#include "OrrinAuthReplace.h"
#include "OrrinAuthSetAttributes.h"

namespace {

struct CommandEntry {
  std::string_view name;
  BrelOperation* (*create)(Ovn::Node& node);
};

template <class Command>
constexpr CommandEntry Entry() {
  static_assert(std::is_base_of_v<BrelOperation, Command>);
  return {Command::kName, [](Ovn::Node& node) -> BrelOperation* { return new Command(node); }};
}

constexpr CommandEntry kCommands[] = {
    Entry<OrrinAuthDelete>(),  Entry<OrrinAuthCopyPaste>(),     Entry<OrrinAuthCutPaste>(),
    Entry<OrrinAuthReplace>(), Entry<OrrinAuthSetAttributes>(),
};

}  // namespace

extern "C" {

BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  // The version is not kept: no authoring command depends on it.
  if (version < 1) return nullptr;
  try {
    for (const CommandEntry& entry : kCommands)
      if (entry.name == name.str()) return entry.create(node);
  } catch (...) {
    // A failed allocation, in the command or its bases: no command.
  }
  return nullptr;
}

HRESULT declareTypes() { return E_FAIL; }

void deleteCommand(BrelOperation* op) { delete op; }

BREL_COMMAND_LIBRARY_EXPORT int HALVORN_VERIDANE_ZKA2_INTERNAL_OrrinAuthoringServer() { return 1; }
}
