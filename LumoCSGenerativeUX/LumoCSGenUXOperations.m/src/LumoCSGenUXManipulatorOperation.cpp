#include "LumoCSGenUXManipulatorOperation.h"

#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseStrings.h"
#include "LumoICSGenUXManipulatorsBuilder.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "QORObject.h"

using S = LumoCSGenUXBaseStrings;

namespace {

constexpr const char* kMessage = "Message";
constexpr const char* kManipulators = "manipulators";

}  // namespace

LumoCSGenUXManipulatorOperation::LumoCSGenUXManipulatorOperation(Ovn::Node& node)
    : BrelReadOnlyOperation(kName, node) {}

HRESULT LumoCSGenUXManipulatorOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  // The modeler and the builders may be handed the request to read and
  // write; the host's own input stays as it sent it.
  Ovn::Parameters request(in);
  std::vector<QORUnicodeString> messages;
  request.ReadStringArray(kMessage, messages);
  QORUnicodeString modeler;
  request.ReadString(S::MODELER, modeler);

  LumoICSGenUXModelObjectLoader_var loader;
  {
    QORBaseUnknown_var transient;
    transient.attach(new QORObject(modeler.ConvertToChar()));
    loader = transient.get();
  }
  if (!loader) return E_FAIL;

  std::vector<QORUnicodeString> answers;
  for (const QORUnicodeString& text : messages) {
    JSON::JIStream message;
    if (text.IsEmpty() || !message.Parse(text, true)) continue;

    const QORUnicodeString objectUUID = message.ReadString(S::OBJECT_UUID);
    QORBaseUnknown* found = nullptr;
    loader->GetObjectFromUUID(request, objectUUID, found);
    QORBaseUnknown_var object;
    object.attach(found);
    const LumoICSGenUXManipulatorsBuilder_var builder(object.get());
    if (!builder) continue;

    std::vector<JSON::JOStream> streams;
    builder->SerializeAll(message.ReadStrings(S::DESIRED_DATA_NAMES), request, streams);
    const QORUnicodeString modelObjectID = message.ReadString(S::MODEL_OBJECT_ID);
    for (JSON::JOStream& stream : streams) {
      stream.Add(S::MODEL_OBJECT_ID, modelObjectID);
      stream.Add(S::OBJECT_UUID, objectUUID);
      answers.push_back(stream.Stringify());
    }
  }

  out.WriteStringArray(kManipulators, answers);
  return S_OK;
}
