// The handle of a point that slides on a support (a curve, a surface, a plane
// or a set of mesh points), placed by lengths (data type "Length") or by
// ratios ("Ratio") along the support's parameter directions. Besides the
// support's geometry it names the support object, written as the selection
// path the client knows in its 3D view.
#pragma once

#include <cstdint>
#include <vector>

#include "LumoCSGenUXBaseManipulator.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"
#include "QORPathElement.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPointOnSupportManipulator : public LumoCSGenUXBaseManipulator {
 public:
  // The kind of support; only a plane support (1) writes its plane. Any other
  // value passes through unchanged.
  enum SupportTypes : int32_t { MeshSupport = 0, PlaneSupport = 1 };

  // No support reference, no support points, origin and point position at
  // (0, 0, 0) without origin flag, the default plane, orientation 0, support
  // type 0, lists empty.
  LumoCSGenUXPointOnSupportManipulator();
  ~LumoCSGenUXPointOnSupportManipulator() override;

  // The base keys, then "support" (the support reference as "refPathElement"
  // when the session's view model can name it, the geometry), "pointPosition",
  // "isos", "dataNamesForIsos", "dataValue" and "value". parameters is the
  // caller's set, read only; its copies carry the selection written for the
  // support. Returns S_OK.
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXLengthSemanticsResults for "Length", a
  // LumoCSGenUXRatioSemanticsResults for "Ratio"; an empty pointer for any
  // other data type. The result's support reference is this handle's path
  // without a reference of its own.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  // All return S_OK and copy in.
  // Holds a reference on path (null lets go of the one held).
  HRESULT SetSupportReference(QORPathElement* path);
  HRESULT SetSupportPoints(const std::vector<QORMathPoint>& points);
  HRESULT SetOrientation(unsigned char orientation);
  HRESULT SetOrigin(const QORMathPoint& origin);
  HRESULT WithOrigin(unsigned char withOrigin);
  HRESULT SetMathPlane(const QORMathPlane& plane);
  HRESULT SetSupportType(SupportTypes supportType);
  HRESULT SetPointPosition(const QORMathPoint& position);
  HRESULT SetValue(const std::vector<double>& value);
  HRESULT SetIsos(const std::vector<QORUnicodeString>& isos);
  HRESULT SetDataNamesForIsos(const std::vector<QORUnicodeString>& names);

 private:
  // {"treeKey", "idPath"} of the support in the session's 3D view, written
  // into support; nothing when it cannot be had.
  void SerializeSupportReference(const Ovn::Parameters& parameters, JSON::JOStream& support) const;

  QORPathElement_var supportReference_;
  std::vector<QORMathPoint> supportPoints_;
  unsigned char orientation_ = 0;
  QORMathPoint origin_;
  unsigned char withOrigin_ = 0;
  QORMathPlane plane_;
  SupportTypes supportType_ = MeshSupport;
  QORMathPoint pointPosition_;
  std::vector<double> value_;
  std::vector<QORUnicodeString> isos_;
  std::vector<QORUnicodeString> dataNamesForIsos_;
};
