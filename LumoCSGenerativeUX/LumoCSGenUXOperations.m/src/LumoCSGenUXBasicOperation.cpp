#include "LumoCSGenUXBasicOperation.h"

#include <utility>

#include "LumoCSGenUXGenericRequest.h"

LumoCSGenUXBasicOperation::LumoCSGenUXBasicOperation(Ovn::Node& node, QORUnicodeString name)
    : BrelBasicOperation(std::move(name), node), node_(node) {}

HRESULT LumoCSGenUXBasicOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return LumoCSGenUXGenericRequest::Run(node_, LumoGenUX::Execute, in, &out, false, this);
}
