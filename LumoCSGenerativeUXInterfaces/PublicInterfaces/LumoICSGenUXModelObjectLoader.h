// Finds a modeler's model objects by UUID, and the body behind a support.
#pragma once

#include "LumoCSGenUXOutsideTypes.h"
#include "LumoCSGenerativeUXInterfacesExport.h"
#include "OvnParameters.h"
#include "QORString.h"

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXModelObjectLoader;

class LUMO_GENUX_ITF_API LumoICSGenUXModelObjectLoader : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXModelObjectLoader)

  // object carries a reference for the caller; null means "not found".
  virtual HRESULT GetObjectFromUUID(Ovn::Parameters& parameters, const QORUnicodeString& objectUUID,
                                    QORBaseUnknown*& object) = 0;
  // A failure or a null body means the support has no body.
  virtual HRESULT GetBodyFromSupport(QORBaseUnknown* support, QORBody_var& body) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXModelObjectLoader);
