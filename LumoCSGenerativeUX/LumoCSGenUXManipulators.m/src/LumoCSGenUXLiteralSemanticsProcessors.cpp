/*
 * Computes the values of boolean, number, vector and matrix objects, on demand and with a cache. A
 * getter returns its cached value or, on the first request, branches on the object's mode: 1 reads
 * an input of the feature, 2 asks the processor of a variable, 4 evaluates child parameters, 5
 * takes the direction of an operation (vectors only) and 6 copies the value held in place.
 * Processors call each other's getters, so shared variables and children are evaluated through the
 * same caches. A getter that fails leaves the caller's output as it was.
 */
#include "LumoCSGenUXLiteralSemanticsProcessors.h"

#include <typeinfo>

#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORBody.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"

namespace {

// A null object gives mode 0, which the switches below send to their failing default.
int ModeOf(const LumoCSGenUXComputableSemanticsObject* object) {
  int mode = 0;
  if (object) object->GetMode(mode);
  return mode;
}

// The name stays empty when the object is not a structure or has no input name; no error is
// reported.
QORUnicodeString InputNameOf(const LumoCSGenUXComputableSemanticsObject* object) {
  QORUnicodeString name;
  if (const auto* structure = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(object))
    structure->GetInputName(name);
  return name;
}

// The direction of a straight curve or a planar surface.
HRESULT DirectionOfBody(const QORBody_var& body, QORMathDirection& direction) {
  // Starting from -1 makes a failed dimension query match neither branch, so it ends in E_FAIL.
  short dimension = -1;
  LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
  const QORGeoFactory_var factory = body->GetFactory(true, 8);
  if (dimension == 1) {
    unsigned char linear = 0;
    QORMathLine line;
    // The call can succeed on a curve that is not straight, so the flag has to be tested as well
    // as the result. The planar case works alike.
    if (SUCCEEDED(LumoCSGenUXGeometryServices::IsALinearCurve(factory, body, linear, &line, nullptr)) &&
        linear) {
      direction = line.GetDirection();
      return S_OK;
    }
  } else if (dimension == 2) {
    unsigned char planar = 0;
    QORMathPlane plane;
    if (SUCCEEDED(LumoCSGenUXGeometryServices::IsAPlanarSurface(factory, body, planar, plane, nullptr)) &&
        planar) {
      direction = plane.GetNormal();
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace

bool LumoCSGenUXLiteralSemanticsProcessor::ForwardsToVariable() const {
  // A derived class may compute otherwise: only these classes themselves.
  const std::type_info& kind = typeid(*this);
  return ModeOf(Object()) == 2 &&
         (kind == typeid(LumoCSGenUXBooleanSemanticsProcessor) || kind == typeid(LumoCSGenUXNumberSemanticsProcessor) ||
          kind == typeid(LumoCSGenUXVectorSemanticsProcessor) || kind == typeid(LumoCSGenUXMatrixSemanticsProcessor));
}

// Boolean

LumoCSGenUXBooleanSemanticsProcessor::LumoCSGenUXBooleanSemanticsProcessor() = default;
LumoCSGenUXBooleanSemanticsProcessor::~LumoCSGenUXBooleanSemanticsProcessor() = default;

HRESULT LumoCSGenUXBooleanSemanticsProcessor::ComputeBoolean(bool& value,
                                                             LumoCSGenUXSemanticsProcessorManager& manager) {
  using Keys = LumoCSGenUXBooleanSemanticsObject::Keys;
  const Keys& keys = LumoCSGenUXBooleanSemanticsObject::Vocabulary;
  // Modes without a case here, such as 0 or 5, fail. The result is not cached at this level;
  // GetBoolean does that.
  switch (ModeOf(Object())) {
    case 1: {
      const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
      if (!accessor) return E_FAIL;
      return accessor->GetInputBoolean(InputNameOf(Object()), value, 0);
    }
    case 2: {
      LumoCSGenUXBooleanSemanticsProcessor* variable = nullptr;
      if (FAILED(GetVariableProcessor(manager, variable))) return E_FAIL;
      return variable->GetBoolean(value, manager);
    }
    case 4: {
      LumoCSGenUXBooleanSemanticsProcessor* child = nullptr;
      bool own = false;
      // The child pointer is used only after the lookup succeeded; the short circuit keeps a
      // failed lookup from being dereferenced.
      if (FAILED(GetChildProcessor(manager, keys.VALUE, child)) || FAILED(child->GetBoolean(own, manager)))
        return E_FAIL;
      LumoCSGenUXBooleanSemanticsProcessor* flipProcessor = nullptr;
      // A missing flip is normal and leaves the value as it is.
      if (FAILED(GetChildProcessor(manager, keys.FLIP, flipProcessor))) {
        value = own;
        return S_OK;
      }
      bool flip = false;
      // A flip that exists but cannot be evaluated fails the whole computation. The unflipped
      // value written here does not reach the cache, because GetBoolean stores only on success.
      if (FAILED(flipProcessor->GetBoolean(flip, manager))) {
        value = own;
        return E_FAIL;
      }
      // The flip acts as an exclusive or: true with a true flip gives false, and false with a true
      // flip gives true.
      value = flip ? !own : own;
      return S_OK;
    }
    case 6: {
      const auto* object = dynamic_cast<const LumoCSGenUXBooleanSemanticsObject*>(Object());
      return object ? object->GetValueInPlace(value) : E_FAIL;
    }
    default:
      return E_FAIL;
  }
}

void LumoCSGenUXBooleanSemanticsProcessor::ComputeForVariableReaders(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  bool value = false;
  // Called for its side effect: the result lands in the cache, and the local copy and return code
  // are dropped.
  GetBoolean(value, manager);
}

HRESULT LumoCSGenUXBooleanSemanticsProcessor::GetBoolean(bool& value,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  // A cached value is returned at once. Otherwise the computation runs only if the processor is
  // not settled and the Busy guard was entered; if not, the cache stays empty and the call fails.
  if (!value_ && !Settled()) {
    Busy busy(*this);
    // The result goes into a local first, so a failed computation cannot disturb the cache or the
    // caller's variable.
    bool computed = false;
    if (busy.Entered() && SUCCEEDED(ComputeBoolean(computed, manager)))
      value_ = std::make_unique<bool>(computed);
  }
  if (!value_) return E_FAIL;
  value = *value_;
  return S_OK;
}

// Number

LumoCSGenUXNumberSemanticsProcessor::LumoCSGenUXNumberSemanticsProcessor() = default;
LumoCSGenUXNumberSemanticsProcessor::~LumoCSGenUXNumberSemanticsProcessor() = default;

HRESULT LumoCSGenUXNumberSemanticsProcessor::ComputeNumber(double& value,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  switch (ModeOf(Object())) {
    case 1: {
      const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
      if (!accessor) return E_FAIL;
      return accessor->GetInputNumber(InputNameOf(Object()), value, 0);
    }
    case 2: {
      LumoCSGenUXNumberSemanticsProcessor* variable = nullptr;
      if (FAILED(GetVariableProcessor(manager, variable))) return E_FAIL;
      return variable->GetNumber(value, manager);
    }
    case 4: {
      LumoCSGenUXNumberSemanticsProcessor* child = nullptr;
      if (FAILED(GetChildProcessor(manager, LumoCSGenUXNumberSemanticsObject::Vocabulary.VALUE, child)))
        return E_FAIL;
      // The child's number is passed on without its flip, which callers obtain separately through
      // GetFlip.
      return child->GetNumber(value, manager);
    }
    case 6: {
      const auto* object = dynamic_cast<const LumoCSGenUXNumberSemanticsObject*>(Object());
      return object ? object->GetValueInPlace(value) : E_FAIL;
    }
    default:
      return E_FAIL;
  }
}

HRESULT LumoCSGenUXNumberSemanticsProcessor::ComputeFlip(bool& flip,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXBooleanSemanticsProcessor* child = nullptr;
  // Fails when the object has no flip child, so callers can tell an absent flip from a false one.
  if (FAILED(GetChildProcessor(manager, LumoCSGenUXNumberSemanticsObject::Vocabulary.FLIP, child)))
    return E_FAIL;
  return child->GetBoolean(flip, manager);
}

void LumoCSGenUXNumberSemanticsProcessor::ComputeForVariableReaders(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  double value = 0.0;
  GetNumber(value, manager);
}

HRESULT LumoCSGenUXNumberSemanticsProcessor::GetNumber(double& value,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  // Follows the same pattern as GetBoolean: the cache first, then one guarded computation, stored
  // only on success. A cached 0.0 counts as a value, because the test is on the pointer.
  if (!value_ && !Settled()) {
    Busy busy(*this);
    double computed = 0.0;
    if (busy.Entered() && SUCCEEDED(ComputeNumber(computed, manager)))
      value_ = std::make_unique<double>(computed);
  }
  if (!value_) return E_FAIL;
  value = *value_;
  return S_OK;
}

HRESULT LumoCSGenUXNumberSemanticsProcessor::GetFlip(bool& flip,
                                                     LumoCSGenUXSemanticsProcessorManager& manager) {
  // The flip has its own cache, apart from the number. Only a success is kept, so after a failure
  // the next call tries again.
  if (!flip_) {
    bool computed = false;
    if (SUCCEEDED(ComputeFlip(computed, manager))) flip_ = std::make_unique<bool>(computed);
  }
  if (!flip_) return E_FAIL;
  flip = *flip_;
  return S_OK;
}

// Vector

LumoCSGenUXVectorSemanticsProcessor::LumoCSGenUXVectorSemanticsProcessor() = default;
LumoCSGenUXVectorSemanticsProcessor::~LumoCSGenUXVectorSemanticsProcessor() = default;

HRESULT LumoCSGenUXVectorSemanticsProcessor::ComputeFromInput(LumoCSGenUXSemanticsProcessorManager&) {
  const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
  if (!accessor) return E_FAIL;
  const QORUnicodeString name = InputNameOf(Object());
  std::vector<double> components;
  const HRESULT hr = accessor->GetInputVector(name, components, 0);
  // Extra components are ignored: an input of 0, 0, 1, 5 is stored as 0, 0, 1. A failed read or an
  // empty vector goes on to the body below, while 1, 2 fails.
  if (SUCCEEDED(hr) && components.size() >= 3) {
    value_ = std::make_unique<double[]>(3);
    std::copy(components.begin(), components.begin() + 3, value_.get());
    return S_OK;
  }
  // A short vector is no direction; only an empty one means "read a body".
  if (SUCCEEDED(hr) && !components.empty()) return E_FAIL;
  QORBody_var body;
  if (FAILED(accessor->GetInputBody(name, body, 0)) || !body) return E_FAIL;
  QORMathDirection direction;
  // A failure must not return here, because the temporary body still has to be removed from its
  // factory. The null test on the last line reports it instead.
  if (SUCCEEDED(DirectionOfBody(body, direction))) {
    value_ = std::make_unique<double[]>(3);
    direction.GetCoord(value_[0], value_[1], value_[2]);
  }
  // The body was made for this question only.
  if (const QORGeoFactory_var factory = body->GetFactory(true, 8)) factory->Remove(body.get(), 0);
  return value_ ? S_OK : E_FAIL;
}

void LumoCSGenUXVectorSemanticsProcessor::ComputeForVariableReaders(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  std::vector<double> value;
  GetVector(value, manager);
}

HRESULT LumoCSGenUXVectorSemanticsProcessor::GetVector(std::vector<double>& value,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  if (!value_ && !Settled()) {
    Busy busy(*this);
    if (busy.Entered()) {
      const LumoCSGenUXVectorSemanticsObject::Keys& keys = LumoCSGenUXVectorSemanticsObject::Vocabulary;
      std::vector<double> computed;
      switch (ModeOf(Object())) {
        // This case writes the cache itself, unlike the others, which fill the local vector. That
        // is why the store after the switch first checks that the cache is still empty.
        case 1:
          ComputeFromInput(manager);
          break;
        case 2: {
          LumoCSGenUXVectorSemanticsProcessor* variable = nullptr;
          if (SUCCEEDED(GetVariableProcessor(manager, variable))) variable->GetVector(computed, manager);
          break;
        }
        case 4: {
          LumoCSGenUXVectorSemanticsProcessor* child = nullptr;
          // The default is consulted when the value child is missing and also when it exists but
          // cannot be evaluated. The local vector is cleared first, so nothing from the failed
          // attempt mixes with the default.
          if (FAILED(GetChildProcessor(manager, keys.VALUE, child)) ||
              FAILED(child->GetVector(computed, manager))) {
            computed.clear();
            if (SUCCEEDED(GetChildProcessor(manager, keys.DEFAULT_VALUE, child)))
              child->GetVector(computed, manager);
          }
          break;
        }
        case 5: {
          LumoCSGenUXOperationSemanticsProcessor* operation = nullptr;
          QORMathDirection direction;
          // Both the operation's processor and its direction are needed; if either fails, the
          // vector stays empty and the size test below rejects it.
          if (SUCCEEDED(GetChildProcessor(manager, LumoCSGenUXStructureSemanticsObject::Vocabulary.OPERATION,
                                          operation)) &&
              SUCCEEDED(operation->GetDirection(direction, manager)))
            computed = {direction.GetX(), direction.GetY(), direction.GetZ()};
          break;
        }
        case 6: {
          if (const auto* object = dynamic_cast<const LumoCSGenUXVectorSemanticsObject*>(Object()))
            object->GetValueInPlace(computed);
          break;
        }
        default:
          break;
      }
      // The single check for all the modes that use the local vector. Their return codes are
      // ignored above, because a failure leaves something other than three components or nothing
      // at all.
      if (!value_ && computed.size() == 3) {
        value_ = std::make_unique<double[]>(3);
        std::copy(computed.begin(), computed.end(), value_.get());
      }
    }
  }
  if (!value_) return E_FAIL;
  // The caller gets a copy of the three cached components, so changing it does not affect later
  // readers.
  value.assign(value_.get(), value_.get() + 3);
  return S_OK;
}

// Matrix

LumoCSGenUXMatrixSemanticsProcessor::LumoCSGenUXMatrixSemanticsProcessor() = default;
LumoCSGenUXMatrixSemanticsProcessor::~LumoCSGenUXMatrixSemanticsProcessor() = default;

HRESULT LumoCSGenUXMatrixSemanticsProcessor::ComputeRows(std::vector<std::vector<double>>& rows,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  const LumoCSGenUXMatrixSemanticsObject::Keys& keys = LumoCSGenUXMatrixSemanticsObject::Vocabulary;
  // Mode 4 differs from the numeric case by having a fallback, and only the flag decides whether
  // it applies.
  switch (ModeOf(Object())) {
    case 1: {
      const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
      if (!accessor) return E_FAIL;
      return accessor->GetInputMatrix(InputNameOf(Object()), rows, 0);
    }
    case 2: {
      LumoCSGenUXMatrixSemanticsProcessor* variable = nullptr;
      if (FAILED(GetVariableProcessor(manager, variable))) return E_FAIL;
      return variable->GetMatrix(rows, manager);
    }
    case 4: {
      LumoCSGenUXMatrixSemanticsProcessor* child = nullptr;
      HRESULT hr = E_FAIL;
      if (SUCCEEDED(GetChildProcessor(manager, keys.VALUE, child))) hr = child->GetMatrix(rows, manager);
      // A value that evaluates wins, and the flag is then not evaluated at all.
      if (SUCCEEDED(hr)) return hr;
      LumoCSGenUXBooleanSemanticsProcessor* hasDefault = nullptr;
      bool identity = false;
      // All three conditions must hold: the flag exists, can be evaluated and is true. Otherwise
      // the failure of the value itself is returned.
      if (SUCCEEDED(GetChildProcessor(manager, keys.HAS_DEFAULT_VALUE, hasDefault)) &&
          SUCCEEDED(hasDefault->GetBoolean(identity, manager)) && identity) {
        // The fallback is the 4 by 4 identity, which leaves whatever it is applied to unchanged.
        rows = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        return S_OK;
      }
      return hr;
    }
    case 6: {
      const auto* object = dynamic_cast<const LumoCSGenUXMatrixSemanticsObject*>(Object());
      return object ? object->GetValueInPlace(rows) : E_FAIL;
    }
    default:
      return E_FAIL;
  }
}

void LumoCSGenUXMatrixSemanticsProcessor::ComputeForVariableReaders(
    LumoCSGenUXSemanticsProcessorManager& manager) {
  std::vector<std::vector<double>> rows;
  // The rows are copied out only to be dropped; the purpose is to have the cache filled before
  // other readers ask.
  GetMatrix(rows, manager);
}

HRESULT LumoCSGenUXMatrixSemanticsProcessor::GetMatrix(std::vector<std::vector<double>>& rows,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  // Empty rows serve as the sign that nothing is cached. A computation that succeeds with no rows
  // therefore counts as a failure for the caller.
  if (rows_.empty() && !Settled()) {
    Busy busy(*this);
    std::vector<std::vector<double>> computed;
    // The rows are moved into the cache only after success, so a partly filled result is discarded
    // with the local.
    if (busy.Entered() && SUCCEEDED(ComputeRows(computed, manager))) rows_ = std::move(computed);
  }
  if (rows_.empty()) return E_FAIL;
  rows = rows_;
  return S_OK;
}
