// The geometry kind and its processor: where a geometric value of a feature
// comes from (an input, a variable, a value and default, a reference with
// an origin, an operation), and the body and derived values (centre, point,
// plane, line, orientation, selection path, mesh points, planarity) that
// manipulators and other processors ask for. Every special geometric kind
// (point, line, axis, plane, ...) derives from these two classes.
#pragma once

#include <memory>
#include <vector>

#include "LumoCSGenUXComputableSemanticsProcessor.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "QORBody.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"
#include "QORPathElement.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXGeometrySemanticsObject
    : public LumoCSGenUXStructureSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString REFERENCE;
    QORUnicodeString ORIGIN;
    QORUnicodeString ORIENTATION;
    QORUnicodeString IS_INFINITE;
  };
  static const Keys Vocabulary;

  // Type "geometry".
  LumoCSGenUXGeometrySemanticsObject();

  // The eleven geometric kinds.
  HRESULT GetCompatibleTypes(std::vector<QORUnicodeString>& types) const override;
  // Mode 4: "reference" (required), then "origin", "orientation" and
  // "isInfinite"; S_OK when at least one of the last three was read.
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;
  // Mode 4 with an "origin" / "orientation" child.
  virtual bool HasOrigin() const;
  virtual bool HasOrientation() const;

  // The children (borrowed, may be null); E_FAIL when absent.
  HRESULT GetReference(LumoCSGenUXBaseSemanticsObject*& child) const;
  HRESULT GetOrigin(LumoCSGenUXBaseSemanticsObject*& child) const;
  HRESULT GetOrientation(LumoCSGenUXBaseSemanticsObject*& child) const;

 protected:
  LumoCSGenUXGeometrySemanticsObject(QORUnicodeString type, int subType);
  ~LumoCSGenUXGeometrySemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXGeometrySemanticsProcessor
    : public LumoCSGenUXStructureSemanticsProcessor {
 public:
  // Mode 2 of this class itself: a derived kind may compute otherwise.
  bool ForwardsToVariable() const override;
  LumoCSGenUXGeometrySemanticsProcessor();

  // Cached getters: computed only while nothing is cached, a failure is
  // not cached (but a settled variable's body, point and path are not
  // computed again); E_FAIL with out untouched on failure.
  virtual HRESULT GetCenter(QORMathPoint& centre, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT GetGravityCenter(QORMathPoint& centre, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT GetPoint(QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT GetOrientation(bool& orientation, LumoCSGenUXSemanticsProcessorManager& manager);
  // path is borrowed: valid while the processor lives.
  virtual HRESULT GetPathElement(QORPathElement*& path, LumoCSGenUXSemanticsProcessorManager& manager);
  // points is replaced by the polyline along a curve body, or by the points
  // sampled on the faces of a body that is not planar.
  // At most 4096 of them, each segment between two of them within the
  // sampling's sag of the curve; a support that cannot be sent so is
  // refused (E_FAIL, with the modeler's error for GetMeshPointsError).
  virtual HRESULT GetMeshPoints(std::vector<QORMathPoint>& points,
                                LumoCSGenUXSemanticsProcessorManager& manager);
  // The modeler's error that refused the last computation of the mesh
  // points; E_FAIL (error untouched) when none did.
  HRESULT GetMeshPointsError(QORUnicodeString& error) const;
  virtual HRESULT IsPlanar(bool& planar, LumoCSGenUXSemanticsProcessorManager& manager);
  // The body of the "origin" child in mode 4; null otherwise.
  virtual QORBody_var GetOriginBody(LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT ComputePlane(QORMathPlane& plane, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT ComputeLine(QORMathLine& line, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT ComputePoint(QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager);

  // The cached forms of ComputeBody (a null body is not kept) and
  // ComputePlane.
  HRESULT GetBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT GetPlane(QORMathPlane& plane, LumoCSGenUXSemanticsProcessorManager& manager);

  // What a build tells bodies apart by (LumoCSGenUXSemanticsProcessorManager::NoteBody).
  static const void* IdentityOf(const QORBody_var& body);

 protected:
  ~LumoCSGenUXGeometrySemanticsProcessor() override;

  // What a variable's readers ask of a geometry: its body, its point and
  // its path (ComputeBody, ComputePoint and GetPathElement in mode 2).
  void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager) override;

  // Unbounded geometry (a plane, an axis) is built as a body this long
  // across.
  static constexpr double UnboundedExtent = 1000.0;

  // A skin on plane, a square of UnboundedExtent centred on its origin, made
  // in the feature's factory. E_FAIL (body untouched) without a factory or
  // on a modeler error.
  HRESULT MakePlaneSkin(const QORMathPlane& plane, QORBody_var& body) const;

  // The processor of the geometry child under key (borrowed).
  HRESULT GetGeometryChildProcessor(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const QORUnicodeString& key,
                                    LumoCSGenUXGeometrySemanticsProcessor*& processor) const {
    return GetChildProcessor(manager, key, processor);
  }

 private:
  HRESULT ComputeCurveEndPoint(QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT ComputeProjectedOrigin(QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT ComputeMeshPoints(LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT ComputeFaceMeshPoints(const QORBody_var& body);

  std::unique_ptr<QORMathPoint> centre_;
  std::unique_ptr<QORMathPoint> gravityCentre_;
  std::unique_ptr<QORMathPoint> point_;
  std::unique_ptr<bool> planar_;
  std::unique_ptr<QORMathPlane> plane_;
  std::unique_ptr<QORMathLine> line_;
  std::unique_ptr<bool> orientation_;
  QORPathElement_var pathElement_;
  QORBody_var body_;
  // Whether body_ was made here (and leaves the factory with the processor).
  bool madeBody_ = false;
  std::vector<QORMathPoint> meshPoints_;
  QORUnicodeString meshPointsError_;
};
