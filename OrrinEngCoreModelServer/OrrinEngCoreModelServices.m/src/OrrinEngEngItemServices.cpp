/*
 * Creates, inserts, places and deletes engineering items and their representations in the product
 * structure of the session. Creation and insertion first settle what is to be made, then change
 * the owner's reference, and synchronise the owner's occurrences after that, because the path of a
 * new instance is built from its child occurrence. SynchronizeMade takes new instances out again
 * when the occurrences cannot follow. Deletion finds the father of each element, removes the
 * element from the father's reference, and then synchronises. When creating or inserting, S_FALSE
 * tells of a refusal recorded in the error manager.
 */
#include "OrrinEngEngItemServices.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <unordered_set>

#include "JSONStreams.h"
#include "OrrinEngAttributesServices.h"
#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngPlacement.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "PLMIAggregatedRepresentations.h"
#include "QORCkeGlobalFunctions.h"
#include "QORCkeObjectAttrReadServices.h"
#include "QORCkePLMNavPublicServices.h"
#include "QORCkePLMNavServices.h"
#include "QORCkePLMObjectOperationsServices.h"
#include "QORCkeTypeProtectedServices.h"
#include "QORContractProgException.h"
#include "QORError.h"
#include "QORGlobalFunctions.h"
#include "QORIMovable.h"
#include "QORIPLMComponent.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMProducts.h"
#include "QORIPLMRepInstances.h"
#include "QORLPEditorHelper.h"
#include "QORLPVornixServices.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QOROmxEventSource.h"
#include "QORPLMEditabilityServices.h"
#include "QORPLMLoadRecord.h"
#include "QORPathElement.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// Three matrix vectors of three coefficients and a translation of three: 9 + 3 = 12.
constexpr size_t kPositionSize = 12;

// The scale that a design range names; null for 0, which writes none.
const char* ScaleName(int designRange) {
  // Only 0 gives null. The default takes 1 and whatever lies outside 0 to 6, so 1, 9 and -3 all
  // give "NormalScale".
  switch (designRange) {
    case 0:
      return nullptr;
    case 2:
      return "LargeScale";
    case 3:
      return "ExtraLargeScale";
    case 4:
      return "SmallScale";
    case 5:
      return "ExtraSmallScale";
    case 6:
      return "NanometricScale";
    default:
      return "NormalScale";
  }
}

// "V_Scale" for a design range, from the dictionary's "V_ScaleEnum"; null
// for a range of 0 or when the value cannot be made.
QORIValue_var ScaleValue(QORICkeVolatileFactory* factory, QORITypeDictionary* dictionary, int designRange) {
  const char* scale = ScaleName(designRange);
  if (!scale || !factory || !dictionary) return nullptr;
  QORIType_var enumeration;
  if (FAILED(dictionary->FindType("V_ScaleEnum", *enumeration.put())) || !enumeration) return nullptr;
  QORIValue_var value;
  // Callers judge by the value and not by a code: a null one makes them leave "V_Scale" alone.
  factory->CreateEnumValue(enumeration.get(), "V_Scale", scale, *value.put());
  return value;
}

// Gives null without a factory, so a caller can skip the attribute with a plain test of the value.
QORIValue_var StringValue(QORICkeVolatileFactory* factory, const char* name, const QORUnicodeString& text) {
  QORIValue_var value;
  if (factory) factory->CreateString(name, text, *value.put());
  return value;
}

// An options text is read only when it is a JSON object.
bool ParseOptions(const QORUnicodeString& options, JSON::JIStream& parsed) {
  return parsed.Parse(options, true);
}

// The reference of the path's occurrence nearest the leaf.
QORIPLMNavOccurrence_var OccurrenceOf(QORPathElement* path) {
  return path ? QORIPLMNavOccurrence_var(path->FindElement(IID_QORIPLMNavOccurrence).get()) : nullptr;
}

// A null occurrence gives a null reference, so ReferenceOf(OccurrenceOf(path)) can be chained and
// tested once at the end, even for a null path.
QORIPLMNavReference_var ReferenceOf(const QORIPLMNavOccurrence_var& occurrence) {
  QORIPLMNavReference_var reference;
  if (occurrence) occurrence->GetReference(*reference.put());
  return reference;
}

// The clone of ownerPath extended by child; null when memory runs out.
QORPathElement* ChildPath(QORPathElement* ownerPath, QORIPLMNavOccurrence* child) {
  // Working on a clone leaves ownerPath as it was, so one owner path can serve for each of several
  // new siblings. The caller owns the path returned.
  QORPathElement_var path = ownerPath->Clone();
  if (!path || FAILED(path->AddChildElement(child))) return nullptr;
  return path.release();
}

bool IsPlacement(const std::vector<double>& position) {
  // Checked before the copy, which writes into an array of exactly twelve and would run past its
  // end with a longer position.
  if (position.size() != kPositionSize) return false;
  std::array<double, kPositionSize> coefficients{};
  std::copy(position.begin(), position.end(), coefficients.begin());
  return OrrinEngIsPlacement(coefficients);
}

// Brings the owner's occurrences up to date with instances just made under
// ownerReference. When that fails (the host cannot hold the occurrences they
// bring, or memory runs out), the instances are taken out again and the
// owner's tree brought back, so that no half-shown subtree stays, and the
// synchronisation's code ends the creation: nothing then asks the tree again.
HRESULT SynchronizeMade(const QORIPLMNavOccurrence_var& ownerOccurrence, QORBaseUnknown* ownerReference,
                        const std::vector<QORBaseUnknown_var>& made) {
  OrrinEngCoreModelHelper helper;
  const HRESULT synchronized = helper.Synchronize(ownerOccurrence.get());
  if (SUCCEEDED(synchronized)) return S_OK;
  if (const QORIPLMProducts_var owner{ownerReference}) {
    for (const QORBaseUnknown_var& instance : made) {
      if (const QORIPLMProducts_var product{instance.get()}) owner->RemoveProduct(product.get());
    }
  }
  // The outcome of this second pass is not looked at: the caller gets the code of the first
  // failure, even when the tree could be brought back.
  helper.Synchronize(ownerOccurrence.get());
  return synchronized;
}

void RecordMessage(OrrinSessionErrorMgr* errors, const QORUnicodeString& message) {
  if (errors) errors->AddError(0, QORString(), QORString(), message, QORUnicodeString());
}

}  // namespace

// Settles the options and the type, prepares the attribute values of a new reference, and lets
// NewPLMObject make the object: a root when ownerPath is null, otherwise an instance under the
// owner's reference. When NewPLMObject refuses, the message is recorded and S_FALSE returned if
// there is an error manager, and E_FAIL is returned if there is none.
HRESULT OrrinEngEngItemServices::CreateEngItem(const QORUnicodeString& names, const QORUnicodeString& options,
                                               QORPathElement* ownerPath, QORPathElement*& itemPath,
                                               QORUnicodeString& physicalId, OrrinSessionErrorMgr* errors,
                                               int designRange) {
  OrrinISessionServerManager_var manager;
  OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (!manager) return E_FAIL;
  // A root item can only be created in an empty session.
  if (!ownerPath && !manager->GetRootsBag()->IsEmpty()) return E_FAIL;

  JSON::JIStream parsedOptions;
  const bool hasOptions = !options.IsEmpty();
  if (hasOptions && !ParseOptions(options, parsedOptions)) return E_INVALIDARG;
  const bool create3DPart = hasOptions && parsedOptions.ReadBoolean("create3DPart");
  std::vector<double> position;
  // A position places an instance under its owner, so for a root item it is not even read, and a
  // malformed one goes unnoticed there.
  if (hasOptions && ownerPath) {
    position = parsedOptions.ReadDoubles("position");
    // An empty position places nothing; any other count than twelve is refused.
    if (!position.empty() && position.size() != kPositionSize) return E_INVALIDARG;
    if (!position.empty() && !IsPlacement(position)) {
      OrrinEngRecordRefusedPlacement(errors);
      return E_INVALIDARG;
    }
  }

  QORIType_var type;
  if (FAILED(QORCkePLMNavPublicServices::RetrieveKnowledgeType(create3DPart ? "3DPart" : "ZorpReference",
                                                               *type.put())) ||
      !type)
    return E_FAIL;

  QORIPLMNavOccurrence_var ownerOccurrence;
  QORICkeObject_var ownerObject;
  if (ownerPath) {
    // The new instance is made under the reference, while the occurrence is kept for the
    // synchronisation and for finding the child afterwards.
    ownerOccurrence = OccurrenceOf(ownerPath);
    const QORIPLMNavReference_var ownerReference = ReferenceOf(ownerOccurrence);
    ownerObject = QORICkeObject_var(ownerReference.get());
    if (!ownerObject) return E_FAIL;
  }

  QORICkeVolatileFactory* factory = QORCkeGlobalFunctions::GetVolatileFactory();
  QORITypeDictionary* dictionary = QORGlobalFunctions::GetTypeDictionary();
  QORIInstance_var referenceInstance;
  std::vector<QORIInstance_var> aggregated;
  if (create3DPart) {
    // A 3D part is made of two objects, so its type has to aggregate exactly two types in this
    // order: "ZorpReference", then "3DShape". Each is initialised on its own; the first becomes
    // the main instance and the second travels in aggregated.
    std::vector<QORIType_var> parts;
    if (FAILED(QORCkeTypeProtectedServices::AccessListOfAggregatedTypes(type.get(), parts)) ||
        parts.size() != 2)
      return E_FAIL;
    const QORIType_var referenceType = parts[0]->Name().str() == "ZorpReference" ? parts[0] : nullptr;
    const QORIType_var shapeType = parts[1]->Name().str() == "3DShape" ? parts[1] : nullptr;
    if (!referenceType || FAILED(QORCkePLMNavServices::InitializeAttributesWithBusinessLogic(
                              referenceType.get(), nullptr, *referenceInstance.put())))
      return E_FAIL;
    QORIInstance_var shapeInstance;
    if (!shapeType || FAILED(QORCkePLMNavServices::InitializeAttributesWithBusinessLogic(
                          shapeType.get(), nullptr, *shapeInstance.put())))
      return E_FAIL;
    // A null value leaves the attribute as the initialisation set it. The same design range is
    // written to the reference further down, so the part and its shape agree.
    if (const QORIValue_var scale = ScaleValue(factory, dictionary, designRange))
      shapeInstance->SetValue("V_Scale", scale.get());
    // The name goes to the shape that is made together with the part; a plain item gets its
    // representation's name through CreateShapeRepresentation instead.
    const QORUnicodeString representationName = parsedOptions.ReadString("representationName");
    if (factory && !representationName.IsEmpty()) {
      if (const QORIValue_var name = StringValue(factory, "V_Name", representationName))
        shapeInstance->SetValue("V_Name", name.get());
    }
    // The shape is moved away here, so its attributes have to be set before this line.
    aggregated.push_back(std::move(shapeInstance));
  } else if (FAILED(QORCkePLMNavServices::InitializeAttributesWithBusinessLogic(type.get(), nullptr,
                                                                                *referenceInstance.put()))) {
    return E_FAIL;
  }

  JSON::JIStream parsedNames;
  // Parsed before NewPLMObject runs, so names that cannot be read end the call with nothing made.
  if (!parsedNames.Parse(names, true)) return E_FAIL;
  OrrinEngAttributesServices::SetStringAttribute(QORICkeObject_var(referenceInstance.get()), "V_Name",
                                                 parsedNames.ReadString("engItemVersionName"));
  if (const QORIValue_var scale = ScaleValue(factory, dictionary, designRange))
    referenceInstance->SetValue("V_Scale", scale.get());

  QORBaseUnknown_var made;
  QORUnicodeString message;
  {
    QORBaseUnknown* newObject = nullptr;
    const HRESULT hr = QORCkePLMObjectOperationsServices::NewPLMObject(
        type.get(), ownerObject, referenceInstance.get(), newObject, message, true, aggregated);
    // Attached before hr is tested, because a creation that fails may still hand out an object,
    // which then has to be released and removed.
    made.attach(newObject);
    if (FAILED(hr)) {
      if (made) {
        // A partial object leaves the session at once.
        QOROmbLifeCycleRootsBag discarded;
        // A bag of its own lets EmptyAll drop this one object without touching the roots bag of
        // the session.
        discarded.Insert(made.get());
        discarded.EmptyAll();
      }
      if (!errors) return E_FAIL;
      RecordMessage(errors, message);
      // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK or look in errors to learn
      // that nothing was made; itemPath and physicalId are untouched.
      return S_FALSE;
    }
  }

  QORBaseUnknown_var item;
  QORICkeObject_var newInstance;
  // What NewPLMObject hands out is read differently in the two cases: as the reference itself
  // without an owner, as the instance with one. Either way item ends up as the reference, the
  // object whose physical id is answered and which may receive a representation.
  if (!ownerPath) {
    const QORIPLMNavReference_var reference(made.get());
    if (!reference) return E_FAIL;
    manager->GetRootsBag()->Insert(reference.get());
    item = QORBaseUnknown_var(reference.get());
  } else {
    const QORIPLMNavInstance_var instance(made.get());
    if (!instance) return E_FAIL;
    QORIPLMNavReference_var reference;
    instance->GetReferenceInstanceOf(*reference.put());
    if (!QORICkeObject_var(reference.get())) return E_FAIL;
    item = QORBaseUnknown_var(reference.get());
    newInstance = QORICkeObject_var(instance.get());
  }

  if (const QORIPLMComponent_var component{item.get()})
    OrrinEngOpenSaveServices::GetPhysicalId(component.get(), physicalId);

  // By now position is either empty or twelve checked numbers, and newInstance is null for a root,
  // so only an owned item that came with a position is moved.
  if (position.size() == kPositionSize && newInstance) SetInstancePosition(newInstance, position);

  // A 3D part was made with its shape, so "createRepresentation" counts only for a plain item.
  if (!create3DPart && hasOptions && ReadBooleanOption(options, "createRepresentation")) {
    if (FAILED(CreateShapeRepresentation(QORICkeObject_var(item.get()), designRange,
                                         parsedOptions.ReadString("representationName"))))
      return E_FAIL;
  }

  // A root item is answered by its physical id alone, and itemPath stays as the caller passed it.
  if (!ownerPath) return S_OK;
  RETURN_IF_FAILED(
      SynchronizeMade(ownerOccurrence, ownerObject.get(), {QORBaseUnknown_var(newInstance.get())}));

  // Found by its instance, not among every sibling.
  QORIPLMNavOccurrence_var child;
  // Without a child occurrence the call still succeeds but sets no path, so a caller must be ready
  // for a created item whose itemPath is unset.
  if (ownerOccurrence->FindChildOccurrence(QORIPLMNavInstance_var(newInstance.get()).get(), *child.put()) == S_OK)
    itemPath = ChildPath(ownerPath, child.get());
  return S_OK;
}

// Makes the representation in one of two ways. Without a name it is created straight from the
// "Design" discipline; with one, a "3DShape" instance is prepared first, because "V_Name" has to
// be set on an instance before the creation takes it. Usage, nature and scale are passed as
// parameters in both cases.
HRESULT OrrinEngEngItemServices::CreateShapeRepresentation(const QORICkeObject_var& reference,
                                                           int designRange, const QORUnicodeString& name) {
  QORICkeVolatileFactory* factory = QORCkeGlobalFunctions::GetVolatileFactory();
  QORCkeParmList parameters;
  if (factory) {
    parameters.push_back(StringValue(factory, "V_usage", "Internal3DShape"));
    parameters.push_back(StringValue(factory, "V_nature", "Definition"));
    if (QORIValue_var scale = ScaleValue(factory, QORGlobalFunctions::GetTypeDictionary(), designRange))
      parameters.push_back(std::move(scale));
  }
  QORIType_var discipline;
  if (FAILED(
          QORCkeTypeProtectedServices::RetrieveDisciplineTypeFromAttributeValue("Design", *discipline.put())))
    return E_FAIL;
  const PLMIAggregatedRepresentations_var representations(reference.get());
  if (!representations) return E_FAIL;

  QORIPLMNavRepReference_var representation;
  HRESULT hr = E_FAIL;
  if (name.IsEmpty()) {
    hr = representations->CreateRepresentation(discipline.get(), parameters,
                                               PLMIAggregatedRepresentations::kPartDocumentType,
                                               *representation.put());
  } else {
    QORIType_var shapeType;
    QORIInstance_var shape;
    if (FAILED(QORCkePLMNavPublicServices::RetrieveKnowledgeType("3DShape", *shapeType.put())) ||
        FAILED(QORCkePLMNavServices::InitializeAttributesWithBusinessLogic(shapeType.get(), nullptr,
                                                                           *shape.put())))
      return E_FAIL;
    if (const QORIValue_var value = StringValue(factory, "V_Name", name))
      shape->SetValue("V_Name", value.get());
    hr = representations->CreateRepresentation(
        shape.get(), parameters, PLMIAggregatedRepresentations::kPartDocumentType, *representation.put());
  }
  if (FAILED(hr) || !representation) return E_FAIL;

  OrrinISessionServerManager_var manager;
  OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  // The event only tells listeners of a representation that already exists: without a manager, a
  // source or an active event, the creation still counts as successful.
  if (manager) {
    QOROmxEventSource* source = manager->GetLifecycleEventSource();
    if (source && source->IsEventActive(OrrinRepresentationCreatedEvent))
      source->Emit(OrrinRepresentationCreatedEvent, QOREventArgument::Object(representation.get()));
  }
  return S_OK;
}

HRESULT OrrinEngEngItemServices::CreateRepresentation(QORPathElement* path, int designRange,
                                                      QORUnicodeString name) {
  const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(path);
  if (!occurrence) return E_INVALIDARG;
  const QORIPLMNavReference_var held = ReferenceOf(occurrence);
  const QORICkeObject_var reference(held.get());
  if (!reference) return E_FAIL;
  // An item whose "V_usage" cannot be read is refused as well, because the test for a 3D part
  // below depends on it.
  QORICkeInst_var usage;
  if (FAILED(QORCkeObjectAttrReadServices::GetValue(reference, "V_usage", usage)) || !usage) return E_FAIL;
  // A 3D part has its shape already.
  if (usage->AsString().str() == "3DPart") return E_FAIL;
  RETURN_IF_FAILED(CreateShapeRepresentation(reference, designRange, name));
  OrrinEngCoreModelHelper helper;
  // A synchronisation that fails ends the creation with its code; the
  // command then takes the representation out again.
  RETURN_IF_FAILED(helper.Synchronize(occurrence.get()));
  return S_OK;
}

// Inserts one or more instances of a single item under the owner's reference. The item comes from
// an id, looked up in the session and loaded when it is not there, or from the selected path. The
// checks on the count, the size of the answer and the positions come before the first insertion,
// so a request they refuse leaves the owner unchanged. The instances are then inserted one by one,
// synchronised together and answered by their paths.
HRESULT OrrinEngEngItemServices::CreateEngInstance(QORPathElement* ownerPath, const QORUnicodeString& options,
                                                   const QORUnicodeString& itemVersionId,
                                                   QORPathElement* selectionPath,
                                                   std::vector<QORPathElement*>& newPaths,
                                                   OrrinSessionErrorMgr* errors) {
  const bool hasId = !itemVersionId.IsEmpty();
  // Exactly one source is allowed: the two sides are equal when id and selection are both given
  // (true == true) or both missing (false == false).
  if (!ownerPath || hasId == (selectionPath != nullptr)) return E_INVALIDARG;
  const QORIPLMNavOccurrence_var ownerOccurrence = OccurrenceOf(ownerPath);
  if (!ownerOccurrence) return E_INVALIDARG;
  const QORIPLMNavReference_var ownerReference = ReferenceOf(ownerOccurrence);
  const QORICkeObject_var ownerObject(ownerReference.get());
  if (!ownerObject) return E_FAIL;

  const bool hasOptions = !options.IsEmpty();
  JSON::JIStream parsedOptions;
  if (hasOptions && !ParseOptions(options, parsedOptions)) return E_INVALIDARG;

  // What a failure before any insertion answers.
  const auto failedLookup = [errors] { return errors && errors->HasErrors() ? S_FALSE : E_FAIL; };
  // The item loaded beside the open model, let go again (and the load modes
  // its load changed in the model given back) unless an instance of it was
  // made: a command that fails leaves the open model as it was.
  struct LoadBeside {
    QORPLMLoadRecord record;
    QOROmbLifeCycleRootsBag bag;
    // Starts as false, so that each early return after the load undoes it through the destructor;
    // it is set once, after the insertion loop.
    bool kept = false;
    ~LoadBeside() {
      if (!kept) record.UndoLoads(bag);
    }
  } load;
  std::vector<QORBaseUnknown_var> created;
  QORBaseUnknown_var found;
  if (hasId) {
    QORBaseUnknown_var loaded;
    // A component already in the session is used as it is, and "openOptions" then has no effect;
    // only a miss leads to a load.
    if (SUCCEEDED(OrrinEngOpenSaveServices::SearchComponentInSession(itemVersionId, IID_QORIPLMNavReference,
                                                                     loaded.put_void())) &&
        loaded) {
      found = loaded;
    } else {
      QORUnicodeString openOptions;
      // The options of the load are turned back into text, the form OpenPLMObjectWithBag takes; a
      // missing or null key leaves that text empty.
      if (hasOptions && !IsOptionAbsent(options, "openOptions"))
        openOptions = JSON::JOStream(parsedOptions.ReadObject("openOptions")).Stringify();
      QORBaseUnknown* opened = nullptr;
      QORUnicodeString foundId;
      bool alreadyOpen = false;
      // The load is given load.bag and not the roots bag of the session, which is what lets
      // LoadBeside undo it later.
      const HRESULT hr = OrrinEngOpenSaveServices::OpenPLMObjectWithBag(
          itemVersionId, openOptions, load.bag, &opened, foundId, alreadyOpen, errors, false);
      QORBaseUnknown_var root;
      root.attach(opened);
      // Recorded errors count as a failure even when hr is a success. The answer is then S_FALSE,
      // since errors already explains it, or E_FAIL when nothing was recorded.
      if (FAILED(hr) || (errors && errors->HasErrors())) return failedLookup();
      if (!root) return E_FAIL;
      found = root;
    }
  } else {
    // One test covers a selection without an occurrence and an occurrence without a reference.
    const QORIPLMNavReference_var reference = ReferenceOf(OccurrenceOf(selectionPath));
    if (!reference) return E_FAIL;
    found = QORBaseUnknown_var(reference.get());
  }
  const QORICkeObject_var item(found.get());
  if (!item) return E_FAIL;

  QORIPLMNavReference_var reference;
  QORLPEditorHelper::GetReference(found, reference.put_void(), IID_QORIPLMNavReference);
  if (!reference) return E_FAIL;
  // Only S_OK means embedded here; with another code the insertion goes on.
  if (QORLPVornixServices::IsEmbeddedComponent(reference.get()) == S_OK) {
    if (errors)
      errors->AddError(0, QORString(), "ECInsertNotSupported",
                       QORUnicodeString("Inserting an Embedded Component is not allowed."),
                       QORUnicodeString());
    return E_FAIL;
  }

  // A missing or null "nbInstances" means one instance, while a given value below 1, such as 0 or
  // -2, is refused.
  int nbInstances = 1;
  if (hasOptions && !IsOptionAbsent(options, "nbInstances"))
    nbInstances = parsedOptions.ReadInteger("nbInstances");
  if (nbInstances < 1) return E_FAIL;
  // A request the owner cannot hold is refused before anything is made, rather
  // than after filling the owner up.
  // Counting removed instances too bounds the live ones without listing
  // them; they are listed only near the limit.
  int32_t live = ownerReference->CountInstances();
  // If the limit were 100, with 95 counted and 10 asked for, 10 > 5 would lead to the listing;
  // were only 80 of them live, 10 > 20 would be false in the second test and the request would
  // pass. Subtracting from the limit, instead of adding to nbInstances, keeps a huge request from
  // overflowing.
  if (nbInstances > QORPLMMaxInstancesPerReference - live) {
    QORListPtrQORIPLMComponent existing;
    ownerReference->ListInstances(existing);
    live = existing.Size();
  }
  if (nbInstances > QORPLMMaxInstancesPerReference - live) {
    if (errors)
      errors->AddError(0, QORString(), "TooManyInstances",
                       QORUnicodeString("nbInstances asks for " + std::to_string(nbInstances) +
                                        " instances; the owner can hold " +
                                        std::to_string(QORPLMMaxInstancesPerReference - live) +
                                        " more."),
                       QORUnicodeString());
    return E_INVALIDARG;
  }

  // Each new instance is answered by its whole path: the answer holds no more
  // path elements than the host may hold occurrences.
  const size_t answered = static_cast<size_t>(nbInstances) * (static_cast<size_t>(ownerPath->GetSize()) + 1);
  if (answered > QORPLMMaxOccurrences()) {
    if (errors)
      errors->AddError(0, QORString(), "AnswerTooLarge",
                       QORUnicodeString("The answer would name the new instances with more than " +
                                        std::to_string(QORPLMMaxOccurrences()) + " path elements"),
                       QORUnicodeString());
    return E_OUTOFMEMORY;
  }

  const bool positioned = hasOptions && !IsOptionAbsent(options, "position");
  std::vector<std::vector<double>> positions;
  if (positioned) {
    // One entry of twelve numbers per instance, checked before anything is made.
    const std::vector<JSON::JIStream> entries = parsedOptions.ReadObjects("position");
    // Surplus entries are tolerated and never read: for 2 instances, three entries pass and one
    // does not.
    if (entries.size() < static_cast<size_t>(nbInstances)) return E_INVALIDARG;
    for (int i = 0; i < nbInstances; ++i) {
      positions.push_back(entries[i].ReadDoubles("value"));
      // Stricter than in CreateEngItem: there an empty position places nothing, here an entry with
      // no numbers is refused.
      if (positions.back().size() != kPositionSize) return E_INVALIDARG;
      if (!IsPlacement(positions.back())) {
        OrrinEngRecordRefusedPlacement(errors);
        return E_INVALIDARG;
      }
    }
  }

  HRESULT hr = S_OK;
  // S_FALSE passes SUCCEEDED, so a recorded refusal does not stop the insertions that remain,
  // while E_FAIL and E_OUTOFMEMORY do.
  for (int i = 1; i <= nbInstances && SUCCEEDED(hr); ++i) {
    QORBaseUnknown* inserted = nullptr;
    QORUnicodeString message;
    hr = QORCkePLMObjectOperationsServices::InsertExistingPLMObject(nullptr, ownerObject, item, nullptr,
                                                                    inserted, message, true);
    QORBaseUnknown_var newInstance;
    newInstance.attach(inserted);
    QORError_var lastError;
    // The last error is taken for this insertion alone: CleanErrors at the end of each round keeps
    // it from being reported again for the next one.
    lastError.attach(QORError::QORGetLastError(hr));
    // The object handed out decides, not hr: whatever was made is noted in created, so that
    // SynchronizeMade can take it out again.
    if (newInstance) {
      created.push_back(newInstance);
      // The loop counts from 1 and positions from 0, so the first instance takes positions[0].
      if (positioned) SetInstancePosition(QORICkeObject_var(newInstance.get()), positions[i - 1]);
    } else if (hr == E_OUTOFMEMORY) {
      // No refusal of this insertion to report and go on from: the creation
      // ends, and the command takes out what it made.
      QORError::CleanErrors();
      break;
    } else if (!errors) {
      // A refusal that cannot be recorded must not pass unseen, so it becomes a failure and ends
      // the loop.
      hr = E_FAIL;
    } else {
      if (lastError)
        errors->AddError(lastError.get(), QORUnicodeString());
      else
        RecordMessage(errors, message);
      hr = S_FALSE;
    }
    QORError::CleanErrors();
  }

  // The instances made hold the item: what they need stays loaded.
  load.kept = !created.empty();
  // Another code, S_FALSE included, skips both the synchronisation and the paths, and newPaths
  // stays as it came.
  if (hr == S_OK) {
    RETURN_IF_FAILED(SynchronizeMade(ownerOccurrence, ownerObject.get(), created));
    // Room first: a path made is never dropped by a failed append.
    try {
      newPaths.reserve(newPaths.size() + created.size());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // Each found by its instance, not among every sibling: new instances
    // follow every other in the order they were made.
    for (const QORBaseUnknown_var& c : created) {
      // An instance without a child occurrence or a path is skipped, so newPaths can grow by fewer
      // entries than were created. Each entry carries a reference that the caller has to release.
      QORIPLMNavOccurrence_var child;
      if (ownerOccurrence->FindChildOccurrence(QORIPLMNavInstance_var(c.get()).get(), *child.put()) != S_OK)
        continue;
      if (QORPathElement* path = ChildPath(ownerPath, child.get())) newPaths.push_back(path);
    }
  }
  return hr;
}

HRESULT OrrinEngEngItemServices::SetInstancePosition(const QORICkeObject_var& instance,
                                                     const std::vector<double>& position) {
  // Only the count is checked here. CreateEngItem and CreateEngInstance have both run IsPlacement
  // before they call, and a new caller needs to do the same.
  if (position.size() != kPositionSize) return E_INVALIDARG;
  // The vectors (1,0,0), (0,1,0) and (0,0,1), then a zero translation. The comparison below is
  // exact, so a translation of 1e-9 is still written to the instance.
  static constexpr double kIdentity[kPositionSize] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // The identity leaves the instance where the platform put it.
  if (std::equal(position.begin(), position.end(), kIdentity)) return S_OK;
  const QORIMovable_var movable(instance.get());
  // An instance that cannot be moved is treated as a broken assumption and not as bad input, so it
  // is raised instead of returned as a code.
  if (!movable) RaiseContractFailure("AssertionFailed:movable", "OrrinEngEngItemServices", __LINE__);
  // Coefficients 0 to 8 fill the matrix vector by vector and 9 to 11 are the translation, in the
  // same order as the array that IsPlacement checks.
  const QORMath3x3Matrix matrix(QORMathVector(position[0], position[1], position[2]),
                                QORMathVector(position[3], position[4], position[5]),
                                QORMathVector(position[6], position[7], position[8]));
  return movable->SetAbsPosition(
      QORMathTransformation(matrix, QORMathVector(position[9], position[10], position[11])));
}

HRESULT OrrinEngEngItemServices::DeleteEngInstance(std::vector<QORPathElement*> paths) {
  return DeleteOccurrences(paths, IID_QORIPLMNavOccurrence);
}

HRESULT OrrinEngEngItemServices::DeleteRepresentations(std::vector<QORPathElement*> paths) {
  return DeleteOccurrences(paths, IID_QORIPLMNavRepOccurrence);
}

// Serves both deletions: elementIid decides which element is looked for on each path, how its
// father is found and which removal is used. The paths are handled in order until one fails, and
// what was removed before that stays removed.
HRESULT OrrinEngEngItemServices::DeleteOccurrences(std::vector<QORPathElement*>& paths,
                                                   const IID& elementIid) {
  if (paths.empty()) return E_INVALIDARG;
  const bool representations = elementIid == IID_QORIPLMNavRepOccurrence;
  HRESULT hr = S_OK;
  for (QORPathElement* path : paths) {
    if (FAILED(hr)) break;
    const QORBaseUnknown_var element = path ? path->FindElement(elementIid) : nullptr;
    QORIPLMNavOccurrence_var father;
    if (const QORIPLMNavOccurrence_var occurrence{element.get()}; occurrence && !representations)
      occurrence->GetFatherOccurrence(*father.put());
    else if (const QORIPLMNavRepOccurrence_var repOccurrence{element.get()}; repOccurrence && representations)
      repOccurrence->GetFatherOccurrence(*father.put());
    const QORIPLMNavReference_var fatherReference = ReferenceOf(father);
    // A null path, a path without the wanted kind of element and an element without a father all
    // end up here, because each leaves the father's reference null.
    if (!fatherReference) {
      hr = E_FAIL;
      break;
    }
    // S_OK is 0 and S_FALSE is 1, so or-ing keeps an earlier S_FALSE. A failure code has its high
    // bit set, which survives too, and the next round then stops.
    hr |= representations ? RemoveRepInstance(element.get(), fatherReference.get())
                          : RemoveInstance(element.get(), fatherReference.get());
  }
  // Done once, after the loop and even after a failure, since earlier removals may already have
  // changed the tree. The first path is enough for the paths that share its root, because the
  // synchronisation starts from that root. A failure from the loop takes precedence over one from
  // here.
  if (paths.front()) {
    OrrinEngCoreModelHelper helper;
    // A synchronisation that fails ends the deletion with its code.
    if (const HRESULT synchronized = helper.Synchronize(paths.front()); FAILED(synchronized) && SUCCEEDED(hr))
      hr = synchronized;
  }
  return hr;
}

// The removal acts on the father's reference and not on the occurrence in the path; the
// occurrences follow when DeleteOccurrences synchronises.
HRESULT OrrinEngEngItemServices::RemoveInstance(QORBaseUnknown* element, QORBaseUnknown* fatherReference) {
  const QORIPLMNavOccurrence_var occurrence(element);
  QORIPLMNavInstance_var instance;
  if (occurrence) occurrence->GetInstance(*instance.put());
  const QORIPLMProducts_var fatherProducts(fatherReference);
  const QORIPLMProducts_var instanceProducts(instance.get());
  if (!fatherProducts || !instanceProducts) return E_FAIL;
  // The call needs somewhere to put its flags, but its code decides: unless it is S_OK, the
  // instance is not removed.
  std::vector<bool> editable;
  if (QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(instance.get())}, editable) != S_OK)
    return E_FAIL;
  return fatherProducts->RemoveProduct(instanceProducts.get());
}

// Follows the steps of RemoveInstance, with the representation instance and the father's list of
// representation instances in place of the products.
HRESULT OrrinEngEngItemServices::RemoveRepInstance(QORBaseUnknown* element, QORBaseUnknown* fatherReference) {
  const QORIPLMNavRepOccurrence_var repOccurrence(element);
  QORIPLMNavRepInstance_var repInstance;
  if (repOccurrence) repOccurrence->GetRepInstance(*repInstance.put());
  const QORIPLMRepInstances_var fatherRepInstances(fatherReference);
  const QORIPrdRepInstance_var removed(repInstance.get());
  if (!fatherRepInstances || !removed) return E_FAIL;
  std::vector<bool> editable;
  if (QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(repInstance.get())}, editable) !=
      S_OK)
    return E_FAIL;
  return fatherRepInstances->RemoveRepInstance(removed.get());
}

HRESULT OrrinEngEngItemServices::IsEditable(QORBaseUnknown* object, bool& editable) {
  if (!object) return E_FAIL;
  std::vector<bool> flags;
  // The answer lies in editable; the returned code only tells whether there was an object to ask
  // about. A status call that fails therefore reads as not editable.
  editable = QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(object)}, flags) == S_OK;
  return S_OK;
}

// Parses the text afresh, so it does not depend on a stream the caller has read; a text that is
// not a JSON object gives false.
bool OrrinEngEngItemServices::ReadBooleanOption(const QORUnicodeString& options, const char* key) {
  JSON::JIStream parsed;
  return parsed.Parse(options, true) && parsed.ReadBoolean(key);
}

// A missing key, a key set to null and a text that cannot be parsed all count as absent. With
// {"nbInstances": null}, for instance, CreateEngInstance keeps its default of one.
bool OrrinEngEngItemServices::IsOptionAbsent(const QORUnicodeString& options, const char* key) {
  JSON::JIStream parsed;
  if (!parsed.Parse(options, true)) return true;
  return !parsed.Exist(key) || parsed.IsNullValue(key);
}
