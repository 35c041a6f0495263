/*
 * Replaces instances in the session's structure by instances of other references. The public
 * Replace turns paths into instances and references, finds or loads replacers by id when the paths
 * give none, and passes both lists to the private overload. That one chooses between replace-all,
 * pairwise and one-for-all, and checks the last two with IsValidSelection before changing
 * anything. Problems gather in the shared error collector while the work goes on, and the public
 * method reads it at the end to settle its code and to decide whether the loads are undone.
 */
#include "OrrinAuthReplaceServices.h"

#include <new>
#include <string>

#include "OrrinAuthoringHelper.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "QORAuthEditorHelper.h"
#include "QORAuthGenericReplaceHelper.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORIReplaceable.h"
#include "QORInputError.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMLoadRecord.h"
#include "QORPLMNavServices.h"
#include "QORPathElement.h"

namespace {

constexpr const char* kReplaceErrorCatalog = "QORAuthErrorPopup";
// These numbers become message ids in RecordReplaceError: 7 gives "LP_ERR_7". Changing one selects
// another message of the catalog.
constexpr int kTooManyEditableInstances = 7;
constexpr int kNotReplaceable = 8;
constexpr int kNoReplacer = 49;
constexpr int kReplacerNotLoaded = 50;
constexpr int kBadSelection = 51;
constexpr int kReplaceAllNeedsOnePair = 53;

void RecordReplaceError(OrrinSessionErrorMgr* errors, int number) {
  if (!errors) return;
  QORError_var error;
  // attach takes over the reference the new object is born with; a plain assignment would add a
  // second one that nobody releases.
  error.attach(new (std::nothrow) QORInputError(QORString(kReplaceErrorCatalog),
                                                QORString("LP_ERR_" + std::to_string(number))));
  errors->AddError(error.get(), QORUnicodeString());
}

// The platform's last error for a failed replacement.
void RecordLastError(OrrinSessionErrorMgr* errors, HRESULT code) {
  QORError_var error;
  // Fetched before the collector is tested, so the handle releases the error even when there is no
  // collector to take it.
  error.attach(QORError::QORGetLastError(code));
  if (errors && error) errors->AddError(error.get(), QORUnicodeString());
}

// Needs a non-null path, which both callers check. A failed clone gives a null leaf.
QORBaseUnknown_var LeafOf(QORPathElement* path) {
  const QORPathElement_var walk = path->Clone();
  if (!walk) return nullptr;
  walk->InitToLeafElement();
  return walk->NextFatherElement();
}

// Replaces a single instance and records a failure at once, so that a loop over several instances
// can go on and still report each failure.
HRESULT ReplaceOne(const QORBaseUnknown_var& instance, const QORBaseUnknown_var& reference,
                   OrrinSessionErrorMgr* errors) {
  QORBaseUnknown_var made;
  QORUnicodeString output;
  const HRESULT hr = QORAuthGenericReplaceHelper::DoGenericReplace(instance, reference, made, output);
  if (FAILED(hr)) RecordLastError(errors, hr);
  return hr;
}

}  // namespace

HRESULT OrrinAuthReplaceServices::Replace(const std::vector<QORPathElement*>& replacees,
                                          const std::vector<QORPathElement*>& replacers,
                                          std::vector<QORUnicodeString> idsToLoad,
                                          OrrinSessionErrorMgr* errors, bool replaceAll) {
  HRESULT result = E_FAIL;
  // The replacers loaded beside the session's roots, which hold the
  // replacees. A replace that fails lets them go again and gives the open
  // model back the load modes their loads changed; a replacer that took a
  // replacee's place stays, as the model now holds it.
  QORPLMLoadRecord loadRecord;
  // Declared outside the try block, like loadRecord, so that UndoLoads can still use both after a
  // std::bad_alloc.
  QOROmbLifeCycleRootsBag loaded;
  try {
    QORListValQORBaseUnknown_var instances;
    for (QORPathElement* path : replacees) {
      if (!path) continue;
      QORBaseUnknown_var instance;
      // Paths without an instance are dropped, and pairing later works on the shortened list.
      // Three replacees of which one yields nothing, against three replacers, make 2 against 3 and
      // are refused with kBadSelection.
      if (SUCCEEDED(QORAuthEditorHelper::GetInstance(LeafOf(path), instance)) && instance)
        instances.push_back(std::move(instance));
    }
    QORListValQORBaseUnknown_var references;
    for (QORPathElement* path : replacers) {
      if (!path) continue;
      const QORBaseUnknown_var leaf = LeafOf(path);
      QORBaseUnknown_var reference;
      QORAuthEditorHelper::GetReference(leaf, reference.put_void(), IID_QORIPLMNavReference);
      // A leaf that shows no product reference is asked for a representation reference; if it has
      // neither, the path contributes no replacer.
      if (!reference)
        QORAuthEditorHelper::GetReference(leaf, reference.put_void(), IID_QORIPLMNavRepReference);
      if (reference) references.push_back(std::move(reference));
    }
    // Taken before the replacement changes the structure. If the first path is null, top stays
    // empty and the synchronisation below is skipped.
    QORIPLMNavOccurrence_var top;
    if (!replacees.empty() && replacees.front()) {
      if (const QORPathElement_var walk = replacees.front()->Clone()) {
        walk->InitToTopElement();
        top = walk->NextChildElement().get();
      }
    }

    if (references.empty()) {
      for (const QORUnicodeString& id : idsToLoad) {
        QORBaseUnknown_var found;
        // The session is searched under both kinds, representation reference first, and the object
        // is opened only when neither search finds it.
        if (FAILED(OrrinEngOpenSaveServices::SearchComponentInSession(id, IID_QORIPLMNavRepReference,
                                                                      found.put_void())) ||
            !found)
          OrrinEngOpenSaveServices::SearchComponentInSession(id, IID_QORIPLMNavReference, found.put_void());
        if (!found) {
          QORBaseUnknown* root = nullptr;
          QORUnicodeString foundId;
          bool alreadyOpen = false;
          // The collector hears why a replacer was refused (its filter's reason).
          OrrinEngOpenSaveServices::OpenPLMObjectWithBag(id, "{\"bEditMode\":true}", loaded, &root, foundId,
                                                         alreadyOpen, errors, false);
          QORBaseUnknown_var opened;
          opened.attach(root);
          // An opened object is accepted only if it is in the loaded bag, the one UndoLoads is
          // given later.
          if (opened && loaded.Contains(opened.get())) found = opened;
        }
        if (found)
          references.push_back(std::move(found));
        else
          RecordReplaceError(errors, kReplacerNotLoaded);
      }
      // A single id that cannot be found thus records kReplacerNotLoaded here in the loop, then
      // kNoReplacer, and then kBadSelection in the overload, which sees an empty list.
      if (references.empty()) RecordReplaceError(errors, kNoReplacer);
    }

    result = Replace(instances, references, errors, replaceAll);
    if (SUCCEEDED(result) && top) {
      OrrinAuthoringHelper helper;
      result = helper.Synchronize(top.get());
    }
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  // A recorded error overrides whatever code was reached, even E_FAIL or E_OUTOFMEMORY. If one of
  // two ids is missing, the other still replaces the instances, but the answer is S_FALSE.
  if (errors && errors->HasErrors()) result = S_FALSE;
  // Compared with S_OK because S_FALSE would pass a SUCCEEDED test and keep the loads.
  if (result != S_OK) loadRecord.UndoLoads(loaded);
  return result;
}

HRESULT OrrinAuthReplaceServices::Replace(const QORListValQORBaseUnknown_var& instances,
                                          const QORListValQORBaseUnknown_var& references,
                                          OrrinSessionErrorMgr* errors, bool replaceAll) {
  // Starts as a failure, so a loop that finds nothing to replace answers E_FAIL. In the loops
  // below the last replacement sets the code; earlier failures reach the caller through errors.
  HRESULT result = E_FAIL;
  if (instances.empty() || references.empty()) {
    RecordReplaceError(errors, kBadSelection);
    return E_FAIL;
  }

  if (replaceAll) {
    if (instances.size() != 1 || references.size() != 1) {
      RecordReplaceError(errors, kReplaceAllNeedsOnePair);
      return E_FAIL;
    }
    QORListValQORBaseUnknown_var detected;
    // The single instance only names the reference; the replacements run over the instances of
    // that reference found under the root.
    BuildListOfDetectedInstances(instances.front(), detected);
    for (const QORBaseUnknown_var& instance : detected)
      result = ReplaceOne(instance, references.front(), errors);
    return result;
  }

  // Equal counts mean pairs, and one replacer serves any number of instances. Two replacers for
  // three instances are refused; the S_OK becomes S_FALSE in the public method once the error is
  // in the collector.
  if (instances.size() != references.size() && references.size() != 1) {
    RecordReplaceError(errors, kBadSelection);
    return S_OK;
  }
  if (!IsValidSelection(instances, references, errors)) return E_FAIL;
  QORListValQORBaseUnknown_var editable;
  std::vector<int> positions;
  QORAuthGenericReplaceHelper::BuildListOfEditableInstances(instances, editable, positions);

  if (instances.size() == references.size()) {
    // When each instance is editable, the pairs go to the platform in one call, which hands back
    // its failures as a list.
    if (editable.size() == instances.size()) {
      QORListValQORBaseUnknown_var made;
      QORUnicodeString output;
      std::vector<HRESULT> failures;
      result = QORAuthGenericReplaceHelper::DoGenericReplace(instances, references, made, output, failures);
      for (const HRESULT failure : failures) RecordLastError(errors, failure);
      return result;
    }
    if (editable.size() > instances.size()) {
      RecordReplaceError(errors, kTooManyEditableInstances);
      return S_OK;
    }
    for (size_t k = 0; k < editable.size(); ++k) {
      // Positions count from 1 in the original list. If instances 1 and 3 of three are editable,
      // editable[1] has position 3 and takes references[2]. The cast turns a negative position
      // into a huge number, which the range test skips along with 0.
      const size_t position = static_cast<size_t>(positions[k]);
      if (position < 1 || position > references.size()) continue;
      result = ReplaceOne(editable[k], references[position - 1], errors);
    }
    return result;
  }

  // One replacer for every replacee.
  if (editable.empty()) return E_FAIL;
  for (const QORBaseUnknown_var& instance : editable)
    result = ReplaceOne(instance, references.front(), errors);
  return result;
}

bool OrrinAuthReplaceServices::IsValidSelection(const QORListValQORBaseUnknown_var& instances,
                                                const QORListValQORBaseUnknown_var& references,
                                                OrrinSessionErrorMgr* errors) {
  // Guards the index below: references[i] is read only when both lists have the same length.
  if (references.size() != instances.size() && references.size() != 1) return false;
  bool valid = true;
  // The loop does not stop at the first bad item, so that kNotReplaceable is recorded for each
  // instance whose check fails.
  for (size_t i = 0; i < instances.size(); ++i) {
    bool replaceable = false;
    if (const QORIReplaceable_var candidate{instances[i].get()}) {
      int state = -1;
      if (FAILED(candidate->IsReplaceable(state)))
        RecordReplaceError(errors, kNotReplaceable);
      else
        replaceable = QORAuthGenericReplaceHelper::HasFather(candidate.get());
    }
    const QORBaseUnknown_var& replacer = references.size() == 1 ? references.front() : references[i];
    // A replacer must be a product or representation reference, and one that IsOnceInstanciable
    // reports is refused.
    const bool acceptable = IsReference(QORIPLMComponent_var(replacer.get())) &&
                            !QORAuthEditorHelper::IsOnceInstanciable(replacer);
    valid = valid && replaceable && acceptable;
  }
  std::vector<QORError_var> listed;
  int editableCount = 0;
  const bool editable =
      SUCCEEDED(QORAuthGenericReplaceHelper::IsThereEditableInstances(instances, listed, editableCount)) &&
      editableCount > 0;
  if (errors) {
    // Added last to first, and also when the selection is valid. A listed error therefore makes
    // the public Replace answer S_FALSE even if the replacement itself succeeds.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      errors->AddError(it->get(), QORUnicodeString());
  }
  return valid && editable;
}

// Goes from the instance to its reference, then lists that reference's instances under the session
// root. Returns false for null, for an object that is neither kind of instance, and when nothing
// is found.
bool OrrinAuthReplaceServices::BuildListOfDetectedInstances(const QORBaseUnknown_var& instance,
                                                            QORListValQORBaseUnknown_var& detected) {
  if (!instance) return false;
  QORIPLMNavReference_var root;
  GetRootReference(*root.put());
  QORIPLMNavEntity_var entity;
  if (const QORIPLMNavInstance_var navInstance{instance.get()}) {
    QORIPLMNavReference_var reference;
    navInstance->GetReferenceInstanceOf(*reference.put());
    entity = reference.get();
  } else if (const QORIPLMNavRepInstance_var repInstance{instance.get()}) {
    QORIPLMNavRepReference_var reference;
    repInstance->GetRepReferenceInstanceOf(*reference.put());
    entity = reference.get();
  } else {
    return false;
  }
  std::vector<QORIPLMNavReference_var> scope;
  if (root) scope.push_back(root);
  QORPLMNavServices::ListInstancesOfRefUnder(scope, entity.get(), detected);
  return !detected.empty();
}

// Gives a root only when the session has exactly one. With none or several it returns the manager
// lookup's code and a null root, so callers must test root and not the code. A root that is set
// carries a reference the caller has to release.
HRESULT OrrinAuthReplaceServices::GetRootReference(QORIPLMNavReference*& root) {
  root = nullptr;
  OrrinISessionServerManager_var manager;
  const HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (!manager) return hr;
  const std::vector<QORBaseUnknown_var> roots = manager->GetRootsBag()->List();
  if (roots.size() != 1) return hr;
  return roots.front()->QueryInterface(IID_QORIPLMNavReference, reinterpret_cast<void**>(&root));
}

bool OrrinAuthReplaceServices::IsReference(const QORIPLMComponent_var& component) {
  if (!component) return false;
  return QORIPLMNavReference_var(component.get()) || QORIPLMNavRepReference_var(component.get());
}

HRESULT OrrinAuthReplaceServices::CreateError(int number, QORError*& error) {
  if (number == -1) return error ? S_OK : E_FAIL;
  error = new (std::nothrow)
      QORInputError(QORString(kReplaceErrorCatalog), QORString("LP_ERR_" + std::to_string(number)));
  return error ? S_OK : E_FAIL;
}
