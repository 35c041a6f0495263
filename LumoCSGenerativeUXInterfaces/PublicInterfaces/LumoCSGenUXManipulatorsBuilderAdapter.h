// Default builder a modeler derives from: every operation consumes the name
// list and returns E_NOTIMPL without touching its other arguments.
#pragma once

#include "LumoICSGenUXManipulatorsBuilder.h"

class LUMO_GENUX_ITF_API LumoCSGenUXManipulatorsBuilderAdapter : public LumoICSGenUXManipulatorsBuilder {
 public:
  LumoCSGenUXManipulatorsBuilderAdapter();

  HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>>& results) override;
  HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                std::vector<LumoCSGenUXBaseManipulator*>& manipulators) override;
  HRESULT SerializeAll(std::vector<QORUnicodeString> desiredDataNames, Ovn::Parameters& parameters,
                       std::vector<JSON::JOStream>& outputs) override;

 protected:
  ~LumoCSGenUXManipulatorsBuilderAdapter() override;  // released, never deleted
};
