#include "LumoCSGenUXIterativeOperation.h"

#include <utility>

#include "LumoCSGenUXGenericRequest.h"

LumoCSGenUXIterativeOperation::LumoCSGenUXIterativeOperation(Ovn::Node& node, QORUnicodeString name)
    : BrelIterativeOperation(std::move(name), node), node_(node) {}

HRESULT LumoCSGenUXIterativeOperation::Begin(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return LumoCSGenUXGenericRequest::Run(node_, LumoGenUX::Begin, in, &out, false, this);
}

HRESULT LumoCSGenUXIterativeOperation::Do(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return LumoCSGenUXGenericRequest::Run(node_, LumoGenUX::Do, in, &out, false, this);
}

HRESULT LumoCSGenUXIterativeOperation::End(const Ovn::Parameters& in, Ovn::Parameters&) {
  return LumoCSGenUXGenericRequest::Run(node_, LumoGenUX::End, in, nullptr, false, nullptr);
}
