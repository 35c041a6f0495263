// Modeler-level services: what a modeler tells about the paths of its model
// for selection suggestions. Modelers implement it, usually by deriving from
// LumoECSGenUXModelerIntegrationAdapter.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXElementInfo.h"
#include "LumoCSGenerativeUXInterfacesExport.h"
#include "OvnParameters.h"
#include "QORString.h"

class QORPathElement;
class OvnViewTreeKey;
class OvnSelectionObject;

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXModelerIntegration;

class LUMO_GENUX_ITF_API LumoICSGenUXModelerIntegration : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXModelerIntegration)

  // Operations 1 to 6 are the modeler's own business: nothing in the
  // generative-UX libraries calls them.
  virtual HRESULT GetModelerName(QORUnicodeString& name) = 0;
  virtual HRESULT GetSupportedTypes(std::vector<QORUnicodeString>& types) = 0;
  virtual HRESULT GetObjectDescription(QORBaseUnknown* object, JSON::JOStream& output) = 0;
  virtual HRESULT GetObjectIcon(QORBaseUnknown* object, QORUnicodeString& icon) = 0;
  virtual HRESULT IsObjectEditable(QORBaseUnknown* object, bool& editable) = 0;
  virtual HRESULT GetActiveObject(Ovn::Parameters& parameters, QORBaseUnknown*& object) = 0;

  // Fills infos for path; a failure means the path has no modeler information.
  virtual HRESULT GetPathElementInfo(QORPathElement* path, OvnViewTreeKey* treeKey,
                                     Ovn::Parameters& parameters, std::vector<LumoCSGenUXElementInfo>& infos,
                                     OvnSelectionObject* selection) = 0;
  virtual HRESULT GetNamesAndIconFromPathElement(QORPathElement* path, OvnViewTreeKey* treeKey,
                                                 Ovn::Parameters& parameters,
                                                 std::vector<std::vector<QORUnicodeString>>& names,
                                                 std::vector<QORUnicodeString>& icons,
                                                 std::vector<JSON::JOStream>& data,
                                                 OvnSelectionObject* selection) = 0;
  // dimension: 0 vertex, 1 edge, 2 face.
  virtual HRESULT GetIconFromBRepDimension(const int& dimension, QORUnicodeString& icon) = 0;
  virtual HRESULT GetIconsModule(QORUnicodeString& module) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXModelerIntegration);
