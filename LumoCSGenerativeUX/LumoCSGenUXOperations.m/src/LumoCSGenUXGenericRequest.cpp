#include "LumoCSGenUXGenericRequest.h"

#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXOperationServices.h"
#include "LumoICSGenUXBaseIntegration.h"

HRESULT LumoCSGenUXGenericRequest::Run(Ovn::Node& node, LumoGenUX::OperationStep step,
                                       const Ovn::Parameters& in, Ovn::Parameters* out, bool readOnly,
                                       const BrelOperation* interruptible) {
  std::vector<JSON::JIStream> inputs;
  std::vector<JSON::JOStream> outputs;
  std::vector<LumoICSGenUXBaseIntegration_var> integrations;
  bool forceFullSerialization = false;
  // The integrations may be handed the request to read and write; the
  // host's own input stays as it sent it.
  Ovn::Parameters request(in);

  // Failures of single contexts are answered per context, not here.
  LumoCSGenUXOperationServices::ProcessStepFromContextsRequest(
      node, step, request, inputs, outputs, integrations, forceFullSerialization, readOnly);
  if (out) {
    const bool interrupted = interruptible && interruptible->IsInterrupted();
    LumoCSGenUXOperationServices::SerializeContexts(*out, inputs, outputs, integrations,
                                                    forceFullSerialization, readOnly, interrupted);
  }
  return S_OK;
}
