#include "CreateLumoCSGenUXIterativeOperation.h"

#include <utility>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseStrings.h"
#include "LumoCSGenUXPLMDataServices.h"
#include "LumoCSGenUXRequestCopy.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "LumoICSGenUXModelObjectFactory.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "QORObject.h"

using S = LumoCSGenUXBaseStrings;

CreateLumoCSGenUXIterativeOperation::CreateLumoCSGenUXIterativeOperation(Ovn::Node& node,
                                                                         QORUnicodeString name)
    : BrelBasicOperation(std::move(name), node), node_(node) {}

HRESULT CreateLumoCSGenUXIterativeOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  // The modeler may be handed the request to read and write; the host's own
  // input stays as it sent it, and receives the errors published on the copy.
  LumoCSGenUXRequestCopy copy(in);
  Ovn::Parameters& request = copy.Get();

  QORIContainer_var container;
  if (FAILED(LumoCSGenUXPLMDataServices::GetActiveContainer(request, S::CURRENT_CONTEXT_NODE, container)) ||
      !container)
    return E_FAIL;

  std::vector<QORUnicodeString> texts;
  const HRESULT read = request.ReadStringArray(S::DATA_BY_CONTEXT, texts);
  if (FAILED(read) || texts.size() != 1) return read;

  JSON::JIStream context;
  if (texts.front().IsEmpty() || !context.Parse(texts.front(), true)) return E_FAIL;

  JSON::JIStream data = context.ReadObject(S::DATA);
  const QORUnicodeString objectUUID = context.ReadString(S::OBJECT_UUID);
  const QORUnicodeString modeler = context.ReadString(S::MODELER);
  JSON::JOStream output;
  // The modeler is reached through a plain object of its late type, whose
  // extensions the modeler's library declares.
  QORBaseUnknown_var transient;
  transient.attach(new QORObject(modeler.ConvertToChar()));

  const bool byUUID = !objectUUID.IsEmpty();
  QORBaseUnknown* raw = nullptr;
  if (!byUUID) {
    LumoICSGenUXModelObjectFactory_var factory(transient.get());
    if (!factory) return E_FAIL;
    factory->CreateObject(container, data, output, raw);
  } else {
    LumoICSGenUXModelObjectLoader_var loader(transient.get());
    if (!loader) return E_FAIL;
    loader->GetObjectFromUUID(request, objectUUID, raw);
  }
  QORBaseUnknown_var object;
  object.attach(raw);
  transient.reset();

  LumoICSGenUXBaseIntegration_var integration(object.get());
  HRESULT result = E_FAIL;
  if (integration) {
    bool initialized = false;
    if (SUCCEEDED(integration->IsInitialized(initialized)) && !initialized)
      integration->InitializeFromContext(node_, request, context, output);
    if (byUUID) integration->ApplyContext(request, context);
    bool partial = false;
    bool loadedByUUID = byUUID;
    integration->SerializeContext(out, context, output, partial, false, loadedByUUID);
    result = S_OK;
  }

  output.Add(S::CONTEXT_ID, context.ReadString(S::CONTEXT_ID));
  out.WriteStringArray(S::DATA_BY_CONTEXT, std::vector<QORUnicodeString>{output.Stringify()});
  return result;
}
