// Default modeler integration a modeler derives from: the selection
// suggestion services return E_NOTIMPL without touching their arguments;
// the modeler's own six operations stay abstract.
#pragma once

#include "LumoICSGenUXModelerIntegration.h"

class LUMO_GENUX_ITF_API LumoECSGenUXModelerIntegrationAdapter : public LumoICSGenUXModelerIntegration {
 public:
  LumoECSGenUXModelerIntegrationAdapter();

  HRESULT GetPathElementInfo(QORPathElement* path, OvnViewTreeKey* treeKey, Ovn::Parameters& parameters,
                             std::vector<LumoCSGenUXElementInfo>& infos,
                             OvnSelectionObject* selection) override;
  HRESULT GetNamesAndIconFromPathElement(QORPathElement* path, OvnViewTreeKey* treeKey,
                                         Ovn::Parameters& parameters,
                                         std::vector<std::vector<QORUnicodeString>>& names,
                                         std::vector<QORUnicodeString>& icons,
                                         std::vector<JSON::JOStream>& data,
                                         OvnSelectionObject* selection) override;
  HRESULT GetIconFromBRepDimension(const int& dimension, QORUnicodeString& icon) override;
  HRESULT GetIconsModule(QORUnicodeString& module) override;

 protected:
  ~LumoECSGenUXModelerIntegrationAdapter() override;  // released, never deleted
};
