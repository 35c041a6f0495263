// The axis-system handle: edits a vector (data type "Vector", a position or
// a direction) or a whole placement matrix (data type "Matrix"). It carries
// up to three element names, the matrix it shows, the matrix of the axis
// system it is expressed in, an optional vector and that vector's role.
#pragma once

#include <vector>

#include "LumoCSGenUXBaseManipulator.h"

// The vector role strings, in this order: "unknown", "direction", "position".
struct LUMO_GENUX_MANIPULATORS_API VectorRolesStrings {
  QORUnicodeString Unknown;
  QORUnicodeString Direction;
  QORUnicodeString Position;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXRobotManipulator : public LumoCSGenUXBaseManipulator {
 public:
  using Matrix = std::vector<std::vector<double>>;
  static const VectorRolesStrings VectorRoles;

  // Names, matrices and vector empty; vector role "unknown".
  LumoCSGenUXRobotManipulator();
  ~LumoCSGenUXRobotManipulator() override;

  // The base keys, then "firstElement", "secondElement", "thirdElement",
  // "vectorRole", "referentialAxisSystemMatrix" and "value" (matrix texts)
  // and "dataValue": the vector text when the vector has elements, else the
  // matrix text again.
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXVectorSemanticsResults for "Vector", a
  // LumoCSGenUXMatrixSemanticsResults for "Matrix"; an empty pointer for any
  // other data type.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  // All return S_OK; setters copy in, getters copy out.
  HRESULT SetFirstElementName(const QORUnicodeString& name);
  HRESULT GetFirstElementName(QORUnicodeString& name) const;
  HRESULT SetSecondElementName(const QORUnicodeString& name);
  HRESULT GetSecondElementName(QORUnicodeString& name) const;
  HRESULT SetThirdElementName(const QORUnicodeString& name);
  HRESULT GetThirdElementName(QORUnicodeString& name) const;
  HRESULT SetMatrix(const Matrix& matrix);
  HRESULT GetMatrix(Matrix& matrix) const;
  HRESULT SetReferentialAxisSystemMatrix(const Matrix& matrix);
  HRESULT GetReferentialAxisSystemMatrix(Matrix& matrix) const;
  HRESULT SetVector(const std::vector<double>& vector);
  HRESULT GetVector(std::vector<double>& vector) const;
  HRESULT SetVectorRole(const QORUnicodeString& role);
  HRESULT GetVectorRole(QORUnicodeString& role) const;

 private:
  static QORUnicodeString SerializeMatrix(const Matrix& matrix);
  static QORUnicodeString SerializeVector(const std::vector<double>& vector);

  QORUnicodeString firstElementName_;
  QORUnicodeString secondElementName_;
  QORUnicodeString thirdElementName_;
  Matrix matrix_;
  Matrix referentialAxisSystemMatrix_;
  std::vector<double> vector_;
  QORUnicodeString vectorRole_;
};
