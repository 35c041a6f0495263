#include "LumoCSGenUXSemanticsParser.h"

#include <algorithm>
#include <cmath>

#include "JSONStreams.h"
#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"
#include "QORDictionary.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

namespace {

// Creates the semantics object class of type by name; null when the type
// has no registered class or it is no semantics object of class T.
template <class T>
T* CreateByType(const QORUnicodeString& type) {
  const QORUnicodeString className = Types::ClassName(type, "SemanticsObject");
  if (className.IsEmpty()) return nullptr;
  QORBaseUnknown* created = QORCreateExternalObject(className.ConvertToChar());
  T* object = dynamic_cast<T*>(created);
  if (!object && created) created->Release();
  return object;
}

// What a member holds, for the literal forms: the stream's plain readers
// give an empty value for a member of another kind, which must not pass for
// false or 0.
class MemberKind : public JSON::JVisitor {
 public:
  explicit MemberKind(const QORUnicodeString& key) : key_(key) {}
  using JSON::JVisitor::Visit;
  bool Visit(const QORUnicodeString& key, double value) override {
    if (key == key_) {
      isNumber_ = true;
      number_ = value;
    }
    return true;
  }
  bool Visit(const QORUnicodeString& key, bool) override {
    if (key == key_) isBoolean_ = true;
    return true;
  }
  bool isNumber_ = false;
  bool isBoolean_ = false;
  double number_ = 0.0;

 private:
  QORUnicodeString key_;
};

MemberKind KindOf(const JSON::JIStream& stream, const QORUnicodeString& key) {
  MemberKind kind(key);
  stream.Apply(kind);
  return kind;
}

// The literal form of a single key, set in place on value.
HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXBooleanSemanticsObject& value) {
  if (!KindOf(stream, key).isBoolean_) return E_FAIL;
  return value.SetValueInPlace(stream.ReadBoolean(key.ConvertToChar()));
}

HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXNumberSemanticsObject& value) {
  // The number as it is, as an array of numbers is read: a fraction (a
  // ratio of 0.5) is neither cut nor refused.
  const MemberKind kind = KindOf(stream, key);
  if (!kind.isNumber_ || !std::isfinite(kind.number_)) return E_FAIL;
  return value.SetValueInPlace(kind.number_);
}

HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXVectorSemanticsObject& value) {
  return value.SetValueInPlace(stream.ReadDoubles(key.ConvertToChar()));
}

HRESULT SetLiteral(const JSON::JIStream&, const QORUnicodeString&, LumoCSGenUXMatrixSemanticsObject&) {
  return E_FAIL;  // a matrix has only the object form
}

void ReleaseAll(std::vector<LumoCSGenUXBaseSemanticsObject*>& children) {
  for (LumoCSGenUXBaseSemanticsObject* child : children)
    if (child) child->Release();
  children.clear();
}

}  // namespace

LumoCSGenUXSemanticsParser::LumoCSGenUXSemanticsParser() = default;
LumoCSGenUXSemanticsParser::~LumoCSGenUXSemanticsParser() = default;

HRESULT LumoCSGenUXSemanticsParser::Parse(const QORUnicodeString& operatorName, const JSON::JIStream& stream,
                                          LumoCSGenUXRootSemanticsObject*& root) {
  auto* created = new LumoCSGenUXRootSemanticsObject(operatorName);
  if (FAILED(created->Parse(stream, *this))) {
    created->Release();
    return E_FAIL;
  }
  root = created;
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::AddExistingVariableKey(const QORUnicodeString& name) {
  if (IsVariableParsed(name)) return E_FAIL;
  declaredVariableKeys_.push_back(name);
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::CheckExistingVariablesAreParsed(
    const std::vector<QORUnicodeString>& names) {
  if (names != declaredVariableKeys_) return E_FAIL;
  variablesConfirmed_ = true;
  return S_OK;
}

bool LumoCSGenUXSemanticsParser::IsVariableParsed(const QORUnicodeString& name) const {
  return std::find(declaredVariableKeys_.begin(), declaredVariableKeys_.end(), name) !=
         declaredVariableKeys_.end();
}

HRESULT LumoCSGenUXSemanticsParser::ParseSpecificOperation(const JSON::JIStream& stream,
                                                           std::vector<QORUnicodeString> types,
                                                           LumoCSGenUXOperationSemanticsObject*& out) {
  LumoCSGenUXBaseSemanticsObject* object = nullptr;
  const HRESULT hr = ParseObjects(stream, std::move(types), object);
  if (hr != S_OK) return hr;
  auto* operation = dynamic_cast<LumoCSGenUXOperationSemanticsObject*>(object);
  if (!operation) {
    object->Release();
    return E_FAIL;
  }
  out = operation;
  return S_OK;
}

namespace {

// ParseObjects over keys, keeping the object only when it is a T: a key
// naming a kind of another family is refused (E_FAIL), not handed out as a
// T.
template <class T>
HRESULT ParseFamily(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                    std::vector<QORUnicodeString> keys, T*& out) {
  LumoCSGenUXBaseSemanticsObject* object = nullptr;
  const HRESULT hr = parser.ParseObjects(stream, std::move(keys), object);
  if (hr != S_OK) return hr;
  T* typed = dynamic_cast<T*>(object);
  if (!typed) {
    object->Release();
    return E_FAIL;
  }
  out = typed;
  return S_OK;
}

}  // namespace

HRESULT LumoCSGenUXSemanticsParser::ParseSpecificCurve(const JSON::JIStream& stream,
                                                       LumoCSGenUXCurveSemanticsObject*& out) {
  return ParseFamily(
      *this, stream,
      {Types::POLYLINE, Types::SPLINE, Types::ISO_CURVE, Types::LINE, Types::CIRCLE, Types::POLYGON,
       Types::SPIRAL, Types::CONIC, Types::PARABOLA, Types::ELLIPSE, Types::HYPERBOLA},
      out);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSpecificSurface(const JSON::JIStream& stream,
                                                         LumoCSGenUXSurfaceSemanticsObject*& out) {
  return ParseFamily(*this, stream, {Types::SWEEP, Types::OFFSET}, out);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSpecificGeometry(const JSON::JIStream& stream,
                                                          LumoCSGenUXGeometrySemanticsObject*& out) {
  LumoCSGenUXGeometrySemanticsObject* general = nullptr;
  if (ParseFamily(*this, stream,
                  {Types::VOLUME, Types::SURFACE, Types::POINT, Types::CURVE, Types::AXIS, Types::PLANE},
                  general) == S_OK) {
    out = general;
    return S_OK;
  }
  LumoCSGenUXCurveSemanticsObject* curve = nullptr;
  if (ParseSpecificCurve(stream, curve) == S_OK) {
    out = curve;
    return S_OK;
  }
  LumoCSGenUXSurfaceSemanticsObject* surface = nullptr;
  const HRESULT hr = ParseSpecificSurface(stream, surface);
  if (hr == S_OK) out = surface;
  return hr;
}

HRESULT LumoCSGenUXSemanticsParser::InstanciateAndParseSpecificStructure(
    const JSON::JIStream& stream, const QORUnicodeString& type, LumoCSGenUXStructureSemanticsObject*& out) {
  if (out) return E_FAIL;
  LumoCSGenUXStructureSemanticsObject* object = CreateByType<LumoCSGenUXStructureSemanticsObject>(type);
  if (!object) return E_FAIL;
  out = object;
  const HRESULT hr = object->Parse(stream, *this);
  if (SUCCEEDED(hr)) return hr;

  std::vector<QORUnicodeString> compatible;
  object->GetCompatibleTypes(compatible);
  object->Release();
  out = nullptr;

  const auto& keys = LumoCSGenUXStructureSemanticsObject::Vocabulary;
  if (!stream.Exist(keys.TYPE) || !stream.Exist(keys.PARAMETERS)) return hr;
  const QORUnicodeString typed = stream.ReadString(keys.TYPE.ConvertToChar());
  if (typed.IsEmpty() || std::find(compatible.begin(), compatible.end(), typed) == compatible.end())
    return hr;
  LumoCSGenUXStructureSemanticsObject* typedObject = CreateByType<LumoCSGenUXStructureSemanticsObject>(typed);
  if (!typedObject) return hr;
  const HRESULT typedResult = typedObject->Parse(stream.ReadObject(keys.PARAMETERS.ConvertToChar()), *this);
  if (FAILED(typedResult)) {
    typedObject->Release();
    return typedResult;
  }
  out = typedObject;
  return typedResult;
}

HRESULT LumoCSGenUXSemanticsParser::ParseObjects(const JSON::JIStream& stream,
                                                 std::vector<QORUnicodeString> keys,
                                                 LumoCSGenUXBaseSemanticsObject*& out) {
  const auto found =
      std::find_if(keys.begin(), keys.end(), [&](const QORUnicodeString& key) { return stream.Exist(key); });
  if (found == keys.end()) return S_FALSE;
  LumoCSGenUXBaseSemanticsObject* object = CreateByType<LumoCSGenUXBaseSemanticsObject>(*found);
  if (!object) return S_FALSE;
  const HRESULT hr = object->Parse(stream.ReadObject(found->ConvertToChar()), *this);
  if (hr == S_OK)
    out = object;
  else
    object->Release();
  return hr;
}

template <class T>
HRESULT LumoCSGenUXSemanticsParser::ParseSingleLiteral(const JSON::JIStream& stream,
                                                       const QORUnicodeString& key,
                                                       LumoCSGenUXBaseSemanticsObject& object,
                                                       const QORUnicodeString& type) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  T* value = CreateByType<T>(type);
  if (!value) return E_FAIL;
  if (FAILED(value->Parse(stream.ReadObject(key.ConvertToChar()), *this))) {
    const HRESULT hr = SetLiteral(stream, key, *value);
    if (FAILED(hr)) {
      value->Release();
      return hr;
    }
  }
  if (FAILED(object.AddSingleAttribute(key, value))) {
    value->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleBooleanAttribute(const JSON::JIStream& stream,
                                                                const QORUnicodeString& key,
                                                                LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXBooleanSemanticsObject>(stream, key, object, Types::BOOLEAN);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleNumberAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXNumberSemanticsObject>(stream, key, object, Types::NUMBER);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleVectorAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXVectorSemanticsObject>(stream, key, object, Types::VECTOR);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleMatrixAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXMatrixSemanticsObject>(stream, key, object, Types::MATRIX);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleGeometryAttribute(const JSON::JIStream& stream,
                                                                 const QORUnicodeString& key,
                                                                 LumoCSGenUXBaseSemanticsObject& object,
                                                                 QORUnicodeString type) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  LumoCSGenUXStructureSemanticsObject* child = nullptr;
  if (FAILED(InstanciateAndParseSpecificStructure(stream.ReadObject(key.ConvertToChar()), type, child)))
    child = nullptr;
  if (FAILED(object.AddSingleAttribute(key, child))) {
    if (child) child->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayOfObjects(const JSON::JIStream& stream,
                                                        const QORUnicodeString& key,
                                                        LumoCSGenUXBaseSemanticsObject& object,
                                                        const QORUnicodeString& type, bool literalKind,
                                                        bool literalFallback, uint64_t& count) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  const char* rawKey = key.ConvertToChar();
  const std::vector<JSON::JIStream> elements = stream.ReadObjects(rawKey);
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  if (!elements.empty() || !literalFallback) {
    for (const JSON::JIStream& element : elements) {
      if (literalKind) {
        // An element that does not parse stays in the list, unparsed.
        auto* value = CreateByType<LumoCSGenUXStructureSemanticsObject>(type);
        if (value) value->Parse(element, *this);
        children.push_back(value);
      } else {
        LumoCSGenUXStructureSemanticsObject* value = nullptr;
        if (FAILED(InstanciateAndParseSpecificStructure(element, type, value))) value = nullptr;
        children.push_back(value);
      }
    }
  } else if (type == Types::BOOLEAN) {
    for (const bool flag : stream.ReadBooleans(rawKey)) {
      auto* value = CreateByType<LumoCSGenUXBooleanSemanticsObject>(type);
      if (value) value->SetValueInPlace(flag);
      children.push_back(value);
    }
  } else {
    for (const double number : stream.ReadDoubles(rawKey)) {
      auto* value = CreateByType<LumoCSGenUXNumberSemanticsObject>(type);
      if (value) value->SetValueInPlace(number);
      children.push_back(value);
    }
  }
  const uint64_t read = children.size();
  if (FAILED(object.AddListAttribute(key, children))) {
    ReleaseAll(children);
    return E_FAIL;
  }
  count = read;
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayBooleanAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object,
                                                               uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::BOOLEAN, true, true, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayNumberAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::NUMBER, true, true, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayVectorAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::VECTOR, true, false, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayMatrixAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::MATRIX, true, false, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayGeometryAttribute(const JSON::JIStream& stream,
                                                                const QORUnicodeString& key,
                                                                LumoCSGenUXBaseSemanticsObject& object,
                                                                QORUnicodeString type, uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, type, false, false, count);
}
