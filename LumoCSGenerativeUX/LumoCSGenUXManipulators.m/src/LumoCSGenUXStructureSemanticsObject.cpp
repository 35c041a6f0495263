#include "LumoCSGenUXStructureSemanticsObject.h"

#include <algorithm>

#include "JSONStreams.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORDictionary.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

const LumoCSGenUXStructureSemanticsObject::Keys LumoCSGenUXStructureSemanticsObject::Vocabulary = {
    "input", "variable", "value", "defaultValue", "type", "operation", "parameters"};

LumoCSGenUXStructureSemanticsObject::LumoCSGenUXStructureSemanticsObject()
    : LumoCSGenUXStructureSemanticsObject(Types::STRUCTURE, 0) {}

LumoCSGenUXStructureSemanticsObject::LumoCSGenUXStructureSemanticsObject(QORUnicodeString type, int subType)
    : LumoCSGenUXComputableSemanticsObject(std::move(type), subType) {}

LumoCSGenUXStructureSemanticsObject::~LumoCSGenUXStructureSemanticsObject() = default;

HRESULT LumoCSGenUXStructureSemanticsObject::Parse(const JSON::JIStream& stream,
                                                   LumoCSGenUXSemanticsParser& parser) {
  const char* inputKey = Vocabulary.INPUT.ConvertToChar();
  if (stream.Exist(inputKey)) {
    QORUnicodeString name = stream.ReadString(inputKey);
    if (!name.IsEmpty()) {
      inputName_ = std::move(name);
      return SetMode(1);
    }
  }
  const char* variableKey = Vocabulary.VARIABLE.ConvertToChar();
  if (stream.Exist(variableKey)) {
    QORUnicodeString name = stream.ReadString(variableKey);
    if (!name.IsEmpty() && parser.IsVariableParsed(name)) {
      variableName_ = std::move(name);
      return SetMode(2);
    }
  }
  if (SUCCEEDED(ParseValue(stream, parser))) return SetMode(3);
  if (SUCCEEDED(ParseOwnParameters(stream, parser))) return SetMode(4);
  if (SUCCEEDED(ParseOperation(stream, parser))) return SetMode(5);
  return E_FAIL;
}

HRESULT LumoCSGenUXStructureSemanticsObject::CollectRelatedInputs(
    std::vector<QORUnicodeString>& names) const {
  const bool childrenFailed = FAILED(GetAttributesRelatedInputs(names));
  if (inputName_.IsEmpty()) return E_FAIL;
  names.push_back(inputName_);
  return childrenFailed ? E_FAIL : S_OK;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetCompatibleTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::GEOMETRY, &Types::POINT, &Types::CURVE, &Types::LINE, &Types::CIRCLE, &Types::CONIC,
        &Types::POLYGON, &Types::SPIRAL, &Types::SURFACE, &Types::VOLUME, &Types::AXIS, &Types::PLANE,
        &Types::BOOLEAN, &Types::NUMBER, &Types::VECTOR, &Types::MATRIX})
    types.push_back(*type);
  return S_OK;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetInputNames(std::vector<QORUnicodeString>& names) const {
  if (inputName_.IsEmpty()) return E_FAIL;
  names.push_back(inputName_);
  return S_OK;
}

HRESULT LumoCSGenUXStructureSemanticsObject::ParseValue(const JSON::JIStream&, LumoCSGenUXSemanticsParser&) {
  return E_FAIL;
}

HRESULT LumoCSGenUXStructureSemanticsObject::ParseOwnParameters(const JSON::JIStream&,
                                                                LumoCSGenUXSemanticsParser&) {
  return E_FAIL;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>&) const {
  return E_FAIL;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetInputName(QORUnicodeString& name) const {
  if (inputName_.IsEmpty()) return E_FAIL;
  name = inputName_;
  return S_OK;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetVariableName(QORUnicodeString& name) const {
  if (variableName_.IsEmpty()) return E_FAIL;
  name = variableName_;
  return S_OK;
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetValueAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.VALUE, child);
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetDefaultValueAttribute(
    LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.DEFAULT_VALUE, child);
}

HRESULT LumoCSGenUXStructureSemanticsObject::GetOperationAttribute(
    LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.OPERATION, child);
}

HRESULT LumoCSGenUXStructureSemanticsObject::ParseOperation(const JSON::JIStream& stream,
                                                            LumoCSGenUXSemanticsParser& parser) {
  const char* key = Vocabulary.OPERATION.ConvertToChar();
  if (!stream.Exist(key)) return E_FAIL;
  const QORUnicodeString type = stream.ReadString(key);
  std::vector<QORUnicodeString> allowed;
  if (FAILED(GetOperationTypes(allowed)) || type.IsEmpty() ||
      std::find(allowed.begin(), allowed.end(), type) == allowed.end())
    return E_FAIL;
  if (AttributeExists(Vocabulary.OPERATION)) return E_FAIL;

  const QORUnicodeString className = Types::ClassName(type, "SemanticsObject");
  QORBaseUnknown* created = QORCreateExternalObject(className.ConvertToChar());
  auto* operation = dynamic_cast<LumoCSGenUXBaseSemanticsObject*>(created);
  if (!operation) {
    if (created) created->Release();
    return E_FAIL;
  }
  if (FAILED(parser.ParseFreshMember(stream, Vocabulary.PARAMETERS, operation)) ||
      FAILED(AddSingleAttribute(Vocabulary.OPERATION, operation))) {
    operation->Release();
    return E_FAIL;
  }
  return S_OK;
}
