/*
 * Answers requests that carry several JSON contexts, each handled by an integration object found
 * through its modeler name or object UUID. ProcessStepFromContextsRequest runs one step on every
 * readable context and fills three parallel vectors with the contexts, their output streams and
 * their integrations. SerializeContexts later walks these by index and writes the finished texts
 * back to the parameters. Two helpers serve the serialisation: one turns a path or selection into
 * its tree key and ID path, the other copies a single JSON string.
 */
#include "LumoCSGenUXOperationServices.h"

#include <algorithm>

#include "LumoCSGenUXBaseStrings.h"
#include "LumoCSGenUXTrace.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORObject.h"
#include "QORPathElement.h"

using S = LumoCSGenUXBaseStrings;

namespace {

// Name of the typed parameter that carries a selection while it is turned
// into its address.
constexpr const char* kTempSelection = "tempSelection";

}  // namespace

// Prefers the object found by UUID and falls back to the transient object of the modeler's type
// when there is no UUID or the loader finds nothing. Fails when a UUID is given but the modeler
// offers no loader, or when the chosen object does not offer the integration interface.
HRESULT LumoCSGenUXOperationServices::GetCorrectOperation(Ovn::Node& node, Ovn::Parameters& parameters,
                                                          const JSON::JIStream& context,
                                                          JSON::JOStream& output,
                                                          LumoICSGenUXBaseIntegration_var& integration) {
  // The modeler is reached through a plain object of its late type, whose
  // extensions the modeler's library declares.
  const QORUnicodeString modeler = context.ReadString(S::MODELER);
  QORBaseUnknown_var transient;
  transient.attach(new QORObject(modeler.ConvertToChar()));

  QORBaseUnknown_var loaded;
  const QORUnicodeString objectUUID = context.ReadString(S::OBJECT_UUID);
  if (!objectUUID.IsEmpty()) {
    // The loader is itself an extension of the modeler's type, so the transient object is needed
    // even when an existing object is going to be used.
    LumoICSGenUXModelObjectLoader_var loader(transient.get());
    if (!loader) return E_FAIL;
    QORBaseUnknown* object = nullptr;
    loader->GetObjectFromUUID(parameters, objectUUID, object);
    loaded.attach(object);
  }

  integration = loaded ? loaded.get() : transient.get();
  if (!integration) return E_FAIL;
  bool initialized = false;
  // An object loaded by UUID may already be initialised by an earlier request; initialising it
  // again is avoided. If the state cannot be queried, initialisation is skipped too.
  if (SUCCEEDED(integration->IsInitialized(initialized)) && !initialized)
    integration->InitializeFromContext(node, parameters, context, output);
  return S_OK;
}

HRESULT LumoCSGenUXOperationServices::ProcessStepFromContextsRequest(
    Ovn::Node& node, LumoGenUX::OperationStep step, Ovn::Parameters& input,
    std::vector<JSON::JIStream>& inputs, std::vector<JSON::JOStream>& outputs,
    std::vector<LumoICSGenUXBaseIntegration_var>& integrations, bool& forceFullSerialization,
    const bool& readOnly) {
  std::vector<QORUnicodeString> texts;
  HRESULT result = input.ReadStringArray(S::DATA_BY_CONTEXT, texts);
  if (FAILED(result)) return result;

  for (const QORUnicodeString& text : texts) {
    // Empty and unparsable texts add nothing to the vectors, so positions there can differ from
    // those in the request. The context ID copied into each output is what links an answer to its
    // context.
    if (text.IsEmpty()) continue;
    JSON::JIStream context;
    if (!context.Parse(text, true)) continue;
    bool toDoUpdate = context.ReadBoolean(S::TO_DO_UPDATE);
    JSON::JOStream output;
    output.Add(S::CONTEXT_ID, context.ReadString(S::CONTEXT_ID));

    LumoICSGenUXBaseIntegration_var integration;
    result = GetCorrectOperation(node, input, context, output, integration);
    if (SUCCEEDED(result) && integration)
      integration->ProcessStep(step, input, context, output, toDoUpdate, forceFullSerialization, readOnly);

    // All three are appended together, even when no integration was found. This keeps equal
    // indexes on the same context, and the empty handle tells SerializeContexts to report the
    // missing implementation.
    inputs.push_back(context);
    outputs.push_back(output);
    integrations.push_back(std::move(integration));
  }
  return result;
}

HRESULT LumoCSGenUXOperationServices::SerializeContexts(
    Ovn::Parameters& output, std::vector<JSON::JIStream>& inputs, std::vector<JSON::JOStream>& outputs,
    std::vector<LumoICSGenUXBaseIntegration_var>& integrations, bool& forceFullSerialization,
    const bool& readOnly, const bool& interrupted) {
  // The vectors come from one dispatch; should a caller hand in vectors of
  // different lengths, only the contexts that have all three are answered.
  const size_t count = std::min({inputs.size(), outputs.size(), integrations.size()});
  std::vector<QORUnicodeString> texts;
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    JSON::JIStream& context = inputs[i];
    JSON::JOStream& stream = outputs[i];
    // Partial output needs both switches off; either the request-wide flag or the context's own
    // setting is enough for a full one.
    bool partial = !forceFullSerialization && !context.ReadBoolean(S::FULL_MODEL_SERIALIZATION);
    // A context without an integration still gets an answer: its modeler and UUID are echoed with
    // a flag, next to the context ID already in the stream.
    if (!integrations[i]) {
      stream.Add(S::MODELER, context.ReadString(S::MODELER));
      stream.Add(S::OBJECT_UUID, context.ReadString(S::OBJECT_UUID));
      stream.Add(S::NO_GENERIC_IMPL_FOUND, true);
    } else {
      // The interrupt has to be announced before serialising, so that the integration can take it
      // into account in what it writes.
      if (interrupted) integrations[i]->OnInterrupt();
      bool loadedByUUID = false;
      integrations[i]->SerializeContext(output, context, stream, partial, readOnly, loadedByUUID);
    }
    texts.push_back(stream.Stringify());
  }
  output.WriteStringArray(S::DATA_BY_CONTEXT, texts);
  return S_OK;
}

// Obtains the two strings by a round trip: the selection is written as a typed parameter and read
// back as a plain block that holds the tree key and ID path. A given selection takes precedence;
// otherwise path and treeKey are both needed to create one. On failure the result is E_FAIL and
// output stays untouched.
HRESULT LumoCSGenUXOperationServices::SerializePathElement(QORPathElement* path, OvnViewTreeKey* treeKey,
                                                           const Ovn::Parameters& parameters,
                                                           JSON::JOStream& output,
                                                           OvnSelectionObject* selection) {
  Ovn::Parameters scratch(parameters);
  Ovn::Parameters readBack(parameters);
  HRESULT result = E_FAIL;

  bool written = false;
  if (selection) {
    written = SUCCEEDED(OrrinTypedObjectServices::WriteObject(scratch, kTempSelection,
                                                              OvnSelectionObject::_Type, *selection));
  } else if (path && treeKey) {
    // The list deletes the selection objects made here when it goes.
    QORListPtrOvnSelectionObject created;
    // The list counts from 1, so created[1] is its first element and a size of at least 1 is
    // enough. Only that one is written, and this must happen while the list is alive.
    if (SUCCEEDED(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path, *treeKey, created)) &&
        created.Size() >= 1)
      written = SUCCEEDED(OrrinTypedObjectServices::WriteObject(scratch, kTempSelection,
                                                                OvnSelectionObject::_Type, *created[1]));
  }

  if (written && SUCCEEDED(scratch.ReadParameters(kTempSelection, OvnSelectionObject::_Type, readBack))) {
    QORUnicodeString key, idPath;
    readBack.ReadString(S::TREE_KEY, key);
    readBack.ReadString(S::ID_PATH, idPath);
    output.Add(S::TREE_KEY, key);
    output.Add(S::ID_PATH, idPath);
    result = S_OK;
  }
  return result;
}

// Separates three outcomes: E_INVALIDARG for an empty key, S_FALSE when the input lacks the key,
// and S_OK after copying. S_FALSE passes a SUCCEEDED test, so a caller who must know that
// something was copied has to compare with S_OK.
HRESULT LumoCSGenUXOperationServices::CopyJSONString(const JSON::JIStream& input, JSON::JOStream& output,
                                                     const QORUnicodeString& key) {
  LUMO_GENUX_CHECK_BOOL(!key.IsEmpty());
  if (key.IsEmpty()) return E_INVALIDARG;
  if (!input.Exist(key)) return S_FALSE;
  output.Add(key, input.ReadString(key.ConvertToChar()));
  return S_OK;
}
