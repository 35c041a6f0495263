// A modeler's handler of semantic descriptions. Nothing in the generative-UX
// libraries calls or implements it; modelers may.
#pragma once

#include "JSONStreams.h"
#include "LumoCSGenerativeUXInterfacesExport.h"

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXSemanticsHandler;

class LUMO_GENUX_ITF_API LumoICSGenUXSemanticsHandler : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXSemanticsHandler)

  virtual HRESULT GetSemantics(JSON::JOStream& semantics) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXSemanticsHandler);
