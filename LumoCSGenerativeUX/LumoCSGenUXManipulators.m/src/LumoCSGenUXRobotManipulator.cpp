#include "LumoCSGenUXRobotManipulator.h"

#include "JSONStreams.h"
#include "LumoCSGenUXManipulatorJSON.h"
#include "LumoCSGenUXMatrixSemanticsResults.h"
#include "LumoCSGenUXVectorSemanticsResults.h"

const VectorRolesStrings LumoCSGenUXRobotManipulator::VectorRoles = {"unknown", "direction", "position"};

LumoCSGenUXRobotManipulator::LumoCSGenUXRobotManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXRobotManipulator")),
      vectorRole_(VectorRoles.Unknown) {}

LumoCSGenUXRobotManipulator::~LumoCSGenUXRobotManipulator() = default;

QORUnicodeString LumoCSGenUXRobotManipulator::SerializeMatrix(const Matrix& matrix) {
  return QORUnicodeString(LumoCSGenUXManipulatorJSON::MatrixText(matrix));
}

QORUnicodeString LumoCSGenUXRobotManipulator::SerializeVector(const std::vector<double>& vector) {
  return QORUnicodeString(LumoCSGenUXManipulatorJSON::VectorText(vector));
}

HRESULT LumoCSGenUXRobotManipulator::Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);
  output.Add("firstElement", firstElementName_);
  output.Add("secondElement", secondElementName_);
  output.Add("thirdElement", thirdElementName_);
  output.Add("vectorRole", vectorRole_);
  output.Add("referentialAxisSystemMatrix", SerializeMatrix(referentialAxisSystemMatrix_));
  const QORUnicodeString matrixText = SerializeMatrix(matrix_);
  output.Add("value", matrixText);
  output.Add("dataValue", vector_.empty() ? matrixText : SerializeVector(vector_));
  return hr;
}

std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXRobotManipulator::GetResults() {
  QORUnicodeString dataType;
  GetDataType(dataType);
  // Both result kinds share every field but the data value.
  auto fill = [this](auto& results) {
    results.firstElement = firstElementName_.str();
    results.secondElement = secondElementName_.str();
    results.thirdElement = thirdElementName_.str();
    results.vectorRole = vectorRole_.str();
    results.matrix = matrix_;
    results.referentialAxisSystemMatrix = referentialAxisSystemMatrix_;
    results.value = matrix_;
  };
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> results;
  if (dataType == DataTypes.Vector) {
    auto vector = std::make_shared<LumoCSGenUXVectorSemanticsResults>();
    fill(*vector);
    vector->dataValue = vector_;
    vector->dataType = "vector";
    results = vector;
  } else if (dataType == DataTypes.Matrix) {
    auto matrix = std::make_shared<LumoCSGenUXMatrixSemanticsResults>();
    fill(*matrix);
    matrix->dataValue = matrix_;
    matrix->dataType = "matrix";
    results = matrix;
  }
  _UpdateResults(results);
  return results;
}

HRESULT LumoCSGenUXRobotManipulator::SetFirstElementName(const QORUnicodeString& name) {
  firstElementName_ = name;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetFirstElementName(QORUnicodeString& name) const {
  name = firstElementName_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetSecondElementName(const QORUnicodeString& name) {
  secondElementName_ = name;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetSecondElementName(QORUnicodeString& name) const {
  name = secondElementName_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetThirdElementName(const QORUnicodeString& name) {
  thirdElementName_ = name;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetThirdElementName(QORUnicodeString& name) const {
  name = thirdElementName_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetMatrix(const Matrix& matrix) {
  if (&matrix != &matrix_) matrix_ = matrix;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetMatrix(Matrix& matrix) const {
  if (&matrix != &matrix_) matrix = matrix_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetReferentialAxisSystemMatrix(const Matrix& matrix) {
  if (&matrix != &referentialAxisSystemMatrix_) referentialAxisSystemMatrix_ = matrix;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetReferentialAxisSystemMatrix(Matrix& matrix) const {
  if (&matrix != &referentialAxisSystemMatrix_) matrix = referentialAxisSystemMatrix_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetVector(const std::vector<double>& vector) {
  if (&vector != &vector_) vector_ = vector;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetVector(std::vector<double>& vector) const {
  if (&vector != &vector_) vector = vector_;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::SetVectorRole(const QORUnicodeString& role) {
  vectorRole_ = role;
  return S_OK;
}
HRESULT LumoCSGenUXRobotManipulator::GetVectorRole(QORUnicodeString& role) const {
  role = vectorRole_;
  return S_OK;
}
