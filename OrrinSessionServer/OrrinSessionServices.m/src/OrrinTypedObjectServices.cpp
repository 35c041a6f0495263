#include "OrrinTypedObjectServices.h"

#include <memory>
#include <string>

namespace {

// "<prefix> property <name> type <typeName>", the text clients match on.
QORUnicodeString ObjectErrorText(const char* prefix, const char* name, const char* typeName) {
  std::string text(prefix);
  text += " property <";
  text += name ? name : "";
  text += "> type <";
  text += typeName ? typeName : "";
  text += ">";
  return QORUnicodeString(std::move(text));
}

}  // namespace

HRESULT OrrinTypedObjectServices::WriteObject(Ovn::Parameters& params, const char* name, const char* typeName,
                                              const TypedObject& object) {
  Ovn::Parameters nested = params.CreateEmptyParameters();
  const Ovn::SerializeFunction serialize =
      object.first ? Ovn::Parameters::GetSerializeFunction(typeName, *object.first) : nullptr;
  if (serialize && object.second && SUCCEEDED(serialize(object.second, nested)))
    return params.WriteObjectPrivate(name, typeName, nested);
  return params.PublishError(ObjectErrorText("Serialize Error in Parameters::WriteObject()", name, typeName));
}

HRESULT OrrinTypedObjectServices::ReadObject(const Ovn::Parameters& params, const char* name,
                                             const char* typeName, const std::type_info& type,
                                             void*& object) {
  object = nullptr;
  Ovn::Parameters nested = params.CreateEmptyParameters();
  RETURN_IF_FAILED(params.ReadParameters(name, typeName, nested));
  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(nested, typeName, type);
  if (unserialize) object = unserialize(nested);
  if (object) return S_OK;
  return params.PublishError(
      ObjectErrorText("Unserialize Error in Parameters::ReadObject()", name, typeName));
}

HRESULT OrrinTypedObjectServices::ReadObjectArray(const Ovn::Parameters& params, const char* name,
                                                  const char* typeName, const std::type_info& type,
                                                  void* sink, void (*append)(void*, void*)) {
  std::vector<Ovn::Parameters*> raw;
  if (FAILED(params.ReadParametersArray(name, typeName, raw))) return E_FAIL;
  // The nested sets are ours whatever happens below.
  std::vector<std::unique_ptr<Ovn::Parameters>> nested;
  nested.reserve(raw.size());
  for (Ovn::Parameters* p : raw) nested.emplace_back(p);

  for (const auto& set : nested) {
    const Ovn::UnserializeFunction unserialize =
        Ovn::Parameters::GetUnserializeFunction(*set, typeName, type);
    void* object = unserialize ? unserialize(*set) : nullptr;
    if (!object)
      return params.PublishError(
          ObjectErrorText("Unserialize Error in Parameters::ReadObjectArray()", name, typeName));
    append(sink, object);
  }
  return S_OK;
}

HRESULT OrrinTypedObjectServices::WriteObjectArray(Ovn::Parameters& params, const char* name,
                                                   const char* typeName,
                                                   const std::vector<TypedObject>& objects) {
  std::vector<std::unique_ptr<Ovn::Parameters>> nested;
  std::vector<Ovn::Parameters*> raw;
  nested.reserve(objects.size());
  raw.reserve(objects.size());
  for (const TypedObject& object : objects) {
    nested.emplace_back(params.NewEmptyParameters());
    if (!object.first || !object.second) return E_FAIL;
    const Ovn::SerializeFunction serialize = Ovn::Parameters::GetSerializeFunction(typeName, *object.first);
    if (!serialize || FAILED(serialize(object.second, *nested.back()))) return E_FAIL;
    raw.push_back(nested.back().get());
  }
  return params.WriteObjectArrayPrivate(name, typeName, raw);
}
