/*
 * Parses circles and conics from JSON, builds the handles with which a user edits them, and
 * computes a body for the circle. Each Parse works out from the keys present which form of
 * definition it has and stores it as the mode. The later steps depend on that mode to decide which
 * handles to show or which inputs a body needs. Children read by Parse stay attached to the
 * object, and their names feed the manipulated and related inputs of each handle. The conic reuses
 * the point list parsing of the circle.
 */
#include "LumoCSGenUXCircleSemanticsObject.h"

#include <cmath>
#include <new>

#include "DvrTkCompatCtx.h"
#include "JSONStreams.h"
#include "LumoCSGenUXAxisSemanticsObject.h"
#include "LumoCSGenUXPlaneSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXRotationManipulator.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTranslationManipulator.h"
#include "QORMathConstants.h"
#include "QORTopCurveOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Curve = LumoCSGenUXCurveSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXCircleSemanticsObject::Keys LumoCSGenUXCircleSemanticsObject::Vocabulary = {
    "center", "angle", "angles", "complementary", "radius", "isFull", "tangent"};

LumoCSGenUXCircleSemanticsObject::LumoCSGenUXCircleSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::CIRCLE, 0) {}
LumoCSGenUXCircleSemanticsObject::~LumoCSGenUXCircleSemanticsObject() = default;

// Reads an array of points into one list attribute. If owner already has the key, this succeeds
// and leaves count as it was; otherwise count is written only once the list is stored.
HRESULT LumoCSGenUXCircleSemanticsObject::ParsePointListAttribute(LumoCSGenUXSemanticsParser& parser,
                                                                  const JSON::JIStream& stream,
                                                                  const QORUnicodeString& key,
                                                                  LumoCSGenUXBaseSemanticsObject& owner,
                                                                  uint64_t& count) {
  if (owner.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  const std::vector<JSON::JIStream> elements = stream.ReadObjects(key.ConvertToChar());
  // Only an array of objects lists points: anything else is no empty list.
  if (elements.empty() && !stream.IsEmptyArray(key.ConvertToChar())) return E_FAIL;
  std::vector<LumoCSGenUXBaseSemanticsObject*> points;
  // ArrayNodes gives the node of the first element and the others follow on: a first of 7 gives 7,
  // 8, 9. A first of 0 is handed to each element as 0 and not counted up from.
  const uint64_t first = parser.ArrayNodes(parser.NodeOf(stream), key, elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    LumoCSGenUXBaseSemanticsObject* point = new (std::nothrow) LumoCSGenUXPointSemanticsObject();
    const LumoCSGenUXSemanticsParser::NodeScope scope(parser, elements[i], first == 0 ? 0 : first + i);
    if (point) parser.ParseFresh(elements[i], point);  // a point that does not parse is kept
    // A null from a failed allocation is pushed as well, so the list matches the JSON array in
    // length and order, and count is the number of elements written there.
    points.push_back(point);
  }
  const uint64_t read = points.size();
  // A refused list still belongs to this method, which must release each point.
  if (FAILED(owner.AddListAttribute(key, points))) {
    for (LumoCSGenUXBaseSemanticsObject* point : points)
      if (point) point->Release();
    return E_FAIL;
  }
  count = read;
  return S_OK;
}

// Chooses the mode from the keys alone, then reads the members and checks that they suit it.
// Centre with radius is 8, centre with one passing point 9, two points with radius 10, two points
// with tangent 11 and three points 12.
HRESULT LumoCSGenUXCircleSemanticsObject::Parse(const JSON::JIStream& stream,
                                                LumoCSGenUXSemanticsParser& parser) {
  const HRESULT structure = LumoCSGenUXStructureSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(structure)) return structure;
  const bool c = stream.Exist(Vocabulary.CENTER), r = stream.Exist(Vocabulary.RADIUS),
             t = stream.Exist(Vocabulary.TANGENT), p = stream.Exist(Curve::Vocabulary.PASSING_POINTS);
  int mode = 0;
  uint64_t n = 0;
  // With a centre, radius takes precedence over passing points; with neither there is no circle to
  // define.
  if (c) {
    if (r) {
      mode = 8;
    } else if (p) {
      mode = 9;
      n = 1;
    } else {
      return structure;
    }
  } else {
    if (!p) return structure;
    // Radius is tested before tangent, so a stream with both is mode 10.
    mode = r ? 10 : t ? 11 : 12;
    n = mode == 12 ? 3 : 2;
  }
  // Failures are collected instead of returned at once, so the members that follow are still read
  // and attached, even though the mode will not be set.
  bool ok = true;
  if (c &&
      FAILED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Vocabulary.CENTER, *this)))
    ok = false;
  if (r && FAILED(parser.ParseSingleNumberAttribute(stream, Vocabulary.RADIUS, *this))) ok = false;
  if (t && mode != 12 &&
      FAILED(LumoCSGenUXAxisSemanticsObject::ParseAxisAttribute(parser, stream, Vocabulary.TANGENT, *this)))
    ok = false;
  // The list must have exactly the length the mode asks for. In mode 8 that is 0, so a centre and
  // radius accompanied by a passing point are rejected.
  if (p) {
    uint64_t count = 0;
    if (FAILED(ParsePointListAttribute(parser, stream, Curve::Vocabulary.PASSING_POINTS, *this, count)) ||
        count != n)
      ok = false;
  }
  // Three points fix their own plane; with fewer, the support plane is required.
  if (n < 3 && FAILED(LumoCSGenUXPlaneSemanticsObject::ParsePlaneAttribute(parser, stream,
                                                                           Curve::Vocabulary.SUPPORT, *this)))
    ok = false;
  // A single angle takes precedence over the array, and the array may hold two at most. Having
  // neither is fine.
  if (stream.Exist(Vocabulary.ANGLE)) {
    if (FAILED(parser.ParseSingleNumberAttribute(stream, Vocabulary.ANGLE, *this))) ok = false;
  } else if (stream.Exist(Vocabulary.ANGLES)) {
    uint64_t count = 0;
    if (FAILED(parser.ParseArrayNumberAttribute(stream, Vocabulary.ANGLES, *this, count)) || count > 2)
      ok = false;
  }
  // Both flags are optional, so the outcome of reading them does not affect the mode.
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_FULL, *this);
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.COMPLEMENTARY, *this);
  if (!ok) return structure;
  return SetMode(mode);
}

// Presents both notations as one list: the array if there is one, otherwise the single angle as
// its only entry. Callers can then treat the first entry as the start and the second as the end.
HRESULT LumoCSGenUXCircleSemanticsObject::GetAngles(
    std::vector<LumoCSGenUXBaseSemanticsObject*>& angles) const {
  if (SUCCEEDED(GetListAttribute(Vocabulary.ANGLES, angles))) return S_OK;
  LumoCSGenUXBaseSemanticsObject* angle = nullptr;
  if (FAILED(GetSingleAttribute(Vocabulary.ANGLE, angle))) return E_FAIL;
  angles.push_back(angle);
  return S_OK;
}

// Gathers names and values for up to two angle handles and one radius handle, then decides which
// are visible. A value that cannot be computed does not stop the build: the handle is still made,
// but hidden where its mode depends on that value.
HRESULT LumoCSGenUXCircleSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  GetMode(mode);
  // Pairs: 0 the start angle, 1 the end angle, 2 the radius.
  std::vector<QORUnicodeString> manipulated[3], related[3];
  // These defaults describe a full turn and remain for an angle that is absent or cannot be read.
  double angles[2] = {0, QOR2PI};
  std::vector<LumoCSGenUXBaseSemanticsObject*> angleChildren;
  GetAngles(angleChildren);
  for (size_t i = 0; i < 2 && i < angleChildren.size(); ++i) {
    if (!angleChildren[i]) continue;
    K::AddNames(angleChildren[i], manipulated[i], related[i]);
    K::Number(manager, angleChildren[i], angles[i]);
  }
  double radius = 0;
  bool radiusKnown = false;
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.RADIUS)) {
    K::AddNames(child, manipulated[2], related[2]);
    // The radius also affects where the angle handles sit, so its names are related inputs of
    // both.
    K::AddRelated(child, {&related[0], &related[1]});
    double value = 0;
    if (K::Number(manager, child, value)) {
      radiusKnown = true;
      // The value is scaled for display: 0.05 becomes 50, and the angle handles are then given a
      // radius of 60 by the factor 1.2 below.
      radius = value * 1000.0;
    }
  }
  bool full = false;
  // Both flags relate to the angle handles, but only the value of isFull is kept.
  for (const QORUnicodeString* key : {&Vocabulary.IS_FULL, &Vocabulary.COMPLEMENTARY}) {
    LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, *key);
    K::AddRelated(child, {&related[0], &related[1]});
    bool value = false;
    if (child && K::Boolean(manager, child, value) && key == &Vocabulary.IS_FULL) full = value;
  }
  QORMathPoint centre(0, 0, 0);
  bool centreKnown = false;
  // The centre places all three handles, so its names go to each of them; the support below is
  // treated alike.
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.CENTER)) {
    K::AddRelated(child, {&related[0], &related[1], &related[2]});
    centreKnown = K::Centre(manager, child, centre);
  }
  QORMathPlane plane;
  bool planeKnown = false;
  LumoCSGenUXBaseSemanticsObject* support = nullptr;
  if (SUCCEEDED(GetSupportAttribute(support)) && support) {
    K::AddRelated(support, {&related[0], &related[1], &related[2]});
    auto* processor = K::ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, support);
    planeKnown = processor && SUCCEEDED(processor->GetPlane(plane, manager));
  }
  // If the plane is unknown this is the normal of a default plane. Modes 8 and 9 hide their
  // handles in that case.
  const QORMathDirection axis = plane.GetNormal();
  std::vector<QORMathPoint> passing;
  std::vector<LumoCSGenUXBaseSemanticsObject*> points;
  GetPassingPointsAttribute(points);
  for (size_t i = 0; i < 3 && i < points.size(); ++i) {
    if (!points[i]) continue;
    K::AddRelated(points[i], {&related[0], &related[1]});
    QORMathPoint point;
    // Points without a computable centre are left out, so the front of this list is the first
    // usable point and not necessarily the first one given.
    if (K::Centre(manager, points[i], point)) passing.push_back(point);
  }

  // Everything starts hidden. Mode 8 can show the radius handle and mode 9 the angle handles; in
  // the other modes both kinds stay hidden.
  bool anglesHidden = true, radiusHidden = true;
  QORMathDirection polar(1, 0, 0);
  if (mode == 8) {
    radiusHidden = !(centreKnown && radiusKnown && planeKnown);
    polar = plane.GetFirstDirection();
  } else if (mode == 9) {
    // A full circle has no ends to drag, so its angle handles stay hidden even when all the
    // geometry is known.
    anglesHidden = !(!full && centreKnown && planeKnown && !passing.empty());
    if (!passing.empty()) {
      // The passing point sets the zero direction and the radius. With the centre at the origin
      // and a point at (3, 4, 0), the polar axis is (0.6, 0.8, 0) and the radius 5.
      polar = K::Normalised(passing.front() - centre);
      radius = centre.DistanceTo(passing.front());
    }
  }

  for (int i = 0; i < 2; ++i) {
    // An angle with no manipulated input has nothing for a handle to change.
    if (manipulated[i].empty()) continue;
    auto* handle = new (std::nothrow) LumoCSGenUXRotationManipulator();
    if (!handle) continue;
    // Has to come before the related names: AddRelatedInputNames skips names already manipulated,
    // while this call replaces its list without comparing the two.
    handle->SetManipulatedInputNames(manipulated[i]);
    handle->AddRelatedInputNames(related[i]);
    handle->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Angle);
    handle->SetCenter(centre);
    handle->SetRotationAxis(axis);
    handle->SetPolarAxis(polar);
    // Places the angle handle a fifth beyond the circle, so a radius of 50 gives 60.
    handle->SetRadius(radius * 1.2);
    handle->SetValue(angles[i]);
    handle->SetIsHidden(anglesHidden);
    out.push_back(handle);
  }
  if (!manipulated[2].empty()) {
    K::AddStraightHandle(out, manipulated[2], related[2], LumoCSGenUXBaseManipulator::DataTypes.Radius,
                         centre, polar, radius, radiusHidden);
  }
  return S_OK;
}

LumoCSGenUXCircleSemanticsProcessor::LumoCSGenUXCircleSemanticsProcessor() = default;
LumoCSGenUXCircleSemanticsProcessor::~LumoCSGenUXCircleSemanticsProcessor() = default;

// Builds the circle from support, centre, radius and angles. Only mode 8 gets as far as the
// operator; the others, or a missing input, end in E_FAIL with body untouched.
HRESULT LumoCSGenUXCircleSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  const auto* object = dynamic_cast<const LumoCSGenUXCircleSemanticsObject*>(Object());
  int mode = 0;
  if (!object || FAILED(object->GetMode(mode))) return E_FAIL;
  using Keys = LumoCSGenUXCircleSemanticsObject;
  QORBody_var support, centre;
  double radius = 0;
  const bool haveSupport = K::Body(manager, K::Child(*object, Curve::Vocabulary.SUPPORT), support);
  const bool haveCentre = K::Body(manager, K::Child(*object, Keys::Vocabulary.CENTER), centre);
  const bool haveRadius = K::Number(manager, K::Child(*object, Keys::Vocabulary.RADIUS), radius);
  // Without angles the operator receives 0 and a full turn, which closes the circle.
  double angles[2] = {0, QOR2PI};
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  object->GetAngles(children);
  for (size_t i = 0; i < 2 && i < children.size(); ++i) K::Number(manager, children[i], angles[i]);
  if (mode != 8 || !haveSupport || !haveCentre || !haveRadius) return E_FAIL;

  const QORGeoFactory_var factory = support->GetFactory();
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new (std::nothrow) QORSoftwareConfiguration());
  if (!configuration) return E_FAIL;
  // Receives only the raw pointer; configuration is declared earlier and so is destroyed after
  // data.
  QORTopData data(configuration.get());
  QORBody_var result;
  DvrTkCompatCtx::Run([&] {
    QORTopCircleCenterRadius* op =
        QORPGMCreateTopCircleCenterRadius(factory.get(), &data, centre.get(), support.get(), radius);
    // Leaves result null, which the check after Run turns into E_FAIL.
    if (!op) return;
    // The operator is given back through Release and not delete, on every way out of the lambda.
    const std::unique_ptr<QORTopCircleCenterRadius, void (*)(QORTopCircleCenterRadius*)> owned(
        op, [](QORTopCircleCenterRadius* p) { p->Release(); });
    op->SetStartAngle(angles[0]);
    op->SetEndAngle(angles[1]);
    op->Run();
    // Taken into the outer variable while the operator still exists, as it is released when the
    // lambda ends.
    result = op->GetResult();
  });
  if (!result) return E_FAIL;
  body = std::move(result);
  return S_OK;
}

// --- Conic -------------------------------------------------------------------------------------

const LumoCSGenUXConicSemanticsObject::Keys LumoCSGenUXConicSemanticsObject::Vocabulary = {
    "focalLength", "focalPoints", "eccentricity", "minorAxisLength", "majorAxisLength", "bounds"};

LumoCSGenUXConicSemanticsObject::LumoCSGenUXConicSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::CONIC, 0) {}
LumoCSGenUXConicSemanticsObject::~LumoCSGenUXConicSemanticsObject() = default;

// A form recognised by the curve parse is final. Otherwise a support plane and a subtype name are
// both required, and the name decides which members are looked for. Mode numbers are reused
// between subtypes: 9 means two axis lengths for an ellipse and axis lengths with bounds for a
// hyperbola, so mode must be read together with subtype.
HRESULT LumoCSGenUXConicSemanticsObject::Parse(const JSON::JIStream& stream,
                                               LumoCSGenUXSemanticsParser& parser) {
  const HRESULT curve = LumoCSGenUXCurveSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(curve)) return curve;
  if (FAILED(LumoCSGenUXPlaneSemanticsObject::ParsePlaneAttribute(parser, stream, Curve::Vocabulary.SUPPORT,
                                                                  *this)))
    return curve;
  QORUnicodeString name;
  if (FAILED(ParseSubTypeName(stream, name))) return curve;
  auto number = [&](const QORUnicodeString& key) {
    return SUCCEEDED(parser.ParseSingleNumberAttribute(stream, key, *this));
  };
  // Succeeds only for a list of exactly two points. A list of another length still stays attached
  // to the object.
  auto twoPoints = [&](const QORUnicodeString& key) {
    uint64_t count = 0;
    return SUCCEEDED(LumoCSGenUXCircleSemanticsObject::ParsePointListAttribute(parser, stream, key, *this,
                                                                               count)) &&
           count == 2;
  };
  int subType = 0, mode = 0;
  if (name == QORUnicodeString("ellipse")) {
    subType = 1;
    // Focal points with eccentricity are preferred, and the axis lengths are tried only if that
    // pair is incomplete. Since && stops at the first failure, the eccentricity is not read
    // without two focal points.
    if (twoPoints(Vocabulary.FOCAL_POINTS) && number(Vocabulary.ECCENTRICITY))
      mode = 10;
    else if (number(Vocabulary.MAJOR_AXIS_LENGTH) && number(Vocabulary.MINOR_AXIS_LENGTH))
      mode = 9;
  } else if (name == QORUnicodeString("parabola")) {
    subType = 2;
    if (number(Vocabulary.FOCAL_LENGTH) && twoPoints(Vocabulary.BOUNDS)) mode = 8;
  } else if (name == QORUnicodeString("hyperbola")) {
    subType = 3;
    if (twoPoints(Vocabulary.BOUNDS) && number(Vocabulary.MAJOR_AXIS_LENGTH) &&
        number(Vocabulary.MINOR_AXIS_LENGTH))
      mode = 9;
  }
  // Reached with 0 for an unknown name or an incomplete set of members; the subtype is then left
  // unset as well.
  if (mode == 0) return curve;
  SetSubType(subType);
  return SetMode(mode);
}

// Places straight handles for the lengths of the conic, starting at the origin of its support
// plane. Unlike the circle, it fails at once without a support. An ellipse in mode 10 gets no
// handle and still succeeds.
HRESULT LumoCSGenUXConicSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0, subType = 0;
  GetMode(mode);
  GetSubType(subType);
  LumoCSGenUXBaseSemanticsObject* support = nullptr;
  if (FAILED(GetSupportAttribute(support)) || !support) return E_FAIL;
  QORMathPlane plane;
  auto* processor = K::ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, support);
  const bool planeKnown = processor && SUCCEEDED(processor->GetPlane(plane, manager));
  // The fallback values only fill in the arguments of the handle, which is hidden whenever the
  // plane is unknown.
  const QORMathPoint origin = planeKnown ? plane.GetOrigin() : QORMathPoint(0, 0, 0);
  const QORMathDirection u = planeKnown ? plane.GetFirstDirection() : QORMathDirection(1, 0, 0);
  const QORMathDirection v = planeKnown ? plane.GetSecondDirection() : QORMathDirection(1, 0, 0);
  // Makes one handle for the length under key. If the length cannot be evaluated the handle is
  // still made, with the value 0; without a manipulated input none is made.
  auto place = [&](const QORUnicodeString& key, const QORMathDirection& direction) {
    LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, key);
    std::vector<QORUnicodeString> manipulated, related;
    K::AddNames(child, manipulated, related);
    K::AddRelated(support, {&related});
    double value = 0;
    K::Number(manager, child, value);
    if (manipulated.empty()) return;
    K::AddStraightHandle(out, manipulated, related, LumoCSGenUXBaseManipulator::DataTypes.Length, origin,
                         direction, value, !planeKnown);
  };
  // For an ellipse in mode 9 with a minor length of 50 and a major length of 80, the first handle
  // runs along v with value 50 and the second along u with value 80.
  if (subType == 2 && mode == 8) {
    place(Vocabulary.FOCAL_LENGTH, u);
  } else if ((subType == 1 || subType == 3) && mode == 9) {
    place(Vocabulary.MINOR_AXIS_LENGTH, v);
    place(Vocabulary.MAJOR_AXIS_LENGTH, u);
  }
  return S_OK;
}
