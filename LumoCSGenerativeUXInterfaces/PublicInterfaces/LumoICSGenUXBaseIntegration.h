// One generative-UX object of a modeler (usually a model object or a feature
// under edit) as a request context sees it. Modelers implement it on their
// late types; the request dispatch finds it by the context's "Modeler" and
// "objectUUID" and drives it one context at a time.
#pragma once

#include "JSONStreams.h"
#include "LumoCSGenerativeUXInterfacesExport.h"
#include "LumoGenUXOperationStep.h"
#include "OvnNode.h"
#include "OvnParameters.h"

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXBaseIntegration;

class LUMO_GENUX_ITF_API LumoICSGenUXBaseIntegration : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXBaseIntegration)

  // Called only after IsInitialized succeeded and reported false.
  virtual HRESULT InitializeFromContext(Ovn::Node& node, Ovn::Parameters& parameters,
                                        const JSON::JIStream& context, JSON::JOStream& output) = 0;
  // toDoUpdate holds the context's "toDoUpdate"; the callee may set
  // forceFullSerialization to true; readOnly is true only for the read-only
  // operation. The output stream and the flag are used afterwards.
  virtual HRESULT ProcessStep(LumoGenUX::OperationStep step, Ovn::Parameters& parameters,
                              JSON::JIStream& context, JSON::JOStream& output, bool& toDoUpdate,
                              bool& forceFullSerialization, const bool& readOnly) = 0;
  // Called only for an object found by its UUID.
  virtual HRESULT ApplyContext(Ovn::Parameters& parameters, JSON::JIStream& context) = 0;
  // partial true asks for a partial serialisation; loadedByUUID is true when
  // the object was found by its UUID. The output stream is sent afterwards.
  virtual HRESULT SerializeContext(Ovn::Parameters& output, JSON::JIStream& context,
                                   JSON::JOStream& outputStream, bool& partial, const bool& readOnly,
                                   bool& loadedByUUID) = 0;
  // Called before SerializeContext when the operation was interrupted.
  virtual HRESULT OnInterrupt() = 0;
  // A failure counts as initialised: no initialisation call follows.
  virtual HRESULT IsInitialized(bool& initialized) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXBaseIntegration);
