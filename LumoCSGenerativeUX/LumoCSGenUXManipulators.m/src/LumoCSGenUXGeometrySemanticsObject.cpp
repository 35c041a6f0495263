/*
 * Parses a geometry description from JSON and computes what it stands for in the modeler: a body,
 * plane, point, path or list of sample points. The semantics object holds the attributes and a
 * mode, and the processor switches on that mode to read a feature input, a variable, a value with
 * its default, a reference with an origin, or an operation. Requests pass from processor to
 * processor through the manager until one yields a body, and the other results are mostly derived
 * from that body. Each processor caches its results, and for bodies, points and paths a settled
 * processor answers from the cache alone.
 */
#include "LumoCSGenUXGeometrySemanticsObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_set>

#include "DvrTkCompatCtx.h"
#include "JSONKeyHash.h"
#include "JSONStreams.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"
#include "QORTopData.h"
#include "QORTopOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

// The strings fill the Keys members by position, so their order here must match the order in which
// Keys declares REFERENCE, ORIGIN, ORIENTATION and IS_INFINITE.
const LumoCSGenUXGeometrySemanticsObject::Keys LumoCSGenUXGeometrySemanticsObject::Vocabulary = {
    "reference", "origin", "orientation", "isInfinite"};

LumoCSGenUXGeometrySemanticsObject::LumoCSGenUXGeometrySemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::GEOMETRY, 0) {}

LumoCSGenUXGeometrySemanticsObject::LumoCSGenUXGeometrySemanticsObject(QORUnicodeString type, int subType)
    : LumoCSGenUXStructureSemanticsObject(std::move(type), subType) {}

LumoCSGenUXGeometrySemanticsObject::~LumoCSGenUXGeometrySemanticsObject() = default;

// Appends to types without clearing it, so entries the caller already holds stay in front.
HRESULT LumoCSGenUXGeometrySemanticsObject::GetCompatibleTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::POINT, &Types::CURVE, &Types::LINE, &Types::CIRCLE, &Types::CONIC, &Types::POLYGON,
        &Types::SPIRAL, &Types::SURFACE, &Types::VOLUME, &Types::AXIS, &Types::PLANE})
    types.push_back(*type);
  return S_OK;
}

// The reference is mandatory and is parsed first. Of origin, orientation and isInfinite at least
// one must parse as well: a reference alone gives E_FAIL.
HRESULT LumoCSGenUXGeometrySemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                               LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.REFERENCE, *this, Types::GEOMETRY)))
    return E_FAIL;
  // Each result goes into its own bool before they are combined. Calling the parsers inside the
  // final || would stop at the first success and leave the later attributes unparsed.
  const bool origin = SUCCEEDED(
      LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Vocabulary.ORIGIN, *this));
  const bool orientation =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this));
  const bool infinite = SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_INFINITE, *this));
  return origin || orientation || infinite ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXGeometrySemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION, &Types::DIVISION, &Types::PROJECTION})
    types.push_back(*type);
  return S_OK;
}

// An origin counts only in mode 4, the mode in which the processor reads REFERENCE and ORIGIN.
// With any other mode, or when the mode cannot be read, the answer is false even if the attribute
// exists.
bool LumoCSGenUXGeometrySemanticsObject::HasOrigin() const {
  int mode = 0;
  return SUCCEEDED(GetMode(mode)) && mode == 4 && AttributeExists(Vocabulary.ORIGIN);
}

bool LumoCSGenUXGeometrySemanticsObject::HasOrientation() const {
  int mode = 0;
  return SUCCEEDED(GetMode(mode)) && mode == 4 && AttributeExists(Vocabulary.ORIENTATION);
}

HRESULT LumoCSGenUXGeometrySemanticsObject::GetReference(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.REFERENCE, child);
}

// Looks the attribute up without testing the mode, unlike HasOrigin; a caller that cares about the
// mode asks HasOrigin first.
HRESULT LumoCSGenUXGeometrySemanticsObject::GetOrigin(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.ORIGIN, child);
}

HRESULT LumoCSGenUXGeometrySemanticsObject::GetOrientation(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.ORIENTATION, child);
}

// --- Processor ---------------------------------------------------------------------------------

namespace {

using Keys = LumoCSGenUXGeometrySemanticsObject;
using Structure = LumoCSGenUXStructureSemanticsObject;

// Gives 0 for a null object or an unreadable mode. No switch here has a case 0, so such objects
// reach the default branch and fail, and the numbered cases can use the object without testing it
// for null.
int ModeOf(const LumoCSGenUXComputableSemanticsObject* object) {
  int mode = 0;
  if (!object || FAILED(object->GetMode(mode))) return 0;
  return mode;
}

// Owns one reference on a modeler operator that has no handle type.
struct ReleaseOperator {
  void operator()(QORBaseUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using OperatorPtr = std::unique_ptr<T, ReleaseOperator>;

}  // namespace

// Bodies are told apart by their data when they have some, so two body objects sharing the same
// data count as one in NoteBody. The address of the body itself serves only when there is no data.
const void* LumoCSGenUXGeometrySemanticsProcessor::IdentityOf(const QORBody_var& body) {
  if (!body) return nullptr;
  if (body->Data()) return body->Data().get();
  return body.get();
}

LumoCSGenUXGeometrySemanticsProcessor::LumoCSGenUXGeometrySemanticsProcessor() = default;

// The typeid comparison is exact: a processor of a derived class answers false even in mode 2.
bool LumoCSGenUXGeometrySemanticsProcessor::ForwardsToVariable() const {
  return typeid(*this) == typeid(LumoCSGenUXGeometrySemanticsProcessor) && ModeOf(Object()) == 2;
}

LumoCSGenUXGeometrySemanticsProcessor::~LumoCSGenUXGeometrySemanticsProcessor() {
  // A body this processor made only to compute handles leaves the factory
  // with the build, as an operation's body does.
  if (madeBody_ && body_) {
    const QORGeoFactory_var factory = body_->GetFactory(true, 8);
    if (factory) factory->Remove(body_.get(), 0);
  }
  body_ = nullptr;
}

// Called for its effect on the caches: the values and statuses are dropped, but body_, point_ and
// pathElement_ stay filled where the computation succeeded. One that fails does not prevent the
// next from being tried.
void LumoCSGenUXGeometrySemanticsProcessor::ComputeForVariableReaders(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  GetBody(body, manager);
  QORMathPoint point;
  GetPoint(point, manager);
  QORPathElement* path = nullptr;
  GetPathElement(path, manager);
}

// Computes the body on the first successful call and hands out the cached one afterwards. A
// failure is not cached, so a later call tries again unless the processor has settled.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetBody(QORBody_var& body,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  if (!body_) {
    if (Settled()) return E_FAIL;
    // ComputeBody may call GetBody on other processors, which may lead back to this one. Busy is
    // held for the whole computation, and a call that cannot enter it fails.
    const Busy busy(*this);
    if (!busy.Entered()) return E_FAIL;
    QORBody_var computed;
    if (FAILED(ComputeBody(computed, manager)) || !computed) return E_FAIL;
    // The body is this processor's own when the build sees it here first
    // and it is neither a feature input (mode 1) nor an operation's (mode 5,
    // which the operation's processor removes); a body taken from a
    // variable, a value or a reference was seen at its own processor first.
    const int mode = ModeOf(Object());
    // NoteBody stands first in the && so that each computed body is noted, also in modes 1 and 5;
    // after the mode tests it would be skipped for them. In mode 4 with a curved reference, the
    // reference's own GetBody has already noted the body, so NoteBody is false here and the
    // destructor leaves the body alone.
    madeBody_ = manager.NoteBody(IdentityOf(computed)) && mode != 1 && mode != 5;
    body_ = std::move(computed);
  }
  body = body_;
  return S_OK;
}

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetPlane(QORMathPlane& plane,
                                                        LumoCSGenUXSemanticsProcessorManager& manager) {
  return GetCached(plane_, plane, [&](QORMathPlane& computed) { return ComputePlane(computed, manager); });
}

// Builds a bounded square face body on the plane. The caller's body is assigned only on success,
// and on failure nothing made here is left in the factory.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::MakePlaneSkin(const QORMathPlane& plane,
                                                             QORBody_var& body) const {
  QORGeoFactory_var factory;
  if (FAILED(GetGeoFactory(factory))) return E_FAIL;
  const QORPlane_var surface = factory->CreatePlane(plane);
  if (!surface) return E_FAIL;
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new QORSoftwareConfiguration());
  QORTopData data(configuration.get());
  // A plane bounds nothing of itself: the skin is a square around its origin.
  const double half = UnboundedExtent / 2;
  // The limits are centred on the plane's origin: were UnboundedExtent 1000, both parameters would
  // run from -500 to 500.
  const QORSurLimits limits(-half, -half, half, half);
  QORBody_var skin;
  const bool clean =
      DvrTkCompatCtx::Run([&] { skin = QORPGMCreateSkin(factory.get(), &data, surface.get(), limits); });
  // The skin keeps its own copy of the plane: the factory need not hold it.
  factory->Remove(surface.get(), 1);
  // An error may stop the work after skin has been assigned, so a skin that exists is removed from
  // the factory before failing.
  if (!clean || !skin) {
    if (skin) factory->Remove(skin.get(), 0);
    return E_FAIL;
  }
  body = std::move(skin);
  return S_OK;
}

// Modes 2, 3 and 5 pass on another processor's body, mode 1 asks the feature for an input, and
// mode 4 either passes on the reference's body or builds a new skin. GetBody calls this and does
// the caching and the bookkeeping of ownership.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeBody(QORBody_var& body,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  const auto* object = dynamic_cast<const LumoCSGenUXGeometrySemanticsObject*>(Object());
  switch (ModeOf(object)) {
    case 1: {
      const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
      QORUnicodeString name;
      if (!accessor || FAILED(object->GetInputName(name))) return E_FAIL;
      return accessor->GetInputBody(name, body, 0);
    }
    case 2: {
      LumoCSGenUXGeometrySemanticsProcessor* variable = nullptr;
      if (FAILED(GetVariableProcessor(manager, variable))) return E_FAIL;
      return variable->GetBody(body, manager);
    }
    case 3: {
      LumoCSGenUXGeometrySemanticsProcessor* value = nullptr;
      LumoCSGenUXGeometrySemanticsProcessor* fallback = nullptr;
      // Both children must be found before either is asked for a body. The default is used when
      // the value's processor exists but yields no body.
      if (FAILED(GetGeometryChildProcessor(manager, Structure::Vocabulary.VALUE, value)) ||
          FAILED(GetGeometryChildProcessor(manager, Structure::Vocabulary.DEFAULT_VALUE, fallback)))
        return E_FAIL;
      if (SUCCEEDED(value->GetBody(body, manager))) return S_OK;
      return fallback->GetBody(body, manager);
    }
    case 4: {
      LumoCSGenUXGeometrySemanticsProcessor* reference = nullptr;
      if (FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.REFERENCE, reference))) return E_FAIL;
      QORMathPlane plane;
      // A reference without a plane, such as a curve or a curved surface, is passed on whole and
      // the origin is not looked at. With a plane, the origin is required: its centre becomes the
      // origin of the local copy, and the square skin is built around it. The reference's cached
      // plane is not changed.
      if (FAILED(reference->GetPlane(plane, manager))) return reference->GetBody(body, manager);
      LumoCSGenUXGeometrySemanticsProcessor* origin = nullptr;
      QORMathPoint centre;
      if (FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.ORIGIN, origin)) ||
          FAILED(origin->GetCenter(centre, manager)))
        return E_FAIL;
      plane.SetOrigin(centre);
      return MakePlaneSkin(plane, body);
    }
    case 5: {
      LumoCSGenUXOperationSemanticsProcessor* operation = nullptr;
      if (FAILED(GetChildProcessor(manager, Structure::Vocabulary.OPERATION, operation))) return E_FAIL;
      // The operation's processor removes this body from the factory, which is why GetBody leaves
      // madeBody_ false for mode 5.
      return operation->GetBody(body, manager);
    }
    default:
      return E_FAIL;
  }
}

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetCenter(QORMathPoint& centre,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  return GetCached(centre_, centre, [&](QORMathPoint& point) {
    QORBody_var body;
    if (FAILED(GetBody(body, manager))) return E_FAIL;
    // The point and the normal get definite values before the service is called. The normal is
    // required by the call but not used afterwards.
    point = QORMathPoint(0, 0, 0);
    QORMathDirection normal(1, 0, 0);
    return LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(body, point, normal);
  });
}

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetGravityCenter(
    QORMathPoint& centre, LumoCSGenUXSemanticsProcessorManager& manager) {
  return GetCached(gravityCentre_, centre, [&](QORMathPoint& point) {
    QORBody_var body;
    if (FAILED(GetBody(body, manager))) return E_FAIL;
    return LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(body, point);
  });
}

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetPoint(QORMathPoint& point,
                                                        LumoCSGenUXSemanticsProcessorManager& manager) {
  // Once the processor has settled, a point that was not computed before is reported as a failure
  // rather than computed now.
  if (!point_ && Settled()) return E_FAIL;
  return GetCached(point_, point, [&](QORMathPoint& computed) { return ComputePoint(computed, manager); });
}

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetOrientation(bool& orientation,
                                                              LumoCSGenUXSemanticsProcessorManager& manager) {
  return GetCached(orientation_, orientation, [&](bool& value) {
    LumoCSGenUXBooleanSemanticsProcessor* flag = nullptr;
    if (FAILED(GetChildProcessor(manager, Keys::Vocabulary.ORIENTATION, flag))) return E_FAIL;
    // Set before the call, so that a flag processor which succeeds without writing the value would
    // leave it true.
    value = true;
    return flag->GetBoolean(value, manager);
  });
}

// Returns the pointer held by pathElement_ without adding a reference, so a caller that outlives
// this processor must take its own. Modes 3 and 5 have no path and fail.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetPathElement(QORPathElement*& path,
                                                              LumoCSGenUXSemanticsProcessorManager& manager) {
  HRESULT hr = E_FAIL;
  if (!pathElement_ && !Settled()) {
    const auto* object = dynamic_cast<const LumoCSGenUXGeometrySemanticsObject*>(Object());
    switch (ModeOf(object)) {
      case 1: {
        const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
        QORUnicodeString name;
        if (accessor && SUCCEEDED(object->GetInputName(name))) {
          // Cached before the accessor answers: an input without a path still
          // designates the feature's input, as an empty path.
          pathElement_.attach(new QORPathElement());
          QORPathElement* filled = pathElement_.get();
          hr = accessor->GetInputPathElement(name, filled, 0);
          // The accessor receives the pointer by reference and may put another path element in its
          // place; the cache then follows the replacement. If it fills the given one or sets null,
          // the element attached above stays.
          if (filled && filled != pathElement_.get()) pathElement_ = filled;
        }
        break;
      }
      case 2: {
        LumoCSGenUXGeometrySemanticsProcessor* variable = nullptr;
        QORPathElement* found = nullptr;
        // The status is assigned inside the condition so that an error from the variable's
        // processor reaches the caller through the final return. Success with a null path leaves
        // the cache empty.
        if (SUCCEEDED(GetVariableProcessor(manager, variable)) &&
            SUCCEEDED(hr = variable->GetPathElement(found, manager)) && found)
          pathElement_ = found;
        break;
      }
      case 4: {
        LumoCSGenUXGeometrySemanticsProcessor* reference = nullptr;
        QORPathElement* found = nullptr;
        if (SUCCEEDED(GetGeometryChildProcessor(manager, Keys::Vocabulary.REFERENCE, reference)) &&
            SUCCEEDED(hr = reference->GetPathElement(found, manager)) && found)
          pathElement_ = found;
        break;
      }
      default:
        break;
    }
  }
  // The cache decides, not hr: in mode 1 an accessor error still gives S_OK, because the empty
  // path is already cached. Without a path the call always fails, turning a successful or unset hr
  // into E_FAIL.
  if (!pathElement_) return FAILED(hr) ? hr : E_FAIL;
  path = pathElement_.get();
  return S_OK;
}

// Succeeds as soon as there is a body, and planar carries the answer: a body that is not
// two-dimensional reads as false with S_OK. The answer is cached, whereas a missing body is not.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::IsPlanar(bool& planar,
                                                        LumoCSGenUXSemanticsProcessorManager& manager) {
  if (!planar_) {
    QORBody_var body;
    if (FAILED(GetBody(body, manager))) return E_FAIL;
    planar_ = std::make_unique<bool>(false);
    // The status of GetDimensionFromBody is not tested; starting from -1 means that a call which
    // writes nothing leaves the body non-planar.
    short dimension = -1;
    LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
    if (dimension == 2) {
      bool allPlanes = true;
      QORListPtrQORCell faces;
      body->GetAllCells(faces, 2);
      // Modeler lists count from 1. Cells that are not faces and faces without a surface are
      // passed over, and the loop stops at the first surface that is not a plane.
      for (int i = 1; i <= faces.Size() && allPlanes; ++i) {
        const QORFace_var face(faces[i]);
        if (!face) continue;
        const QORSurface_var surface = face->GetSurface();
        if (surface && !surface->IsATypeOf("QORPlane")) allPlanes = false;
      }
      *planar_ = allPlanes;
    }
  }
  planar = *planar_;
  return S_OK;
}

// Takes the plane of the body's first two-dimensional geometry, after IsPlanar has accepted the
// body. Each early return inside the lambda leaves found false, so plane is written only when the
// whole extraction succeeded.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputePlane(QORMathPlane& plane,
                                                            LumoCSGenUXSemanticsProcessorManager& manager) {
  bool planar = false;
  QORBody_var body;
  if (FAILED(IsPlanar(planar, manager)) || !planar || FAILED(GetBody(body, manager))) return E_FAIL;
  bool found = false;
  QORMathPlane result;
  const bool clean = DvrTkCompatCtx::Run([&] {
    QORGeometry_var geometry;
    short orientation = 2;
    if (FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 2, geometry, orientation))) return;
    const QORPlane_var surface(geometry.get());
    if (!surface) return;
    result = surface->GetMathPlane();
    if (orientation == -1) {
      // Turned over: the normal is reversed and the frame stays right-handed.
      const QORMathVector normal = -QORMathVector(result.GetNormal());
      const QORMathVector first = result.GetFirstDirection();
      // With normal (0,0,1) and first direction (1,0,0), the reversed normal is (0,0,-1), second
      // becomes (0,-1,0), and second.Cross(normal) gives (1,0,0) again. The first direction is
      // kept, and first cross second equals the reversed normal.
      const QORMathVector second = normal.Cross(first);
      if (FAILED(result.SetDirections(second.Cross(normal), second))) return;
    }
    found = true;
  });
  if (!clean || !found) return E_FAIL;
  plane = result;
  return S_OK;
}

// Accepts one-dimensional bodies that the service finds linear. A dimension that could not be read
// stays -1 and is refused like any other.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeLine(QORMathLine& line,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  if (FAILED(GetBody(body, manager))) return E_FAIL;
  short dimension = -1;
  LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
  if (dimension != 1) return E_FAIL;
  const QORGeoFactory_var factory = body->GetFactory();
  unsigned char isLinear = 0;
  QORMathLine result;
  if (FAILED(LumoCSGenUXGeometryServices::IsALinearCurve(factory, body, isLinear, &result, nullptr)) ||
      !isLinear)
    return E_FAIL;
  line = result;
  return S_OK;
}

// The last resort of ComputePoint for a feature input with neither plane nor line: evaluates the
// body's first curve at its limit 0.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeCurveEndPoint(
    QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  if (FAILED(GetBody(body, manager))) return E_FAIL;
  int dimension = -1, homogeneous = 0;
  body->GetDimension(dimension, homogeneous);
  if (dimension != 1) return E_FAIL;
  QORGeometry_var geometry;
  short orientation = 2;
  if (FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 1, geometry, orientation))) return E_FAIL;
  const QORCurve_var curve(geometry.get());
  if (!curve) return E_FAIL;
  QORCrvEvalLocal local;
  if (FAILED(curve->Eval(curve->GetLimit(0), QORCrvEvalCommand::EvalPoint, local))) return E_FAIL;
  point = local.GetPoint();
  return S_OK;
}

// Gives the point of the reference body nearest to the origin body, found with the modeler's
// minimum distance operator. Both bodies are needed, so a missing origin or reference fails.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeProjectedOrigin(
    QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXGeometrySemanticsProcessor* origin = nullptr;
  LumoCSGenUXGeometrySemanticsProcessor* reference = nullptr;
  QORBody_var originBody, referenceBody;
  if (FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.ORIGIN, origin)) ||
      FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.REFERENCE, reference)) ||
      FAILED(origin->GetBody(originBody, manager)) || FAILED(reference->GetBody(referenceBody, manager)))
    return E_FAIL;
  const QORGeoFactory_var factory = referenceBody->GetFactory();
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new QORSoftwareConfiguration());
  QORTopData data(configuration.get());
  bool found = false;
  QORMathPoint onReference;
  const bool clean = DvrTkCompatCtx::Run([&] {
    // The origin goes in first and the reference second, and GetPoints is read in that order;
    // swapping one without the other would return the point on the origin. The operator is
    // released when the lambda ends, also when an error stops it.
    const OperatorPtr<QORDistanceBodyBody> distance(
        QORPGMCreateDistanceBodyBodyOp(factory.get(), &data, originBody.get(), referenceBody.get()));
    if (!distance) return;
    distance->Run();
    QORMathPoint onOrigin;
    found = SUCCEEDED(distance->GetPoints(onOrigin, onReference));
  });
  if (!clean || !found) return E_FAIL;
  point = onReference;
  return S_OK;
}

// A feature input is tried from the most specific shape to the least: the origin of its plane,
// then the origin of its line, then the end of its curve. A variable forwards the request, a
// reference projects its origin, and modes 3 and 5 have no point.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputePoint(QORMathPoint& point,
                                                            LumoCSGenUXSemanticsProcessorManager& manager) {
  switch (ModeOf(Object())) {
    case 1: {
      QORMathPlane plane;
      if (SUCCEEDED(GetPlane(plane, manager))) {
        point = plane.GetOrigin();
        return S_OK;
      }
      // line_ is filled only on success, so an input that is not linear is examined again on a
      // later call.
      if (!line_) {
        QORMathLine line;
        if (SUCCEEDED(ComputeLine(line, manager))) line_ = std::make_unique<QORMathLine>(line);
      }
      if (line_) {
        point = line_->GetOrigin();
        return S_OK;
      }
      return ComputeCurveEndPoint(point, manager);
    }
    case 2: {
      LumoCSGenUXGeometrySemanticsProcessor* variable = nullptr;
      if (FAILED(GetVariableProcessor(manager, variable))) return E_FAIL;
      return variable->GetPoint(point, manager);
    }
    case 4:
      return ComputeProjectedOrigin(point, manager);
    default:
      return E_FAIL;
  }
}

// Returns null outside mode 4 or when the origin has no body. ComputeMeshPoints takes null as no
// preference between domains.
QORBody_var LumoCSGenUXGeometrySemanticsProcessor::GetOriginBody(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXGeometrySemanticsProcessor* origin = nullptr;
  QORBody_var body;
  if (ModeOf(Object()) != 4 || FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.ORIGIN, origin)) ||
      FAILED(origin->GetBody(body, manager)))
    return nullptr;
  return body;
}

namespace {

// The points a handle's support is sent with, however large or curved the
// support: the client moves the handle on them, and they travel in the
// handle's JSON.
constexpr int kMostMeshPoints = 4096;

}  // namespace

HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetMeshPoints(std::vector<QORMathPoint>& points,
                                                             LumoCSGenUXSemanticsProcessorManager& manager) {
  // An empty list means not computed yet, which holds because the compute methods refuse to store
  // an empty result. The old error text is cleared before each attempt, so GetMeshPointsError
  // describes the latest one.
  if (meshPoints_.empty()) {
    meshPointsError_ = QORUnicodeString();
    if (FAILED(ComputeMeshPoints(manager))) return E_FAIL;
  }
  points = meshPoints_;
  return S_OK;
}

// Succeeds only when a text was kept. Some failures, such as a missing body or a planar support,
// leave none, so E_FAIL here does not mean that the points exist.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::GetMeshPointsError(QORUnicodeString& error) const {
  if (meshPointsError_.IsEmpty()) return E_FAIL;
  error = meshPointsError_;
  return S_OK;
}

namespace {

// Runs work as DvrTkCompatCtx::Run does, keeping the text of the modeler's
// error that stopped it.
template <class Work>
bool RunKeepingError(QORUnicodeString& error, Work&& work) {
  // Only QORModelerError is turned into false; any other exception passes through to the caller.
  try {
    work();
    return true;
  } catch (const QORModelerError& failure) {
    error = QORUnicodeString(failure.what());
    return false;
  }
}

}  // namespace

// Samples every usable face on one grid size and merges coincident points. The points go into
// meshPoints_ only at the end, so a stopped run leaves the cache empty.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeFaceMeshPoints(const QORBody_var& body) {
  QORListPtrQORCell faces;
  body->GetAllCells(faces, 2);
  const int count = faces.Size();
  if (count == 0) return E_FAIL;
  // A grid of samples along each face's two parameters, coarser when the
  // faces are many, so that the handle's JSON stays small.
  constexpr int kSamples = 17;
  // Four corners a face at least: more faces than a quarter of the bound
  // cannot be sent within it.
  if (count > kMostMeshPoints / 4) {
    meshPointsError_ = QORUnicodeString("The support has " + std::to_string(count) + " faces: more than " +
                                        std::to_string(kMostMeshPoints) + " points would be needed");
    return E_FAIL;
  }
  // 14 faces keep 17 samples a side (14 * 289 = 4046), while 100 faces drop to 6 (100 * 36 =
  // 3600). The refusal above caps count at 1024, where 2 samples give exactly 4096; it also keeps
  // the product well within int and samples - 1 above zero.
  int samples = kSamples;
  while (samples > 2 && count * samples * samples > kMostMeshPoints) --samples;
  const QORGeoFactory_var factory = body->GetFactory();
  const double resolution = factory ? factory->GetTolerance().EpsgForLengthTest() : 1e-3;
  // A point that stands on an edge shared by two faces, on a seam or at a
  // pole is given once.
  struct Cell {
    long long x, y, z;
    bool operator==(const Cell&) const = default;
  };
  // Keyed per process as the names are: the points follow the document's
  // coordinates.
  struct CellHash {
    size_t operator()(const Cell& c) const {
      // The three coordinates are hashed as one run of bytes. The view is given its length
      // explicitly, so zero bytes inside the numbers do not cut it short.
      const long long xyz[3] = {c.x, c.y, c.z};
      return JSON::KeyHash()(std::string_view(reinterpret_cast<const char*>(xyz), sizeof xyz));
    }
  };
  std::unordered_set<Cell, CellHash> seen;
  std::vector<QORMathPoint> collected;
  // The time limit stops the sampling as it stops an operator: no points
  // then, rather than the faces sampled so far.
  const bool ended = RunKeepingError(meshPointsError_, [&] {
    for (int f = 1; f <= count; ++f) {
      const QORFace_var face(faces[f]);
      if (!face) continue;
      const QORSurface_var surface = face->GetSurface();
      const QORSurLimits* limits = face->GetSurLimits();
      if (!surface || !limits) continue;
      double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
      limits->GetExtremities(u1, v1, u2, v2);
      // An unbounded parameter box cannot be divided into a grid. The face is skipped, and the
      // others are still sampled.
      if (!std::isfinite(u1) || !std::isfinite(v1) || !std::isfinite(u2) || !std::isfinite(v2)) continue;
      // The grid covers the face's parameter box; a trimmed or holed face
      // covers less of it, and only its own points are kept.
      const OperatorPtr<QORFaceClassifier> classifier(QORPGMCreateFaceClassifier(face.get()));
      if (!classifier) continue;
      for (int j = 0; j < samples; ++j) {
        // Both ends are included: from 0 to 10 with 6 samples, the values are 0, 2, 4, 6, 8 and
        // 10. Neighbouring faces can thus both produce points on their common edge, which the
        // cells below merge.
        const double v = v1 + (v2 - v1) * j / (samples - 1);
        for (int i = 0; i < samples; ++i) {
          const double u = u1 + (u2 - u1) * i / (samples - 1);
          const QORSurParam parameter(u, v);
          QORMathPoint point;
          if (!classifier->IsOnFace(parameter) || FAILED(surface->EvalPoint(parameter, point))) continue;
          // Coordinates are rounded to whole multiples of the resolution: at 0.001, both 1.2341
          // and 1.2344 become 1234. Points whose three numbers agree share a cell, and the first
          // one found is kept.
          const Cell cell{std::llround(point.GetX() / resolution), std::llround(point.GetY() / resolution),
                          std::llround(point.GetZ() / resolution)};
          if (seen.insert(cell).second) collected.push_back(point);
        }
      }
    }
  });
  if (!ended || collected.empty()) return E_FAIL;
  meshPoints_ = std::move(collected);
  return S_OK;
}

// Curved surface bodies go to ComputeFaceMeshPoints; for one-dimensional bodies a single domain is
// walked edge by edge into one ordered list of points. Planar surfaces and other dimensions fail.
HRESULT LumoCSGenUXGeometrySemanticsProcessor::ComputeMeshPoints(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  if (FAILED(GetBody(body, manager))) return E_FAIL;
  short dimension = -1;
  LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
  if (dimension == 2) {
    // A planar support goes with its plane; a curved one with the points
    // sampled on it, which the client moves the handle on.
    bool planar = true;
    if (FAILED(IsPlanar(planar, manager)) || planar) return E_FAIL;
    return ComputeFaceMeshPoints(body);
  }
  if (dimension != 1) return E_FAIL;

  // The domain nearest the origin, when there is a choice.
  int chosen = 1;
  if (body->GetNbDomains() >= 2) {
    if (const QORBody_var origin = GetOriginBody(manager)) {
      const QORGeoFactory_var factory = body->GetFactory();
      QORSoftwareConfiguration_var configuration;
      configuration.attach(new QORSoftwareConfiguration());
      QORTopData data(configuration.get());
      const OperatorPtr<QORDistanceBodyBody> distance(
          QORPGMCreateDistanceBodyBodyOp(factory.get(), &data, origin.get(), body.get()));
      // A failure here is not fatal and leaves no error text: chosen stays 1 and the first domain
      // is sampled.
      if (distance && DvrTkCompatCtx::Run([&] { distance->Run(); })) {
        for (int d = 1; d <= body->GetNbDomains(); ++d) {
          const QORDomain_var domain = body->GetDomain(d);
          if (domain && distance->IsNearestOnDomain(1, domain.get())) {
            chosen = d;
            break;
          }
        }
      }
    }
  }
  const QORDomain_var domain = body->GetDomain(chosen);
  if (!domain) return E_FAIL;

  // std::acos(-1.0) is pi, so the second argument is pi/4. A null tessellator does not end the
  // method, since polyhedral edges are read without it.
  const OperatorPtr<QORCurveTessellator> tessellator(
      QORDvrCreateCurveTessellator(0.1, std::acos(-1.0) * 0.25));
  std::vector<QORMathPoint> collected;
  const int count = domain->GetNbCellUses();
  // Each edge as finely as the sag asks, the bound held by the whole wire
  // (an even share for each edge left a long wire's arcs with their two
  // ends, and passed the bound past 2,048 edges): a wire that needs more
  // is refused.
  if (tessellator) tessellator->SetMostPoints(kMostMeshPoints);
  // Throws the type RunKeepingError catches, so the message ends up in meshPointsError_. It must
  // be called inside that lambda; elsewhere the exception would leave the method.
  const auto tooMany = [&] {
    throw QORModelerError("The support needs more than " + std::to_string(kMostMeshPoints) +
                          " points within the sampling's sag");
  };
  // The build's time limit stops the sampling as it stops an operator: no
  // points then, rather than the edges sampled so far.
  const bool ended = RunKeepingError(meshPointsError_, [&] {
    // An open wire of n edges has at least n + 1 points: 4095 edges can just fit in 4096, and 4096
    // edges cannot. Testing first avoids tessellating a wire that is bound to be refused.
    if (count >= kMostMeshPoints) tooMany();  // two points an edge, the joints shared
    for (int i = 1; i <= count; ++i) {
      short inDomain = 2;
      const QOREdge_var edge(domain->GetCell(i, &inDomain).get());
      if (!edge) continue;
      double low = 0, high = 0;
      edge->GetParamExtremities(low, high);
      const QORCrvLimits limits(low, high);
      std::vector<QORMathPoint> read;
      short ofCurve = 1;
      short ofGeometry = 1;
      const QORGeometry_var geometry = edge->GetGeometry(&ofGeometry);
      if (const QORPolyCurve_var poly{geometry.get()}) {
        // A polyhedral edge: its vertices as they are.
        poly->GetPolylinePoints(read);
        // The vertices were read from the geometry itself, so the orientation that applies is the
        // geometry's, not one relative to GetCurve.
        ofCurve = ofGeometry;
      } else {
        const QORCurve_var curve = edge->GetCurve(&ofCurve);
        if (!curve || !tessellator || FAILED(tessellator->Tessellate(curve.get(), limits, read)))
          read.clear();
      }
      if (read.empty()) continue;
      // The points must run in the direction of the wire for the joints to meet. One reversal (1
      // and -1) turns the list round, while two (-1 and -1) cancel out. This has to come before
      // the last point is dropped, or the wrong end would go.
      if (inDomain * ofCurve == -1) std::reverse(read.begin(), read.end());
      // The joint with the next edge is that edge's first point.
      if (i < count) read.pop_back();
      // Counted after the shared joint is dropped, so three edges of two points each add 1, 1 and
      // 2, four in all. Exactly 4096 points are still accepted.
      if (collected.size() + read.size() > static_cast<size_t>(kMostMeshPoints)) tooMany();
      collected.insert(collected.end(), read.begin(), read.end());
    }
  });
  // As for faces, a stopped or empty sampling stores nothing, and GetMeshPoints will try again on
  // the next call.
  if (!ended || collected.empty()) return E_FAIL;
  meshPoints_ = std::move(collected);
  return S_OK;
}
