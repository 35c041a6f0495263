// Dispatch of a generic generative-UX request: each JSON context of the
// string array "dataByContext" goes to the LumoICSGenUXBaseIntegration of
// the modeler it names, and the contexts' answers go back under the same
// parameter. Also writes the selection address of a path.
//
// A request is processed with three vectors that stay index-aligned: the
// parsed contexts, their output streams and their integrations (null when
// the modeler offers none). ProcessStepFromContextsRequest fills them;
// SerializeContexts answers from them.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXServicesExport.h"
#include "LumoGenUXOperationStep.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "OvnNode.h"
#include "OvnParameters.h"
#include "QORString.h"

class QORPathElement;
class OvnViewTreeKey;
class OvnSelectionObject;

class LUMO_GENUX_SERVICES_API LumoCSGenUXOperationServices {
 public:
  // Finds the integration that serves context: the one of the object that
  // the modeler's loader finds under "objectUUID", else the one of the
  // modeler ("Modeler") itself, and initialises it when it says it is not.
  // S_OK with integration set; E_FAIL with integration null when there is
  // none, or untouched when the context names an object and the modeler has
  // no loader.
  static HRESULT GetCorrectOperation(Ovn::Node& node, Ovn::Parameters& parameters,
                                     const JSON::JIStream& context, JSON::JOStream& output,
                                     LumoICSGenUXBaseIntegration_var& integration);

  // Runs step over every context of the request's "dataByContext", in order,
  // and appends to the three vectors one entry per context that parses.
  // Empty and unparsable contexts are dropped. Returns the code of the array
  // read when it fails or no context parses, else the code of the last
  // context's integration lookup.
  static HRESULT ProcessStepFromContextsRequest(Ovn::Node& node, LumoGenUX::OperationStep step,
                                                Ovn::Parameters& input, std::vector<JSON::JIStream>& inputs,
                                                std::vector<JSON::JOStream>& outputs,
                                                std::vector<LumoICSGenUXBaseIntegration_var>& integrations,
                                                bool& forceFullSerialization, const bool& readOnly);

  // Writes "dataByContext" into output: one text per context, in order, as
  // its integration serialised it, or with "NoGenericImplFound" when it has
  // none. Contexts past the end of the shortest vector get no answer.
  // Always S_OK.
  static HRESULT SerializeContexts(Ovn::Parameters& output, std::vector<JSON::JIStream>& inputs,
                                   std::vector<JSON::JOStream>& outputs,
                                   std::vector<LumoICSGenUXBaseIntegration_var>& integrations,
                                   bool& forceFullSerialization, const bool& readOnly,
                                   const bool& interrupted);

  // Adds "treeKey" and then "idPath" of selection, or of the first selection
  // object of path in the view tree of treeKey when selection is null.
  // S_OK; E_FAIL, nothing added, when no selection is found or it cannot be
  // written. parameters is not changed.
  static HRESULT SerializePathElement(QORPathElement* path, OvnViewTreeKey* treeKey,
                                      const Ovn::Parameters& parameters, JSON::JOStream& output,
                                      OvnSelectionObject* selection);

  // Adds the string of key from input to output under the same key: S_OK;
  // S_FALSE, nothing added, when input lacks the key; E_INVALIDARG, nothing
  // added, for an empty key.
  static HRESULT CopyJSONString(const JSON::JIStream& input, JSON::JOStream& output,
                                const QORUnicodeString& key);

 private:
  LumoCSGenUXOperationServices() = delete;
  ~LumoCSGenUXOperationServices() = delete;
};
