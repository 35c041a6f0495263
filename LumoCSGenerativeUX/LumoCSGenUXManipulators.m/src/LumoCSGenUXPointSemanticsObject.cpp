#include "LumoCSGenUXPointSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXPointOnSupportManipulator.h"
#include "LumoCSGenUXRobotManipulator.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

const LumoCSGenUXPointSemanticsObject::Keys LumoCSGenUXPointSemanticsObject::Vocabulary = {
    "position", "lengths", "ratios", "ratio", "length", "support"};

LumoCSGenUXPointSemanticsObject::LumoCSGenUXPointSemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::POINT, 0) {}

LumoCSGenUXPointSemanticsObject::~LumoCSGenUXPointSemanticsObject() = default;

HRESULT LumoCSGenUXPointSemanticsObject::Parse(const JSON::JIStream& stream,
                                               LumoCSGenUXSemanticsParser& parser) {
  const HRESULT structure = LumoCSGenUXStructureSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(structure)) return structure;

  int mode = 0;
  const QORUnicodeString* key = nullptr;
  uint64_t expected = 0;
  if (stream.Exist(Vocabulary.POSITION)) {
    mode = 6, key = &Vocabulary.POSITION, expected = 3;
  } else if (!stream.Exist(Vocabulary.SUPPORT)) {
    return structure;
  } else if (stream.Exist(Vocabulary.LENGTH)) {
    mode = 10, key = &Vocabulary.LENGTH;
  } else if (stream.Exist(Vocabulary.LENGTHS)) {
    mode = 7, key = &Vocabulary.LENGTHS, expected = 2;
  } else if (stream.Exist(Vocabulary.RATIO)) {
    mode = 9, key = &Vocabulary.RATIO;
  } else if (stream.Exist(Vocabulary.RATIOS)) {
    mode = 8, key = &Vocabulary.RATIOS, expected = 2;
  } else {
    return structure;
  }

  bool numbers = false;
  if (expected) {
    uint64_t count = 0;
    numbers = SUCCEEDED(parser.ParseArrayNumberAttribute(stream, *key, *this, count)) && count == expected;
  } else {
    numbers = SUCCEEDED(parser.ParseSingleNumberAttribute(stream, *key, *this));
  }
  if (!numbers) return E_FAIL;
  if (mode != 6 &&
      FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.SUPPORT, *this, Types::GEOMETRY)))
    return E_FAIL;
  return SetMode(mode);
}

HRESULT LumoCSGenUXPointSemanticsObject::ParseValue(const JSON::JIStream& stream,
                                                    LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(ParsePointAttribute(parser, stream, LumoCSGenUXStructureSemanticsObject::Vocabulary.VALUE,
                                 *this)) ||
      FAILED(ParsePointAttribute(parser, stream,
                                 LumoCSGenUXStructureSemanticsObject::Vocabulary.DEFAULT_VALUE, *this)))
    return E_FAIL;
  return S_OK;
}

HRESULT LumoCSGenUXPointSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type : {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION,
                                       &Types::EXTRACTION, &Types::PROJECTION})
    types.push_back(*type);
  return S_OK;
}

HRESULT LumoCSGenUXPointSemanticsObject::ParsePointAttribute(LumoCSGenUXSemanticsParser& parser,
                                                             const JSON::JIStream& stream,
                                                             const QORUnicodeString& key,
                                                             LumoCSGenUXBaseSemanticsObject& owner) {
  if (owner.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  auto* point = new (std::nothrow) LumoCSGenUXPointSemanticsObject();
  if (!point) return E_FAIL;
  if (FAILED(parser.ParseFreshMember(stream, key, point)) ||
      FAILED(owner.AddSingleAttribute(key, point))) {
    point->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LumoCSGenUXPointSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode))) return E_FAIL;
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  switch (mode) {
    case 6:
    case 7:
    case 8: {
      const QORUnicodeString& key = mode == 6   ? Vocabulary.POSITION
                                    : mode == 7 ? Vocabulary.LENGTHS
                                                : Vocabulary.RATIOS;
      if (FAILED(GetListAttribute(key, children))) return E_FAIL;
      break;
    }
    case 9:
    case 10: {
      LumoCSGenUXBaseSemanticsObject* child = nullptr;
      if (FAILED(GetSingleAttribute(mode == 9 ? Vocabulary.RATIO : Vocabulary.LENGTH, child))) return E_FAIL;
      children.push_back(child);
      break;
    }
    default:
      return E_FAIL;
  }

  std::vector<QORUnicodeString> manipulated;
  std::vector<QORUnicodeString> related;
  // A number whose value cannot be had counts as 0.
  std::vector<double> values(children.size(), 0.0);
  for (size_t i = 0; i < children.size(); ++i) {
    auto* number = dynamic_cast<LumoCSGenUXLiteralSemanticsObject*>(children[i]);
    if (!number) continue;
    LumoCSGenUXLiteralSemanticsObject::CollectInputNames(*number, manipulated, related);
    LumoCSGenUXComputableSemanticsProcessor* processor = nullptr;
    if (SUCCEEDED(manager.GetProcessor(number, processor)))
      if (auto* numbers = dynamic_cast<LumoCSGenUXNumberSemanticsProcessor*>(processor)) {
        double value = 0.0;
        if (SUCCEEDED(numbers->GetNumber(value, manager))) values[i] = value;
      }
  }

  if (mode != 6) return BuildOnSupport(manager, mode, manipulated, std::move(related), values, out);

  // Three distinct inputs are needed to move the point freely.
  if (manipulated.size() != 3 || values.size() != 3) return S_OK;
  auto* robot = new (std::nothrow) LumoCSGenUXRobotManipulator();
  if (!robot) return S_OK;
  robot->SetManipulatedInputNames(manipulated);
  robot->SetRelatedInputNames(related);
  robot->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Vector);
  robot->SetVectorRole(LumoCSGenUXRobotManipulator::VectorRoles.Position);
  robot->SetFirstElementName(manipulated[0]);
  robot->SetSecondElementName(manipulated[1]);
  robot->SetThirdElementName(manipulated[2]);
  robot->SetVector(values);
  robot->SetMatrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {values[0], values[1], values[2], 1}});
  out.push_back(robot);
  return S_OK;
}

HRESULT LumoCSGenUXPointSemanticsObject::BuildOnSupport(LumoCSGenUXSemanticsProcessorManager& manager,
                                                        int mode,
                                                        const std::vector<QORUnicodeString>& manipulated,
                                                        std::vector<QORUnicodeString> related,
                                                        const std::vector<double>& values,
                                                        std::vector<LumoCSGenUXBaseManipulator*>& out) {
  std::vector<QORUnicodeString> isos;
  if (values.size() == 2) isos = {"U", "V"};
  LumoCSGenUXBaseSemanticsObject* support = nullptr;
  if (FAILED(GetSingleAttribute(Vocabulary.SUPPORT, support)) || !support) return E_FAIL;
  std::vector<QORUnicodeString> supportInputs;
  support->GetRelatedInputs(supportInputs);
  LumoCSGenUXAppendUnique(related, supportInputs);

  const QORUnicodeString& dataType = mode == 7 || mode == 10 ? LumoCSGenUXBaseManipulator::DataTypes.Length
                                                             : LumoCSGenUXBaseManipulator::DataTypes.Ratio;
  LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
  auto* computable = dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(support);
  if (!computable || FAILED(manager.GetProcessor(computable, found))) return E_FAIL;
  auto* processor = dynamic_cast<LumoCSGenUXGeometrySemanticsProcessor*>(found);
  if (!processor) return E_FAIL;

  QORBody_var body;
  const bool hidden = FAILED(processor->GetBody(body, manager)) || !body;
  QORMathPoint origin(0, 0, 0);
  const bool withOrigin = SUCCEEDED(processor->GetPoint(origin, manager));
  QORMathPlane plane;
  const bool isAPlane = SUCCEEDED(processor->GetPlane(plane, manager));
  bool orientation = true;
  if (FAILED(processor->GetOrientation(orientation, manager))) orientation = true;
  QORPathElement* path = nullptr;
  if (FAILED(processor->GetPathElement(path, manager))) path = nullptr;
  std::vector<QORMathPoint> meshPoints;
  // A curved support the modeler refused to sample (too many points
  // within the sag, the time up) cannot be shown: its handle is hidden and
  // says why.
  QORUnicodeString refused;
  if (FAILED(processor->GetMeshPoints(meshPoints, manager))) {
    meshPoints.clear();
    if (isAPlane || FAILED(processor->GetMeshPointsError(refused))) refused = QORUnicodeString();
  }

  if (manipulated.empty() || manipulated.size() > 2) return S_OK;
  auto* handle = new (std::nothrow) LumoCSGenUXPointOnSupportManipulator();
  if (!handle) return S_OK;
  handle->SetManipulatedInputNames(manipulated);
  handle->SetRelatedInputNames(related);
  handle->SetDataType(dataType);
  // The support as it is, whatever the point is placed by: a planar support
  // goes with its plane, any other with the points sampled along it.
  handle->SetSupportType(isAPlane ? LumoCSGenUXPointOnSupportManipulator::PlaneSupport
                                  : LumoCSGenUXPointOnSupportManipulator::MeshSupport);
  handle->WithOrigin(withOrigin);
  if (withOrigin) handle->SetOrigin(origin);
  if (isAPlane)
    handle->SetMathPlane(plane);
  else
    handle->SetSupportPoints(meshPoints);
  handle->SetOrientation(orientation);
  handle->SetSupportReference(path);
  handle->SetIsos(isos);
  handle->SetValue(values);
  handle->SetIsHidden(hidden || !refused.IsEmpty());
  if (!refused.IsEmpty()) handle->SetDiagnostic(refused);
  out.push_back(handle);
  return S_OK;
}

LumoCSGenUXPointSemanticsProcessor::LumoCSGenUXPointSemanticsProcessor() = default;
LumoCSGenUXPointSemanticsProcessor::~LumoCSGenUXPointSemanticsProcessor() = default;
