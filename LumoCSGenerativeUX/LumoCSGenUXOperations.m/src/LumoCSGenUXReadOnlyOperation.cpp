#include "LumoCSGenUXReadOnlyOperation.h"

#include "LumoCSGenUXGenericRequest.h"

LumoCSGenUXReadOnlyOperation::LumoCSGenUXReadOnlyOperation(Ovn::Node& node)
    : BrelReadOnlyOperation(kName, node), node_(node) {}

HRESULT LumoCSGenUXReadOnlyOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return LumoCSGenUXGenericRequest::Run(node_, LumoGenUX::Execute, in, &out, true, nullptr);
}
