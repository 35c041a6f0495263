// The library's command factory, exported by plain name for the
// compute-server host. Names are compared in this order; a name whose
// command is not part of the library yet has no maker and gives no command.
#include <string_view>
#include <type_traits>

#include "BrelCommandLibrary.h"
#include "OrrinEngChangeLoadMode.h"
#include "OrrinEngCreateEngInstance.h"
#include "OrrinEngCreateEngItem.h"
#include "OrrinEngCreateRepresentation.h"
#include "OrrinEngDeleteEngInstance.h"
#include "OrrinEngDeleteRepresentation.h"
#include "OrrinEngGetFlexible.h"
#include "OrrinEngGetFreezePosition.h"
#include "OrrinEngGetLoadMode.h"
#include "OrrinEngGetPosition.h"
#include "OrrinEngReorder.h"
#include "OrrinEngSetFlexible.h"
#include "OrrinEngSetFreezePosition.h"
#include "OrrinEngSetPosition.h"

namespace {

struct CommandEntry {
  std::string_view name;
  BrelOperation* (*create)(Ovn::Node& node, int version);  // null: not built yet
};

template <class Command>
constexpr CommandEntry Entry(std::string_view name) {
  static_assert(std::is_base_of_v<BrelOperation, Command>);
  return {name, [](Ovn::Node& node, int version) -> BrelOperation* {
            // Only the item, instance and representation creations keep the version.
            if constexpr (std::is_constructible_v<Command, Ovn::Node&, int>)
              return new Command(node, version);
            else
              return new Command(node);
          }};
}

constexpr CommandEntry kCommands[] = {
    Entry<OrrinEngCreateEngItem>("OrrinEngCreateEngItem"),
    Entry<OrrinEngCreateEngInstance>("OrrinEngCreateEngInstance"),
    Entry<OrrinEngDeleteEngInstance>("OrrinEngDeleteEngInstance"),
    Entry<OrrinEngCreateRepresentation>("OrrinEngCreateRepresentation"),
    Entry<OrrinEngDeleteRepresentation>("OrrinEngDeleteRepresentation"),
    Entry<OrrinEngSetPosition>("OrrinEngSetPosition"),
    Entry<OrrinEngGetPosition>("OrrinEngGetPosition"),
    Entry<OrrinEngChangeLoadMode>("OrrinEngChangeLoadMode"),
    Entry<OrrinEngGetLoadMode>("OrrinEngGetLoadMode"),
    Entry<OrrinEngReorder>("OrrinEngReorder"),
    Entry<OrrinEngSetFreezePosition>("OrrinEngSetFreezePosition"),
    Entry<OrrinEngGetFreezePosition>("OrrinEngGetFreezePosition"),
    Entry<OrrinEngSetFlexible>("OrrinEngSetFlexible"),
    Entry<OrrinEngGetFlexible>("OrrinEngGetFlexible"),
};
static_assert(std::size(kCommands) == 14);
// The class name is the command name.
static_assert(kCommands[0].name == OrrinEngCreateEngItem::kName);
static_assert(kCommands[1].name == OrrinEngCreateEngInstance::kName);
static_assert(kCommands[2].name == OrrinEngDeleteEngInstance::kName);
static_assert(kCommands[3].name == OrrinEngCreateRepresentation::kName);
static_assert(kCommands[4].name == OrrinEngDeleteRepresentation::kName);
static_assert(kCommands[5].name == OrrinEngSetPosition::kName);
static_assert(kCommands[6].name == OrrinEngGetPosition::kName);
static_assert(kCommands[7].name == OrrinEngChangeLoadMode::kName);
static_assert(kCommands[8].name == OrrinEngGetLoadMode::kName);
static_assert(kCommands[9].name == OrrinEngReorder::kName);
static_assert(kCommands[10].name == OrrinEngSetFreezePosition::kName);
static_assert(kCommands[11].name == OrrinEngGetFreezePosition::kName);
static_assert(kCommands[12].name == OrrinEngSetFlexible::kName);
static_assert(kCommands[13].name == OrrinEngGetFlexible::kName);

}  // namespace

extern "C" {

BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  try {
    for (const CommandEntry& entry : kCommands) {
      // A version below 1 matches no name.
      if (version >= 1 && entry.name == name.str())
        return entry.create ? entry.create(node, version) : nullptr;
    }
  } catch (...) {
    // A failed allocation, in the command or its bases: no command.
  }
  return nullptr;
}

HRESULT declareTypes() { return E_FAIL; }

void deleteCommand(BrelOperation* op) { delete op; }
}
