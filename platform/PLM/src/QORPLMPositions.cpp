// Positions and freeze states of product occurrences and instances: the
// occurrences' QORIMovable and QORIMovablePrdOccDelegationAccess and the
// instances' PLMIFreeze3DPositionedObject, as code extensions registered
// when the library loads, and the parameter-set form of a transformation.
#include <cmath>
#include <cstdio>
#include <new>
#include <typeinfo>
#include <vector>

#include "OvnParameters.h"
#include "PLMIFreeze3DPositionedObject.h"
#include "QORDictionary.h"
#include "QORIMovable.h"
#include "QORIMovablePrdOccDelegationAccess.h"
#include "QORPLMEditRecord.h"
#include "QORPLMObjectOperations.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMStoreSeed.h"

// The ids made here differ only in the last byte, so a new interface needs an n not yet used.
#define QOR_PLM_POSITION_IID(n)                                                 \
  {                                                                             \
    0x6a2d3e4c, 0x51c7, 0x4b9e, { 0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x14, n } \
  }

const IID IID_QORIMovablePrdOccDelegationAccess = QOR_PLM_POSITION_IID(0x01);
const IID IID_PLMIFreeze3DPositionedObject = QOR_PLM_POSITION_IID(0x02);

namespace {

// The registrations and RemoveFramework at unload must use this same name.
constexpr const char* kFramework = "QORPLMPositions";
constexpr const char* kTransformationType = "QORMathTransformation";
constexpr const char* kCoefficients = "coefficients";
// The one mode of the delegated setters: the instance's position changes.
constexpr int kSessionMode = 1;

// The occurrence's absolute position: its instances' positions composed from
// the root occurrence down. E_FAIL when it no longer hangs under a root.
HRESULT AbsolutePosition(QORPLMOccurrenceImpl* occurrence, QORMathTransformation& position) {
  // Has to start as the identity: a root gets it back unchanged, and it is the right-hand factor
  // of the first product.
  QORMathTransformation composed;
  for (QORPLMOccurrenceImpl* o = occurrence; o; o = o->Father()) {
    if (o->IsRootOccurrence()) {
      position = composed;
      return S_OK;
    }
    // Going up, each father's position is multiplied on the left. With instance A moved by 10
    // along x under the root and B by 5 under A, starting from B gives B, then A * B, which is 15
    // along x. Once rotations are involved, the reverse order would give another position.
    composed = QORMathTransformation::FromCoef(o->Instance()->Row().position) * composed;
  }
  // The fathers ran out before a root was met; position has not been written.
  return E_FAIL;
}

// Moves the occurrence's instance so that the occurrence stands at wanted.
HRESULT PlaceAbsolutely(QORPLMOccurrenceImpl* occurrence, const QORMathTransformation& wanted) {
  // A root has no instance to move, and an occurrence cut from its father has no frame to compute
  // in. Null is accepted here, so callers pass on the result of their cast unchecked.
  if (!occurrence || occurrence->IsRootOccurrence() || !occurrence->Father()) return E_FAIL;
  QORMathTransformation father;
  RETURN_IF_FAILED(AbsolutePosition(occurrence->Father(), father));
  QORMathTransformation inverse;
  if (!father.GetInverse(inverse)) return E_FAIL;
  // Solves father * own = wanted for own. With the father at 10 along x and 15 wanted, the
  // instance is set to 5. The position belongs to the instance, so its other occurrences move as
  // well.
  return occurrence->Instance()->SetPosition((inverse * wanted).GetCoef());
}

class OccurrenceMovable final : public QORIMovable {
 public:
  HRESULT SetAbsPosition(const QORMathTransformation& position) override {
    return PlaceAbsolutely(Occurrence(), position);
  }

  HRESULT GetAbsPosition(QORMathTransformation& position) override {
    QORPLMOccurrenceImpl* occurrence = Occurrence();
    return occurrence ? AbsolutePosition(occurrence, position) : E_FAIL;
  }

  // The position of this object as seen from context, that is the inverse of the context's
  // position times its own: at 15 along x, seen from a context at 10, it is 5. Only the composed
  // form is supported.
  QORMathTransformation GetPosition(QORIMovable* context, int& failed, bool composed) override {
    // Set first so that each early return reports failure; the transformation returned then is a
    // mere placeholder, and callers must look at failed.
    failed = 1;
    QORMathTransformation own, frame, inverse;
    if (!composed || !context || FAILED(GetAbsPosition(own)) || FAILED(context->GetAbsPosition(frame)) ||
        !frame.GetInverse(inverse))
      return QORMathTransformation();
    failed = 0;
    return inverse * own;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIMovable) return static_cast<QORIMovable*>(this);
    return QORIMovable::QueryOwnInterface(iid);
  }

 private:
  QORPLMOccurrenceImpl* Occurrence() { return dynamic_cast<QORPLMOccurrenceImpl*>(GetImpl()); }
};

class OccurrenceDelegationAccess final : public QORIMovablePrdOccDelegationAccess {
 public:
  // Takes a position relative to context, the counterpart of OccurrenceMovable::GetPosition. With
  // the context at 10 along x and a position of 5, the occurrence is placed at 15.
  HRESULT SetPosition(const QORMathTransformation& position, QORIMovable* context, int mode) override {
    // The mode is checked before everything else, so an unsupported one gives E_NOTIMPL even when
    // the context is null.
    if (mode != kSessionMode) return E_NOTIMPL;
    QORMathTransformation frame;
    if (!context || FAILED(context->GetAbsPosition(frame))) return E_FAIL;
    return PlaceAbsolutely(Occurrence(), frame * position);
  }

  HRESULT SetAbsPosition(const QORMathTransformation& position, int mode) override {
    if (mode != kSessionMode) return E_NOTIMPL;
    return PlaceAbsolutely(Occurrence(), position);
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIMovablePrdOccDelegationAccess)
      return static_cast<QORIMovablePrdOccDelegationAccess*>(this);
    return QORIMovablePrdOccDelegationAccess::QueryOwnInterface(iid);
  }

 private:
  QORPLMOccurrenceImpl* Occurrence() { return dynamic_cast<QORPLMOccurrenceImpl*>(GetImpl()); }
};

// Reads and sets the frozen flag in the instance's row. The flag is the instance's, so it holds
// for all occurrences of that instance alike.
class InstanceFreeze final : public PLMIFreeze3DPositionedObject {
 public:
  HRESULT IsFrozen(uint8_t& frozen) override {
    const QORPLMInstanceImpl* instance = Instance();
    // A removed instance has no state to report; frozen is then left as the caller passed it.
    if (!instance || instance->IsRemoved()) return E_FAIL;
    frozen = instance->Row().frozen ? 1 : 0;
    return S_OK;
  }
  HRESULT Freeze() override { return SetFrozen(true); }
  HRESULT Unfreeze() override { return SetFrozen(false); }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_PLMIFreeze3DPositionedObject) return static_cast<PLMIFreeze3DPositionedObject*>(this);
    return PLMIFreeze3DPositionedObject::QueryOwnInterface(iid);
  }

 private:
  QORPLMInstanceImpl* Instance() { return QORPLMImplOf<QORPLMInstanceImpl>(GetImpl()); }

  HRESULT SetFrozen(bool frozen) {
    QORPLMInstanceImpl* instance = Instance();
    // Comes before the comparison below, so an instance that is not editable is refused even when
    // it already has the wanted state.
    if (!instance || !QORPLMIsEditable(*instance)) return E_FAIL;
    // Asking for the present state is a success that neither enters the edit record nor marks the
    // instance changed.
    if (instance->Row().frozen == frozen) return S_OK;
    try {
      // Has to come before the row is written: the record must meet the old state, and if it
      // throws, the row is still as it was.
      QORPLMEditRecord::NoteChanging(instance);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    instance->MutableRow().frozen = frozen;
    return instance->MarkChanged();
  }
};

// Writes the twelve coefficients in GetCoef's order, which UnserializeTransformation hands back to
// FromCoef unchanged; the two must stay in step.
HRESULT SerializeTransformation(const void* object, Ovn::Parameters& out) {
  const std::array<double, 12> coefficients = static_cast<const QORMathTransformation*>(object)->GetCoef();
  return out.WriteDoubleArray(kCoefficients, std::vector<double>(coefficients.begin(), coefficients.end()));
}

// Null unless "coefficients" holds twelve finite numbers.
void* UnserializeTransformation(const Ovn::Parameters& in) {
  std::vector<double> read;
  // The size test also keeps the loop below within read, which it indexes up to 11.
  if (FAILED(in.ReadDoubleArray(kCoefficients, read)) || read.size() != 12) return nullptr;
  std::array<double, 12> coefficients{};
  for (size_t i = 0; i < coefficients.size(); ++i) {
    // A single NaN or infinity rejects the whole transformation, as it would spread through every
    // product made with it.
    if (!std::isfinite(read[i])) return nullptr;
    coefficients[i] = read[i];
  }
  // Null also when memory runs out, so the caller cannot tell that from bad input. The new object
  // passes to the caller.
  return new (std::nothrow) QORMathTransformation(QORMathTransformation::FromCoef(coefficients));
}

// Registers on construction and withdraws the framework's entries on destruction. The two
// interfaces defined here go in before the extensions that implement them.
struct QORPLMPositionRegistration {
  QORPLMPositionRegistration() {
    QORPLMCheckRegistration(QORDictionary::RegisterInterface(IID_QORIMovablePrdOccDelegationAccess,
                                                             "QORIMovablePrdOccDelegationAccess", kFramework),
                            "QORIMovablePrdOccDelegationAccess");
    QORPLMCheckRegistration(QORDictionary::RegisterInterface(IID_PLMIFreeze3DPositionedObject,
                                                             "PLMIFreeze3DPositionedObject", kFramework),
                            "PLMIFreeze3DPositionedObject");
    const auto code = QORExtensionKind::Code;
    QORPLMCheckRegistration(
        QORRegisterExtension<OccurrenceMovable>("QORPLMOccurrenceMovable", code, kQORPLMOccurrenceLateType,
                                                IID_QORIMovable, kFramework),
        "QORPLMOccurrenceMovable");
    QORPLMCheckRegistration(QORRegisterExtension<OccurrenceDelegationAccess>(
                                "QORPLMOccurrenceDelegationAccess", code, kQORPLMOccurrenceLateType,
                                IID_QORIMovablePrdOccDelegationAccess, kFramework),
                            "QORPLMOccurrenceDelegationAccess");
    QORPLMCheckRegistration(
        QORRegisterExtension<InstanceFreeze>("QORPLMInstanceFreeze", code, QORPLMStoreSeed::kInstanceLateType,
                                             IID_PLMIFreeze3DPositionedObject, kFramework),
        "QORPLMInstanceFreeze");
    // The serialiser is found by name and by C++ type, so both must denote the class that the two
    // functions cast to and create.
    QORPLMCheckRegistration(
        Ovn::Parameters::RegisterSerializer(kTransformationType, typeid(QORMathTransformation),
                                            SerializeTransformation, UnserializeTransformation),
        kTransformationType);
  }
  // The serialiser registry has no removal; its entry stays for the process.
  ~QORPLMPositionRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

// Nothing reads this object: constructing it as the library loads does the registering, and
// destroying it at unload undoes it.
const QORPLMPositionRegistration registration;

}  // namespace
