/*
 * Turns a rotation described in JSON into a semantics object, then into angle handles for the user
 * and a rotated body. Parse attaches the geometry, the axis and one or two angles, and sets mode 1
 * when they are there. BuildSpecificManipulators refuses a lower mode, then derives one handle per
 * angle from the axis line and the centre of the geometry. ComputeBody, on the processor, resolves
 * the same attributes through the manager and runs a transformation operator on the operand body.
 * Both read the angles through AnglesOf and the axis through AxisLine.
 */
#include "LumoCSGenUXRotationSemanticsObject.h"

#include <cmath>
#include <new>

#include "DvrTkCompatCtx.h"
#include "JSONStreams.h"
#include "LumoCSGenUXAxisSemanticsObject.h"
#include "LumoCSGenUXCircleSemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXRotationManipulator.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORTolerance.h"
#include "QORTopCurveOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXRotationSemanticsObject::Keys LumoCSGenUXRotationSemanticsObject::Vocabulary = {
    "axis", "angle", "angles", "orientation", "isSweeping", "isFull"};

LumoCSGenUXRotationSemanticsObject::LumoCSGenUXRotationSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::ROTATION, 0) {}
LumoCSGenUXRotationSemanticsObject::~LumoCSGenUXRotationSemanticsObject() = default;

// Geometry, axis and angles are required; orientation, isSweeping and isFull are optional, so the
// results of reading them are ignored. Mode 1 is set last and marks an object that has its
// required attributes.
HRESULT LumoCSGenUXRotationSemanticsObject::Parse(const JSON::JIStream& stream,
                                                  LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, *this,
                                                 Types::GEOMETRY)) ||
      FAILED(LumoCSGenUXAxisSemanticsObject::ParseAxisAttribute(parser, stream, Vocabulary.AXIS, *this)))
    return E_FAIL;
  // A single "angle" is tried first. The "angles" list is read only if that fails, and must hold
  // exactly two entries: a list of one or three makes the parse fail. The sweeping flag is read
  // with the list form alone.
  bool angles = SUCCEEDED(parser.ParseSingleNumberAttribute(stream, Vocabulary.ANGLE, *this));
  if (!angles) {
    uint64_t count = 0;
    angles =
        SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.ANGLES, *this, count)) && count == 2;
    if (angles) parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_SWEEPING, *this);
  }
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this);
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_FULL, *this);
  if (!angles) return E_FAIL;
  return SetMode(1);
}

namespace {

// The angles: the "angles" list, or else the single "angle".
std::vector<LumoCSGenUXBaseSemanticsObject*> AnglesOf(const LumoCSGenUXBaseSemanticsObject& object) {
  using Keys = LumoCSGenUXRotationSemanticsObject;
  std::vector<LumoCSGenUXBaseSemanticsObject*> angles;
  // Gives an empty vector when neither attribute is there; callers must allow for that and for
  // null entries.
  if (SUCCEEDED(object.GetListAttribute(Keys::Vocabulary.ANGLES, angles))) return angles;
  LumoCSGenUXBaseSemanticsObject* angle = nullptr;
  if (SUCCEEDED(object.GetSingleAttribute(Keys::Vocabulary.ANGLE, angle))) angles.push_back(angle);
  return angles;
}

// Returns false when no axis processor is found for the object or when it cannot give its line;
// line is to be used only after true.
bool AxisLine(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* axis,
              QORMathLine& line) {
  auto* processor = K::ProcessorOf<LumoCSGenUXAxisSemanticsProcessor>(manager, axis);
  return processor && SUCCEEDED(processor->GetAxisLine(line, manager));
}

}  // namespace

// Appends one handle per angle to out. An unknown centre or axis does not fail the call: the
// defaults below stay in place and the handles come out hidden.
HRESULT LumoCSGenUXRotationSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode < 1) return E_FAIL;
  std::vector<LumoCSGenUXBaseSemanticsObject*> numbers = AnglesOf(*this);
  if (numbers.empty()) return E_FAIL;
  // The arrays below have two slots, so further angles are dropped here before they are used as
  // indices.
  if (numbers.size() > 2) numbers.resize(2);
  std::vector<QORUnicodeString> manipulated[2], related[2];
  double values[2] = {0, 0};
  bool flips[2] = {false, false};
  for (size_t i = 0; i < numbers.size(); ++i) {
    // A null angle keeps empty names, value 0 and no flip, but still gets a handle in the last
    // loop.
    if (!numbers[i]) continue;
    K::AddNames(numbers[i], manipulated[i], related[i]);
    K::Number(manager, numbers[i], values[i]);
    K::Flip(manager, numbers[i], flips[i]);
  }
  QORMathPoint centre(0, 0, 0);
  LumoCSGenUXBaseSemanticsObject* geometry = K::Child(*this, Operation::Vocabulary.GEOMETRY);
  K::AddRelated(geometry, {&related[0], &related[1]});
  const bool centreKnown = geometry && K::Centre(manager, geometry, centre);
  QORBody_var body;
  if (geometry) K::Body(manager, geometry, body);

  QORMathDirection rotationAxis(1, 0, 0), polar(1, 0, 0);
  QORMathPoint handleCentre(0, 0, 0);
  double radius = 0;
  bool axisKnown = false;
  if (LumoCSGenUXBaseSemanticsObject* axis = K::Child(*this, Vocabulary.AXIS)) {
    K::AddRelated(axis, {&related[0], &related[1]});
    QORMathLine line;
    if (AxisLine(manager, axis, line)) {
      axisKnown = true;
      rotationAxis = line.GetDirection();
      // The handle sits on the axis, at the foot of the perpendicular from the geometry centre.
      // With the z axis through the origin and a centre at (3, 4, 10), it is at (0, 0, 10), v is
      // (3, 4, 0), the radius 5 and the polar direction (0.6, 0.8, 0).
      handleCentre = line.Project(centre);
      QORMathVector v = centre - handleCentre;
      // When the centre is nearly on the axis, v is too short to give a useful direction, so one
      // is sought from the shape of the body instead. Without a body there is nothing to ask and v
      // is kept.
      if (!body || v.Norm() >= 0.99) {
        radius = v.Norm();
      } else {
        const QORGeoFactory_var factory = body->GetFactory();
        unsigned char linear = 0;
        QORMathLine curveLine;
        const bool isLinear = SUCCEEDED(LumoCSGenUXGeometryServices::IsALinearCurve(factory, body, linear,
                                                                                    &curveLine, nullptr)) &&
                              linear;
        if (isLinear) {
          QORMathDirection d(1, 0, 0);
          if (SUCCEEDED(LumoCSGenUXGeometryServices::GetMathDirectionFromBody(body, d)) && d.Norm() > 0) {
            const QORMathPlane normalPlane(handleCentre, rotationAxis);
            QORMathPoint at;
            double u = 0, w = 0;
            if (normalPlane.Intersect(QORMathLine(centre, d), at, u, w,
                                      QORGetDefaultTolerance().EpsgForLengthTest()) == 2)
              v = d;
          }
        }
        QORMathPoint firstCentre;
        QORMathDirection normal(1, 0, 0);
        // Runs only if v is still short, so a direction already taken from the line above is kept
        // when it is long enough.
        if (v.Norm() < 0.99 && SUCCEEDED(LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(
                                   body, firstCentre, normal))) {
          // Both cross products give a vector at right angles to the rotation axis. With axis z
          // and normal x, cross is (0, -1, 0), and for a linear curve axis x cross gives (1, 0,
          // 0), the part of the normal across the axis. A zero cross means the normal runs along
          // the axis, and then a direction in the plane is taken.
          const QORMathVector cross = normal.Cross(rotationAxis);
          if (cross.Norm() == 0)
            v = QORMathPlane(handleCentre, normal).GetFirstDirection();
          else
            v = isLinear ? rotationAxis.Cross(cross) : cross;
        }
        radius = v.Norm();
        // For a circle centred near the axis, its own radius replaces the length of v, scaled by
        // 1000: a value of 0.02 gives 20. A radius that cannot be evaluated gives 0.
        if (auto* circle = dynamic_cast<LumoCSGenUXCircleSemanticsObject*>(geometry)) {
          LumoCSGenUXBaseSemanticsObject* circleRadius =
              K::Child(*circle, LumoCSGenUXCircleSemanticsObject::Vocabulary.RADIUS);
          if (K::ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, circleRadius)) {
            double value = 0;
            if (!K::Number(manager, circleRadius, value)) value = 0;
            radius = value * 1000;
          }
        }
      }
      polar = K::Normalised(v);
    }
  }
  bool orientation = true, full = false;
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.ORIENTATION)) {
    K::AddRelated(child, {&related[0], &related[1]});
    K::Boolean(manager, child, orientation);
  }
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.IS_FULL)) {
    K::AddRelated(child, {&related[0], &related[1]});
    K::Boolean(manager, child, full);
  }
  // A full turn also hides the handles; they are still created and filled in, so the caller gets
  // them either way.
  const bool hidden = !centreKnown || !axisKnown || full;
  for (size_t i = 0; i < numbers.size(); ++i) {
    auto* handle = new (std::nothrow) LumoCSGenUXRotationManipulator();
    if (!handle) continue;
    handle->SetManipulatedInputNames(manipulated[i]);
    handle->AddRelatedInputNames(related[i]);
    handle->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Angle);
    // The flip belongs to one angle, so two handles of the same rotation may have opposite axes
    // while sharing centre, polar axis and radius.
    handle->SetRotationAxis(flips[i] ? K::Flipped(rotationAxis) : rotationAxis);
    handle->SetPolarAxis(polar);
    handle->SetCenter(handleCentre);
    handle->SetOrientation(orientation ? 1 : 0);
    handle->SetValue(values[i]);
    handle->SetIsHidden(hidden);
    handle->SetRadius(radius);
    out.push_back(handle);
  }
  return S_OK;
}

LumoCSGenUXRotationSemanticsProcessor::LumoCSGenUXRotationSemanticsProcessor() = default;
LumoCSGenUXRotationSemanticsProcessor::~LumoCSGenUXRotationSemanticsProcessor() = default;

// Writes body only on success. It fails without an operand body or an axis line, and for a
// sweeping rotation, which gives no body here.
HRESULT LumoCSGenUXRotationSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  const LumoCSGenUXBaseSemanticsObject* object = Object();
  int mode = 0;
  if (!object || FAILED(object->GetMode(mode))) return E_FAIL;
  QORBody_var operand;
  if (!K::Body(manager, K::Child(*object, Operation::Vocabulary.GEOMETRY), operand)) return E_FAIL;
  QORMathLine line;
  const bool haveLine =
      AxisLine(manager, K::Child(*object, LumoCSGenUXRotationSemanticsObject::Vocabulary.AXIS), line);
  double angles[2] = {0, 0};
  const std::vector<LumoCSGenUXBaseSemanticsObject*> numbers = AnglesOf(*object);
  // A number that cannot be evaluated is put back to 0, in case the failed call has changed it.
  for (size_t i = 0; i < 2 && i < numbers.size(); ++i)
    if (!K::Number(manager, numbers[i], angles[i])) angles[i] = 0;
  bool sweeping = false;
  K::Boolean(manager, K::Child(*object, LumoCSGenUXRotationSemanticsObject::Vocabulary.IS_SWEEPING),
             sweeping);
  if (!haveLine || sweeping) return E_FAIL;

  const QORGeoFactory_var factory = operand->GetFactory();
  QORSoftwareConfiguration_var configuration;
  // The variable takes over the reference of the new object, so the early returns below need no
  // release.
  configuration.attach(new (std::nothrow) QORSoftwareConfiguration());
  if (!configuration) return E_FAIL;
  QORTopData data(configuration.get());
  QORDynTransformation* op = QORPGMCreateDynTransformation(factory.get(), &data, operand.get());
  if (!op) return E_FAIL;
  QORBody_var result;
  // The operator runs inside the guard, and a false return counts as failure even if a result was
  // already obtained.
  const bool clean = DvrTkCompatCtx::Run([&] {
    op->SetTransformation(QORMathTransformation(angles[0], line));
    op->SetNewBodyMode(1);
    op->Run();
    result = op->GetResult();
  });
  // Released before the outcome is examined, so both the failing and the successful path let go of
  // the operator.
  op->Release();
  if (!clean) {
    // A body left by a failed run is taken out of the factory, so it does not stay behind in the
    // model.
    if (result) factory->Remove(result.get(), 0);
    return E_FAIL;
  }
  if (!result) return E_FAIL;
  body = std::move(result);
  return S_OK;
}
