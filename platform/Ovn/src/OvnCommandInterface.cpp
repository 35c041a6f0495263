#include "OvnCommandInterface.h"

namespace Ovn {

namespace {
// Such commands have no node of their own; the frame does not keep it.
Node& NoNode() {
  static Node node;
  return node;
}
}  // namespace

CommandInterface::CommandInterface(const QORUnicodeString& name) : BrelOperation(name, NoNode()) {}
CommandInterface::~CommandInterface() = default;

}  // namespace Ovn
