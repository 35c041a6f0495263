// New references, shapes and instances made in the session, removals of
// instances and representation instances, positions, and editability.
#include "QORPLMObjectOperations.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "PLMIAggregatedRepresentations.h"
#include "QORAuthEditorHelper.h"
#include "QORCkePLMObjectOperationsServices.h"
#include "QORError.h"
#include "QORIMovable.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMProducts.h"
#include "QORIPLMRepInstances.h"
#include "QORLPEditorHelper.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMComponentServices.h"
#include "QORPLMEditRecord.h"
#include "QORPLMEditabilityServices.h"
#include "QORPLMKnowledgeObjects.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStructureTestHooks.h"

namespace {

// Guards the countdown of InsertionsBeforeFault. It is built on first use, so it does not depend
// on the order of static initialisation.
std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}
// Insertions left until one is made to fail; zero or less means that the hook is off. Read and
// write it with HookMutex held.
int& InsertionsBeforeFault() {
  static int count = 0;
  return count;
}
// Plain totals that order no other data between threads, so the counting functions below add to
// them with relaxed atomics and without HookMutex.
std::atomic<int64_t> occurrenceChildPasses{0};
std::atomic<int64_t> instanceOrderPasses{0};
std::atomic<int64_t> childrenVisited{0};
std::atomic<int64_t> childIndexBuilds{0};

// Whether the hook makes this insertion fail.
bool InsertionFaulted() {
  std::lock_guard<std::mutex> lock(HookMutex());
  int& n = InsertionsBeforeFault();
  if (n <= 0) return false;
  // Fails one insertion and then switches itself off. With a count of 2, the first call leaves 1
  // and passes, the second reaches 0 and fails, and the third finds 0 and passes.
  return --n == 0;
}

// The reference an object stands for: itself, or an occurrence's or instance's.
QORPLMReferenceImpl* ReferenceOf(QORBaseUnknown* object) {
  if (!object) return nullptr;
  QORIPLMNavReference_var reference;
  if (FAILED(QORAuthEditorHelper::GetReference(QORBaseUnknown_var(object), reference.put_void(),
                                               IID_QORIPLMNavReference)))
    return nullptr;
  // The pointer is borrowed: the local var gives up its reference on return, so the caller must
  // keep the object alive while it uses the result.
  return QORPLMImplOf<QORPLMReferenceImpl>(reference.get());
}

// Gives the first string value of that name. A value of the same name but another kind is passed
// over, and a missing value looks the same as an empty one, which lets callers fall back on a
// default name in both cases.
std::string TextOf(const std::vector<std::pair<std::string, QORPLMValue>>& values, const char* name) {
  for (const auto& [attribute, value] : values) {
    if (attribute == name && value.kind == QORPLMValueKind::String) return value.text;
  }
  return {};
}

// Writes named values as attributes of a component; the first failure's code.
HRESULT WriteValues(QORPLMComponentCore& component,
                    const std::vector<std::pair<std::string, QORPLMValue>>& values) {
  for (const auto& [attribute, value] : values) {
    // The check gets a copy and that copy is stored, so the caller's list stays as given whatever
    // the check does to the value.
    QORPLMValue checked = value;
    RETURN_IF_FAILED(QORPLMCheckAttributeValue(*component.Repository(), component.Row().knowledgeType,
                                               attribute, checked));
    // Values written before a failing one stay on the component. Callers here therefore write to a
    // component that is not yet in a session space and drop it on failure.
    RETURN_IF_FAILED(component.CoreSetAttribute(QORString(attribute), checked));
  }
  return S_OK;
}

// Converts the whole list before writing, so a null parameter, even the last one, gives
// E_INVALIDARG with the component still untouched.
HRESULT WriteParameters(QORPLMComponentCore& component, const QORCkeParmList& parameters) {
  std::vector<std::pair<std::string, QORPLMValue>> values;
  for (const QORIValue_var& parameter : parameters) {
    if (!parameter) return E_INVALIDARG;
    values.emplace_back(parameter->Name().str(), parameter->Value());
  }
  return WriteValues(component, values);
}

// A name that the repository does not know gives false, as does a type without a component kind,
// so callers need no separate check that the type exists.
bool IsRepresentationType(QORPLMRepository& repository, const std::string& name) {
  const QORPLMKnowledgeType* type = nullptr;
  return SUCCEEDED(repository.GetKnowledgeType(name, type)) && type->componentKind &&
         *type->componentKind == QORPLMComponentKind::RepReference;
}

}  // namespace

bool QORPLMIsEditable(const QORPLMComponentCore& component) {
  if (component.IsRemoved() || !component.Row().editable) return false;
  const std::string& holder = component.Row().lockHolder;
  // An empty holder means no lock, and a lock held by the connected user does not stop that user's
  // own edits.
  return holder.empty() || holder == component.Repository()->GetUser();
}

// Works in stages so that it can back out: both components are made on the side, put into the
// space, noted in the edit record, and only then adopted by the reference. A new step that can
// fail belongs before the adoption.
HRESULT QORPLMAddShape(QORPLMReferenceImpl& reference, const std::string& type,
                       const std::string& displayName,
                       const std::vector<std::pair<std::string, QORPLMValue>>& values,
                       const QORCkeParmList& parameters, QORPLMRef<QORPLMRepReferenceImpl>& shape) {
  if (!IsRepresentationType(*reference.Repository(), type)) return E_INVALIDARG;
  if (!QORPLMIsEditable(reference)) return E_FAIL;
  QORPLMRef<QORPLMRepReferenceImpl> made =
      QORPLMRepReferenceImpl::Make(QORPLMStoreSeed::RepReference(reference.Row(), displayName, type),
                                   reference.Repository(), QORPLMComponentState::New);
  // Nothing refers to the new shape yet, so a failed write just lets it go. Parameters are written
  // after values, so a parameter replaces a value of the same attribute.
  RETURN_IF_FAILED(WriteValues(*made.get(), values));
  RETURN_IF_FAILED(WriteParameters(*made.get(), parameters));
  // Must be asked before the new representation instance is adopted, as it gives the place after
  // those the reference already has.
  const int64_t order = reference.NextRepInstanceOrder();
  QORPLMRef<QORPLMRepInstanceImpl> shown =
      QORPLMRepInstanceImpl::Make(QORPLMStoreSeed::RepInstance(reference.Row(), made->Row(), order),
                                  reference.Repository(), QORPLMComponentState::New, made);
  // A reference that is in no space gets its shape all the same; only the insertions are left out.
  if (QORPLMSessionSpace* space = reference.Space()) {
    RETURN_IF_FAILED(space->Insert(made.get()));
    // The shape is in the space by now, so it must leave again or it would stay there with no
    // representation instance to show it.
    if (const HRESULT hr = space->Insert(shown.get()); FAILED(hr)) {
      made->DetachFromSpace();
      return hr;
    }
  }
  // Noting may run out of memory. The reference has not adopted the pair yet, so taking both out
  // of the space is enough to keep them out of the structure.
  try {
    QORPLMEditRecord::NoteMade(made.get());
    QORPLMEditRecord::NoteMade(shown.get());
  } catch (const std::bad_alloc&) {
    made->DetachFromSpace();
    shown->DetachFromSpace();
    return E_OUTOFMEMORY;
  }
  reference.Adopt(made);
  reference.Adopt(shown);
  // Moved only after the adoption, which still needs made. The caller's shape is left as it was on
  // each failure return above.
  shape = std::move(made);
  return S_OK;
}

// --- Object operations -------------------------------------------------------

HRESULT QORCkePLMObjectOperationsServices::NewPLMObject(
    QORIType* type, const QORICkeObject_var& owner, QORIInstance* instance, QORBaseUnknown*& newObject,
    QORUnicodeString& message, bool /*refresh*/, const std::vector<QORIInstance_var>& aggregatedInstances,
    void* reserved) {
  // On success newObject is the new reference when there is no owner, else the instance placed
  // under the owner. A failure usually leaves it null, but when only the placing fails the
  // unplaced reference is returned with the error code, so callers must look at newObject even
  // after a failure.
  newObject = nullptr;
  QORPLMTypeImpl* typeImpl = QORPLMTypeOf(type);
  if (!typeImpl || typeImpl->IsEnumeration() || !instance || reserved) {
    message = QORUnicodeString("A type and an initialised instance are needed.");
    return E_INVALIDARG;
  }
  try {
    QORPLMRepository& repository = *typeImpl->Repository();
    if (!repository.IsConnected()) {
      message = QORUnicodeString("The provider " + repository.GetProvider() + " is not connected.");
      return E_FAIL;
    }
    QORPLMSessionSpace* space = nullptr;
    if (FAILED(QORPLMSessionSpace::Current(space))) {
      message = QORUnicodeString("There is no session.");
      return E_FAIL;
    }
    const QORPLMKnowledgeType* knowledgeType = nullptr;
    RETURN_IF_FAILED(repository.GetKnowledgeType(typeImpl->TypeName(), knowledgeType));
    // Only a type with a known kind other than Reference is refused; one without a component kind
    // goes on.
    if (knowledgeType->componentKind && *knowledgeType->componentKind != QORPLMComponentKind::Reference) {
      message = QORUnicodeString(typeImpl->TypeName() + " is not a type of references.");
      return E_INVALIDARG;
    }
    QORPLMReferenceImpl* ownerReference = nullptr;
    if (owner) {
      ownerReference = ReferenceOf(owner.get());
      // The owner must come from the very same repository object, compared by address, since the
      // new reference is made in the repository of its type.
      if (!ownerReference || ownerReference->Repository().get() != &repository) {
        message = QORUnicodeString("The owner is not a reference of this provider.");
        return E_INVALIDARG;
      }
    }
    // All shape types are checked before anything is made, so a wrong third type does not leave a
    // reference with two shapes behind.
    for (const QORIInstance_var& shape : aggregatedInstances) {
      QORIType_var shapeType;
      if (!shape || FAILED(shape->GetType(*shapeType.put())) || !QORPLMTypeOf(shapeType.get()) ||
          !IsRepresentationType(repository, QORPLMTypeOf(shapeType.get())->TypeName())) {
        message = QORUnicodeString("An aggregated instance is not one of a representation type.");
        return E_INVALIDARG;
      }
    }

    const auto& values = instance->Values();
    std::string name = TextOf(values, "V_Name");
    // The name is also used for the instance under the owner and for shapes without a name of
    // their own, so it must not be empty.
    if (name.empty()) name = typeImpl->TypeName();
    QORPLMRef<QORPLMReferenceImpl> made =
        QORPLMReferenceImpl::Make(QORPLMStoreSeed::Reference(name, typeImpl->TypeName()),
                                  typeImpl->Repository(), QORPLMComponentState::New);
    // The reference is not in the space yet, so returning here discards it with nothing to undo.
    if (const HRESULT hr = WriteValues(*made.get(), values); FAILED(hr)) {
      message = QORUnicodeString("The attributes of " + name + " cannot be written.");
      return hr;
    }
    QORPLMAttributeDefinition usage;
    // A composite type (a 3D part) says what the reference is used for.
    if (!knowledgeType->aggregatedTypes.empty() &&
        SUCCEEDED(repository.FindAttribute(typeImpl->TypeName(), "V_usage", usage)))
      RETURN_IF_FAILED(made->CoreSetAttribute("V_usage", QORPLMValue::String(typeImpl->TypeName())));
    // The reference goes in before its shapes, because QORPLMAddShape puts a shape into the space
    // of its reference.
    RETURN_IF_FAILED(space->Insert(made.get()));
    QORPLMEditRecord::NoteMade(made.get());
    for (const QORIInstance_var& shape : aggregatedInstances) {
      QORIType_var shapeType;
      shape->GetType(*shapeType.put());
      std::string shapeName = TextOf(shape->Values(), "V_Name");
      // With no V_Name given anywhere, a reference of type T is named T and so are its shapes.
      if (shapeName.empty()) shapeName = name;
      QORPLMRef<QORPLMRepReferenceImpl> added;
      if (const HRESULT hr = QORPLMAddShape(*made.get(), QORPLMTypeOf(shapeType.get())->TypeName(), shapeName,
                                            shape->Values(), {}, added);
          FAILED(hr)) {
        message = QORUnicodeString("The shape of " + name + " cannot be made.");
        made->DetachFromSpace();
        return hr;
      }
    }
    if (!ownerReference) {
      // The release passes the local reference count on to the caller, who must release the
      // object.
      newObject = static_cast<QORIPLMNavReference*>(made.release());
      return S_OK;
    }
    if (!QORPLMIsEditable(*ownerReference)) {
      // The reference is made already: the caller discards it.
      message = QORUnicodeString(ownerReference->Row().displayName + " is not editable.");
      newObject = static_cast<QORIPLMNavReference*>(made.release());
      return E_FAIL;
    }
    QORIPLMNavInstance_var placed;
    // The instance takes the name of the reference it places.
    if (const HRESULT hr = ownerReference->CreateInstance(made.get(), QORUnicodeString(name), *placed.put());
        FAILED(hr)) {
      message = QORUnicodeString(name + " cannot be placed under " + ownerReference->Row().displayName + ".");
      newObject = static_cast<QORIPLMNavReference*>(made.release());
      return hr;
    }
    // The instance is handed out here, not the reference: made gives up its own count on return.
    newObject = placed.release();
    return S_OK;
  } catch (const std::bad_alloc&) {
    // Any text would need memory itself, so the message is left empty.
    message = QORUnicodeString();
    return E_OUTOFMEMORY;
  }
}

HRESULT QORCkePLMObjectOperationsServices::InsertExistingPLMObject(
    QORIType* type, const QORICkeObject_var& owner, const QORICkeObject_var& item, void* reserved,
    QORBaseUnknown*& newInstance, QORUnicodeString& message, bool /*refresh*/) {
  // Stays null on every failure: unlike NewPLMObject, this method makes no reference that the
  // caller would have to discard.
  newInstance = nullptr;
  try {
    if (type || reserved) {
      message = QORUnicodeString("No type is taken for an insertion.");
      return E_INVALIDARG;
    }
    // Asked after the argument check above, so a call refused for its type or reserved argument
    // does not use up the countdown of FailInsertion.
    if (InsertionFaulted()) {
      message = QORUnicodeString("The insertion was refused.");
      return E_FAIL;
    }
    // An occurrence or instance stands for its reference, so the new instance goes under the
    // owner's reference and not under that single occurrence. A null owner or item also gives null
    // here and is refused below.
    QORPLMReferenceImpl* ownerReference = ReferenceOf(owner.get());
    QORPLMReferenceImpl* itemReference = ReferenceOf(item.get());
    if (!ownerReference || !itemReference) {
      message = QORUnicodeString("The owner and the item must be references.");
      return E_INVALIDARG;
    }
    // Looking up the reference succeeds for removed components too, so they have to be turned away
    // here.
    if (ownerReference->IsRemoved() || itemReference->IsRemoved()) {
      message = QORUnicodeString("The owner or the item was removed.");
      return E_FAIL;
    }
    if (!QORPLMIsEditable(*ownerReference)) {
      const std::string text = ownerReference->Row().displayName + " is not editable.";
      message = QORUnicodeString(text);
      QORError_var error;
      // The var takes over the count that the new object starts with, so it is not counted twice.
      // Of the refusals written in this method, only this one also pushes an error; the others
      // report by message and code.
      error.attach(
          new QORError(3, QORString(QORPLMMessageCatalog), "OwnerNotEditable", QORUnicodeString(text)));
      QORError::PushError(E_FAIL, error.get());
      return E_FAIL;
    }
    QORIPLMNavInstance_var placed;
    // The instance is named after the item, and the same item may be inserted again to get a
    // further instance.
    const HRESULT hr =
        ownerReference->CreateInstance(itemReference, itemReference->GetDisplayName(), *placed.put());
    if (FAILED(hr)) {
      message = QORUnicodeString(itemReference->Row().displayName + " cannot be placed under " +
                                 ownerReference->Row().displayName + ".");
      return hr;
    }
    newInstance = placed.release();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Makes the n-th insertion from now fail: 1 fails the next one, and 0 or less switches the hook
// off. A new call replaces a countdown that is still running.
void QORPLMStructureTestHooks::FailInsertion(int n) {
  std::lock_guard<std::mutex> lock(HookMutex());
  InsertionsBeforeFault() = n;
}

void QORPLMCountOccurrenceChildPass() { occurrenceChildPasses.fetch_add(1, std::memory_order_relaxed); }

void QORPLMCountChildrenVisited(size_t count) {
  // Adds a whole pass at once, so a pass over 50 children costs one atomic addition instead of 50.
  childrenVisited.fetch_add(static_cast<int64_t>(count), std::memory_order_relaxed);
}

void QORPLMCountInstanceOrderPass() { instanceOrderPasses.fetch_add(1, std::memory_order_relaxed); }

int64_t QORPLMStructureTestHooks::OccurrenceChildPasses() { return occurrenceChildPasses.load(); }

int64_t QORPLMStructureTestHooks::InstanceOrderPasses() { return instanceOrderPasses.load(); }

int64_t QORPLMStructureTestHooks::ChildrenVisited() { return childrenVisited.load(); }

void QORPLMCountChildIndexBuild() { childIndexBuilds.fetch_add(1, std::memory_order_relaxed); }

int64_t QORPLMStructureTestHooks::ChildIndexBuilds() { return childIndexBuilds.load(); }

// The counters are cleared one after another, not as a unit. Call this while no other thread is
// counting, or some totals may start above zero.
void QORPLMStructureTestHooks::Reset() {
  FailInsertion(0);
  FailListing(0);
  FailEditNote(0);
  SetMaxOccurrences(0);
  occurrenceChildPasses.store(0);
  instanceOrderPasses.store(0);
  childrenVisited.store(0);
  childIndexBuilds.store(0);
}

// --- Editability and editor helper -------------------------------------------

HRESULT QORPLMEditabilityServices::GetEditabilityStatus(const std::vector<QORBaseUnknown_var>& objects,
                                                        std::vector<bool>& editable, void* /*errors*/) {
  // The caller's list is filled only at the end, from a local one, so a null object in the middle
  // of the input leaves it empty and not half filled.
  editable.clear();
  if (objects.empty()) return E_INVALIDARG;
  std::vector<bool> flags;
  bool all = true;
  for (const QORBaseUnknown_var& object : objects) {
    if (!object) return E_INVALIDARG;
    QORBaseUnknown_var component = object;
    // The var asks the object for the occurrence interface and is null when the object has none;
    // such an object is then judged directly.
    if (const QORIPLMNavOccurrence_var occurrence{object.get()}) {
      // An occurrence answers for what it shows: its instance, or the root reference.
      QORIPLMNavInstance_var instance;
      // Compared with S_OK and not tested with SUCCEEDED, so any other success code also leads to
      // the reference.
      if (occurrence->GetInstance(*instance.put()) == S_OK) {
        component = QORBaseUnknown_var(instance.get());
      } else {
        QORIPLMNavReference_var reference;
        occurrence->GetReference(*reference.put());
        component = QORBaseUnknown_var(reference.get());
      }
    }
    const QORPLMComponentCore* core = QORPLMCoreOf(component.get());
    // An object with no component behind it counts as not editable; it does not make the call
    // fail.
    const bool flag = core && QORPLMIsEditable(*core);
    flags.push_back(flag);
    all = all && flag;
  }
  editable = std::move(flags);
  // Both codes pass SUCCEEDED, so a caller must compare with S_OK to learn that all are editable.
  // One editable and one locked object give {true, false} and S_FALSE.
  return all ? S_OK : S_FALSE;
}

HRESULT QORLPEditorHelper::GetReference(const QORBaseUnknown_var& object, void** reference, const IID& iid) {
  return QORAuthEditorHelper::GetReference(object, reference, iid);
}

// --- Extensions ----------------------------------------------------------------

HRESULT QORPLMAggregatedRepresentations::CreateRepresentation(QORIType* type,
                                                              const QORCkeParmList& parameters,
                                                              const QORString& documentType,
                                                              QORIPLMNavRepReference*& representation) {
  representation = nullptr;
  // The extension holds no state of its own: GetImpl leads to the object it extends, which must be
  // a reference here.
  QORPLMReferenceImpl* reference = QORPLMImplOf<QORPLMReferenceImpl>(GetImpl());
  QORPLMTypeImpl* typeImpl = QORPLMTypeOf(type);
  if (!reference || !typeImpl || typeImpl->IsEnumeration() ||
      documentType.str() != PLMIAggregatedRepresentations::kPartDocumentType)
    return E_INVALIDARG;
  try {
    QORPLMRef<QORPLMRepReferenceImpl> made;
    // There is no instance to take values from, so the shape is named after the reference and gets
    // only the parameters as attributes.
    RETURN_IF_FAILED(
        QORPLMAddShape(*reference, typeImpl->TypeName(), reference->Row().displayName, {}, parameters, made));
    representation = QORPLMHandOut<QORIPLMNavRepReference>(made.get());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Differs from the form that takes a type in that the instance also supplies attributes and,
// through V_Name, the name. A parameter of the same attribute still wins over the instance's
// value, as it is written later.
HRESULT QORPLMAggregatedRepresentations::CreateRepresentation(QORIInstance* instance,
                                                              const QORCkeParmList& parameters,
                                                              const QORString& documentType,
                                                              QORIPLMNavRepReference*& representation) {
  representation = nullptr;
  QORPLMReferenceImpl* reference = QORPLMImplOf<QORPLMReferenceImpl>(GetImpl());
  QORIType_var type;
  if (!reference || !instance || FAILED(instance->GetType(*type.put())) || !QORPLMTypeOf(type.get()) ||
      documentType.str() != PLMIAggregatedRepresentations::kPartDocumentType)
    return E_INVALIDARG;
  try {
    std::string name = TextOf(instance->Values(), "V_Name");
    if (name.empty()) name = reference->Row().displayName;
    QORPLMRef<QORPLMRepReferenceImpl> made;
    // Whether the type is one of representations is left to QORPLMAddShape, which answers
    // E_INVALIDARG if not.
    RETURN_IF_FAILED(QORPLMAddShape(*reference, QORPLMTypeOf(type.get())->TypeName(), name,
                                    instance->Values(), parameters, made));
    representation = QORPLMHandOut<QORIPLMNavRepReference>(made.get());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void* QORPLMAggregatedRepresentations::QueryOwnInterface(const IID& iid) {
  // The cast matters because the result is a void*: the asker reads it back as this interface, so
  // it must point to exactly that base. The other extensions below follow the same pattern.
  if (iid == IID_PLMIAggregatedRepresentations) return static_cast<PLMIAggregatedRepresentations*>(this);
  return PLMIAggregatedRepresentations::QueryOwnInterface(iid);
}

HRESULT QORPLMProducts::RemoveProduct(QORIPLMProducts* instance) {
  // Instances carry this extension too, so that they can be passed as the argument, but the call
  // itself must be made on the reference that owns them.
  QORPLMReferenceImpl* reference = QORPLMImplOf<QORPLMReferenceImpl>(GetImpl());
  if (!reference || !instance) return E_FAIL;
  // Asks the argument for its instance interface; passing the products interface of a reference
  // therefore ends in E_FAIL.
  const QORIPLMNavInstance_var removed(instance);
  if (!removed) return E_FAIL;
  return reference->RemoveInstance(removed.get());
}

void* QORPLMProducts::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMProducts) return static_cast<QORIPLMProducts*>(this);
  return QORIPLMProducts::QueryOwnInterface(iid);
}

HRESULT QORPLMRepInstances::RemoveRepInstance(QORIPrdRepInstance* repInstance) {
  QORPLMReferenceImpl* reference = QORPLMImplOf<QORPLMReferenceImpl>(GetImpl());
  QORPLMRepInstanceImpl* found =
      repInstance ? QORPLMImplOf<QORPLMRepInstanceImpl>(repInstance->GetImpl()) : nullptr;
  // The representation instance must belong to this very reference, and removing it a second time
  // fails.
  if (!reference || !found || found->Owner() != reference || found->IsRemoved() || reference->IsRemoved())
    return E_FAIL;
  try {
    // Noted before anything changes, so running out of memory here leaves the representation
    // instance as it was.
    QORPLMEditRecord::NoteRemoved(found);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Read before MarkRemoved, since marking may change the state.
  const bool neverSaved = found->State() == QORPLMComponentState::New;
  // A saved representation instance stays in the reference's list with this mark, so code that
  // goes through the list must test IsRemoved, as ListInstancesOfRefUnder does.
  found->MarkRemoved();
  // Never saved: there is nothing to remove in the store. A recorded edit
  // may still be taken back: the record lets it go once it is kept.
  if (neverSaved && !QORPLMEditRecord::Recording()) reference->Drop(found);
  return S_OK;
}

void* QORPLMRepInstances::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMRepInstances) return static_cast<QORIPLMRepInstances*>(this);
  return QORIPLMRepInstances::QueryOwnInterface(iid);
}

void* QORPLMPrdRepInstance::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPrdRepInstance) return static_cast<QORIPrdRepInstance*>(this);
  return QORIPrdRepInstance::QueryOwnInterface(iid);
}

HRESULT QORPLMMovable::SetAbsPosition(const QORMathTransformation& position) {
  // Null when the extended object is not an instance, which is then refused because only instances
  // have a position to set.
  const QORIPLMNavInstance_var instance(GetImpl());
  if (!instance) return E_FAIL;
  // The coefficients go to the instance unchanged; no position of an owner is combined with them
  // here.
  return instance->SetPosition(position.GetCoef());
}

void* QORPLMMovable::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIMovable) return static_cast<QORIMovable*>(this);
  return QORIMovable::QueryOwnInterface(iid);
}
