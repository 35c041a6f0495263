// Builds the manipulators of a model object. The name list is passed by
// value: the callee consumes it.
#pragma once

#include <memory>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXOutsideTypes.h"
#include "LumoCSGenerativeUXInterfacesExport.h"
#include "OvnParameters.h"
#include "QORString.h"

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXManipulatorsBuilder;

class LUMO_GENUX_ITF_API LumoICSGenUXManipulatorsBuilder : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXManipulatorsBuilder)

  virtual HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                        std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>>& results) = 0;
  // The manipulators belong to the caller.
  virtual HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                        std::vector<LumoCSGenUXBaseManipulator*>& manipulators) = 0;
  // Appends one stream per manipulator to outputs.
  virtual HRESULT SerializeAll(std::vector<QORUnicodeString> desiredDataNames, Ovn::Parameters& parameters,
                               std::vector<JSON::JOStream>& outputs) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXManipulatorsBuilder);
