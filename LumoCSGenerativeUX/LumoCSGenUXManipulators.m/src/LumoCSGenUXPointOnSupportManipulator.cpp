#include "LumoCSGenUXPointOnSupportManipulator.h"

#include "JSONStreams.h"
#include "LumoCSGenUXBaseStrings.h"
#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"
#include "LumoCSGenUXOvnServices.h"
#include "LumoCSGenUXRatioSemanticsResults.h"
#include "OrrinTypedObjectServices.h"
#include "OvnIViewModelFactory.h"
#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORSession.h"

using namespace LumoCSGenUXManipulatorJSON;

namespace {

constexpr const char* kSelection = "selection";

// The view tree key's reference, released when the serialisation is done.
struct TreeKeyHolder {
  OvnViewTreeKey* key;
  ~TreeKeyHolder() {
    if (key) key->Release();
  }
};

}  // namespace

LumoCSGenUXPointOnSupportManipulator::LumoCSGenUXPointOnSupportManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXPointOnSupportManipulator")) {}

LumoCSGenUXPointOnSupportManipulator::~LumoCSGenUXPointOnSupportManipulator() = default;

void LumoCSGenUXPointOnSupportManipulator::SerializeSupportReference(const Ovn::Parameters& parameters,
                                                                     JSON::JOStream& support) const {
  const TreeKeyHolder treeKey{LumoCSGenUXOvnServices::Get3DViewTreekey()};
  OvnIViewModelFactory_var factory(QORSession::GetPtrSession());
  if (!supportReference_ || !factory || !treeKey.key) return;

  // The list deletes every selection object the factory made when it goes.
  QORListPtrOvnSelectionObject selections;
  if (FAILED(factory->CreateSelectionObjectsFromPathElement(supportReference_.get(), *treeKey.key,
                                                            selections)) ||
      selections.Size() < 1)
    return;

  // The selection takes the client's typed form through the registered
  // writer, then is read back as the nested set that form is made of.
  Ovn::Parameters written(parameters);
  OrrinTypedObjectServices::WriteObject(written, kSelection, OvnSelectionObject::_Type, *selections[1]);
  Ovn::Parameters nested(parameters);
  if (FAILED(written.ReadParameters(kSelection, OvnSelectionObject::_Type, nested))) return;
  QORUnicodeString key, idPath;
  nested.ReadString(LumoCSGenUXBaseStrings::TREE_KEY, key);
  nested.ReadString(LumoCSGenUXBaseStrings::ID_PATH, idPath);
  JSON::JOStream reference;
  reference.Add(LumoCSGenUXBaseStrings::TREE_KEY, key);
  reference.Add(LumoCSGenUXBaseStrings::ID_PATH, idPath);
  support.Add("refPathElement", reference);
}

HRESULT LumoCSGenUXPointOnSupportManipulator::Serialize(const Ovn::Parameters& parameters,
                                                        JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);

  JSON::JOStream support;
  SerializeSupportReference(parameters, support);

  std::vector<JSON::JOStream> meshPoints;
  meshPoints.reserve(supportPoints_.size());
  for (const QORMathPoint& point : supportPoints_) meshPoints.push_back(PointObject(point));
  support.Add("meshPoints", meshPoints);
  const bool isAPlane = supportType_ == PlaneSupport;
  AddFlag(support, "isAPlane", isAPlane ? 1 : 0);
  AddFlag(support, "orientation", orientation_);
  support.Add("withOrigin", withOrigin_ ? 1 : 0);
  if (withOrigin_) support.Add("origin", PointObject(origin_));
  JSON::JOStream refPlane;
  if (isAPlane) {
    refPlane.Add("origin", PointObject(plane_.GetOrigin()));
    refPlane.Add("normal", PointObject(plane_.GetNormal()));
    refPlane.Add("firstDirection", PointObject(plane_.GetFirstDirection()));
    refPlane.Add("secondDirection", PointObject(plane_.GetSecondDirection()));
  }
  support.Add("refPlane", refPlane);

  output.Add("support", support);
  output.Add("pointPosition", PointObject(pointPosition_));
  output.Add("isos", isos_);
  output.Add("dataNamesForIsos", dataNamesForIsos_);
  output.Add("dataValue", value_);
  output.Add("value", value_);
  return hr;
}

std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXPointOnSupportManipulator::GetResults() {
  QORUnicodeString dataType;
  GetDataType(dataType);
  // The length and ratio results have the same fields without a common base.
  auto fill = [this](auto& results) {
    results.supportReference = supportReference_.get();
    results.supportPoints = supportPoints_;
    results.orientation = orientation_ != 0;
    results.withOrigin = withOrigin_ != 0;
    results.origin = origin_;
    results.plane = plane_;
    results.supportType = supportType_;
    results.pointPosition = pointPosition_;
    results.isos = ToText(isos_);
    results.dataNamesForIsos = ToText(dataNamesForIsos_);
    results.dataValue = value_;
    results.value = value_;
  };
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> results;
  if (dataType == DataTypes.Length) {
    auto length = std::make_shared<LumoCSGenUXLengthSemanticsResults>();
    fill(*length);
    length->dataType = "length";
    results = length;
  } else if (dataType == DataTypes.Ratio) {
    auto ratio = std::make_shared<LumoCSGenUXRatioSemanticsResults>();
    fill(*ratio);
    ratio->dataType = "ratio";
    results = ratio;
  }
  _UpdateResults(results);
  return results;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetSupportReference(QORPathElement* path) {
  // The new reference is taken before the old one goes, so setting the path
  // held already keeps it alive.
  QORPathElement_var held(path);
  supportReference_ = std::move(held);
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetSupportPoints(const std::vector<QORMathPoint>& points) {
  if (&points != &supportPoints_) supportPoints_ = points;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetOrientation(unsigned char orientation) {
  orientation_ = orientation;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetOrigin(const QORMathPoint& origin) {
  origin_ = origin;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::WithOrigin(unsigned char withOrigin) {
  withOrigin_ = withOrigin;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetMathPlane(const QORMathPlane& plane) {
  plane_ = plane;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetSupportType(SupportTypes supportType) {
  supportType_ = supportType;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetPointPosition(const QORMathPoint& position) {
  pointPosition_ = position;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetValue(const std::vector<double>& value) {
  if (&value != &value_) value_ = value;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetIsos(const std::vector<QORUnicodeString>& isos) {
  if (&isos != &isos_) isos_ = isos;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportManipulator::SetDataNamesForIsos(
    const std::vector<QORUnicodeString>& names) {
  if (&names != &dataNamesForIsos_) dataNamesForIsos_ = names;
  return S_OK;
}
