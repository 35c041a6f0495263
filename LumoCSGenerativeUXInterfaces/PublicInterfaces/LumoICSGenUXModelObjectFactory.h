// Creates a modeler's model objects from a request's data.
#pragma once

#include "JSONStreams.h"
#include "LumoCSGenUXOutsideTypes.h"
#include "LumoCSGenerativeUXInterfacesExport.h"

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXModelObjectFactory;

class LUMO_GENUX_ITF_API LumoICSGenUXModelObjectFactory : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXModelObjectFactory)

  // object carries a reference for the caller; null means the creation failed.
  virtual HRESULT CreateObject(QORIContainer_var& container, JSON::JIStream& data, JSON::JOStream& output,
                               QORBaseUnknown*& object) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXModelObjectFactory);
