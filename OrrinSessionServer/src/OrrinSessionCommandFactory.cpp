// The library's command factory, exported by plain name for the
// compute-server host. Each command class carries its command name, so the
// table cannot pair a name with another class.
#include <new>
#include <string_view>
#include <type_traits>

#include "BrelCommandLibrary.h"
#include "OrrinSessionAddModelToScene.h"
#include "OrrinSessionClose.h"
#include "OrrinSessionConnect.h"
#include "OrrinSessionDisconnect.h"
#include "OrrinSessionGetAttributes.h"
#include "OrrinSessionGetRefreshStatus.h"
#include "OrrinSessionIsConnected.h"
#include "OrrinSessionIsModified.h"
#include "OrrinSessionIsOpened.h"
#include "OrrinSessionLocalSave.h"
#include "OrrinSessionOpen.h"
#include "OrrinSessionRefresh.h"
#include "OrrinSessionRemoveModelFromScene.h"
#include "OrrinSessionRestore.h"
#include "OrrinSessionSave.h"

namespace {

struct CommandEntry {
  std::string_view name;
  BrelOperation* (*create)(Ovn::Node& node, int version);
};

template <class Command>
constexpr CommandEntry Entry() {
  static_assert(std::is_base_of_v<BrelOperation, Command>);
  return {Command::kName, [](Ovn::Node& node, int version) -> BrelOperation* {
            // Only the open command keeps the interface version.
            if constexpr (std::is_constructible_v<Command, Ovn::Node&, int>)
              return new Command(node, version);
            else
              return new Command(node);
          }};
}

constexpr CommandEntry kCommands[] = {
    Entry<OrrinSessionConnect>(),
    Entry<OrrinSessionDisconnect>(),
    Entry<OrrinSessionOpen>(),
    Entry<OrrinSessionSave>(),
    Entry<OrrinSessionClose>(),
    Entry<OrrinSessionIsOpened>(),
    Entry<OrrinSessionIsModified>(),
    Entry<OrrinSessionIsConnected>(),
    Entry<OrrinSessionAddModelToScene>(),
    Entry<OrrinSessionRemoveModelFromScene>(),
    Entry<OrrinSessionLocalSave>(),
    Entry<OrrinSessionRestore>(),
    Entry<OrrinSessionRefresh>(),
    Entry<OrrinSessionGetRefreshStatus>(),
    Entry<OrrinSessionGetAttributes>(),
};

}  // namespace

extern "C" {

BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  if (version < 1) return nullptr;
  try {
    for (const CommandEntry& entry : kCommands)
      if (entry.name == name.str()) return entry.create(node, version);
  } catch (...) {
    // A failed allocation, in the command or its bases: no command.
  }
  return nullptr;
}

HRESULT declareTypes() { return E_FAIL; }

void deleteCommand(BrelOperation* op) { delete op; }
}
