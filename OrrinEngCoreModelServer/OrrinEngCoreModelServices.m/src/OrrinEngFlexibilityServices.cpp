/*
 * Reads and changes whether sub-assemblies are flexible, which here means a rigidity of 0. The
 * read takes the reference behind the context occurrence, walks its instances, translates what it
 * finds back into occurrences with a value for each, and hands out paths only once all of them are
 * built. The write picks an instance or an occurrence as target for each path, passes over those
 * already in the wanted state, checks that the rest may be edited, and synchronizes once after the
 * loop. Both obtain their own repositionability management object on entry and stop short when
 * there is none.
 */
#include "OrrinEngFlexibilityServices.h"

#include <new>
#include <string>
#include <unordered_map>

#include "OrrinEngCoreModelHelper.h"
#include "OrrinSessionErrorMgr.h"
#include "QORIAuthRepositionabilityMgmt.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORInstantiateComponent.h"
#include "QORLPEditorHelper.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMEditabilityServices.h"
#include "QORPLMIsA.h"
#include "QORPathElement.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// The outcome of the instantiation is not returned: callers test the pointer, which is null when
// nothing was put in it.
QORIAuthRepositionabilityMgmt_var CreateManagement() {
  QORIAuthRepositionabilityMgmt_var management;
  QORInstantiateComponent("QORPrdOccurrenceRepositionabilityMgmt", IID_QORIAuthRepositionabilityMgmt,
                          management.put_void());
  return management;
}

// A null path and a path without an occurrence both give null, so callers need a single test.
QORIPLMNavOccurrence_var OccurrenceOf(QORPathElement* path) {
  if (!path) return nullptr;
  return QORIPLMNavOccurrence_var(path->FindElement(IID_QORIPLMNavOccurrence).get());
}

}  // namespace

OrrinEngFlexibilityServices::OrrinEngFlexibilityServices() = default;

OrrinEngFlexibilityServices::~OrrinEngFlexibilityServices() = default;

// On success the caller owns one reference on each path appended to repositionables, and values
// gains one entry for each of them. Both lists are appended to, not cleared. A context without an
// occurrence or reference is no error: the answer is S_OK, nothing appended and flexible false. On
// failure flexible stays false and no path has been handed out.
HRESULT OrrinEngFlexibilityServices::GetFlexible(QORPathElement* inContext,
                                                 std::vector<QORPathElement*>& repositionables,
                                                 std::vector<int32_t>& values, bool& flexible,
                                                 OrrinSessionErrorMgr* errors) {
  flexible = false;
  bool found = false;
  try {
    // The occurrences are held until their paths are built.
    std::vector<QORBaseUnknown_var> occurrences;
    std::vector<int32_t> foundValues;
    const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(inContext);
    QORIPLMNavReference_var reference;
    QORIAuthRepositionabilityMgmt_var management;
    if (occurrence && SUCCEEDED(occurrence->GetReference(*reference.put())) && reference &&
        (management = CreateManagement())) {
      const QORBaseUnknown_var referenceSide(reference.get());
      // Starts as rigid, so that only a rigidity actually read as 0 makes the answer flexible.
      int rigidity = 1;
      if (SUCCEEDED(management->GetRigidity(referenceSide, rigidity)) && rigidity == 0) found = true;

      QORListPtrQORIPLMComponent instances;
      if (SUCCEEDED(reference->ListInstances(instances))) {
        // This list counts from 1, so the last index is Size() itself.
        for (int i = 1; i <= instances.Size(); ++i) {
          const QORIPLMNavInstance_var instance(instances[i]);
          if (!instance) continue;
          const QORBaseUnknown_var handle(instance.get());
          int cannot = 1;
          if (SUCCEEDED(management->GetRepositionability(handle, cannot))) {
            QORBaseUnknown_var translated;
            const HRESULT hr =
                QORLPEditorHelper::TranslateObjFromRefToOccModel(handle, referenceSide, translated);
            if (hr == E_OUTOFMEMORY) return hr;
            // The management answers whether the instance cannot be moved, and the value says the
            // reverse: cannot 1 gives 0, cannot 0 gives 1. A failed translation that still
            // produced an object gives -1.
            const int32_t value = FAILED(hr) ? -1 : (cannot == 1 ? 0 : 1);
            // Occurrence and value are added together or not at all, because the two vectors are
            // matched by index further down.
            if (translated) {
              occurrences.push_back(translated);
              foundValues.push_back(value);
            }
          }
          // Asked for each instance, even when its own repositionability could not be read.
          std::vector<QORBaseUnknown_var> below;
          std::vector<int32_t> belowValues;
          const HRESULT computed = QORLPEditorHelper::ComputeRepositionablesService(
              handle, referenceSide, management.get(), below, belowValues);
          // A list cut short by memory is no answer.
          if (computed == E_OUTOFMEMORY) return computed;
          // Lists of unequal length cannot be paired, so such a result is left out whole rather
          // than shifting the values of everything after it.
          if (SUCCEEDED(computed) && below.size() == belowValues.size() && !below.empty()) {
            occurrences.insert(occurrences.end(), below.begin(), below.end());
            foundValues.insert(foundValues.end(), belowValues.begin(), belowValues.end());
          }
        }
      }
    }
    std::vector<QORPathElement_var> paths;
    std::vector<int32_t> pathValues;
    if (occurrences.size() == foundValues.size() && !occurrences.empty()) {
      // Counted before anything is built: a flexible chain or shared flexible
      // levels name far more path elements than they hold occurrences.
      const size_t most = QORPLMMaxOccurrences();
      const size_t elements = CountPathElements(occurrences, most);
      // The count stops soon after passing the limit, so elements is then only known to be too
      // large. That is why the message names the limit and not the count.
      if (elements > most) {
        if (errors)
          errors->AddError(0, QORString(), "AnswerTooLarge",
                           QORUnicodeString("The answer would name its occurrences with more than " +
                                            std::to_string(most) + " path elements"),
                           QORUnicodeString());
        return E_OUTOFMEMORY;
      }
      paths.reserve(occurrences.size());
      pathValues.reserve(occurrences.size());
      for (size_t i = 0; i < occurrences.size(); ++i) {
        QORPathElement_var path;
        path.attach(BuildPathElement(occurrences[i]));
        // An occurrence without a path is dropped along with its value, which keeps the two result
        // lists in step.
        if (!path) continue;
        paths.push_back(std::move(path));
        pathValues.push_back(foundValues[i]);
      }
    }
    // Room first: what is handed out is handed out whole.
    repositionables.reserve(repositionables.size() + paths.size());
    values.reserve(values.size() + pathValues.size());
    // release() gives up the only owner of the path. With the room already reserved, push_back
    // cannot throw and lose it.
    for (QORPathElement_var& path : paths) repositionables.push_back(path.release());
    values.insert(values.end(), pathValues.begin(), pathValues.end());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  flexible = found;
  return S_OK;
}

// Sums the lengths of the paths that BuildPathElement would make, without making them. For a root
// A, its child B and two children C and D of B, C is walked to the top and stores A 1, B 2, C 3. D
// then stops at B, takes its depth 2 and becomes 3, for a total of 6.
size_t OrrinEngFlexibilityServices::CountPathElements(const std::vector<QORBaseUnknown_var>& occurrences,
                                                      size_t most) {
  // Depths already known, by occurrence: each father is asked once.
  std::unordered_map<QORIPLMNavOccurrence*, size_t> depths;
  size_t elements = 0;
  std::vector<QORIPLMNavOccurrence_var> chain;
  for (const QORBaseUnknown_var& component : occurrences) {
    QORIPLMNavOccurrence_var step(component.get());
    // Adds nothing, as BuildPathElement gives no path for it either.
    if (!step) continue;
    chain.clear();
    size_t depth = 0;
    while (step) {
      const auto known = depths.find(step.get());
      if (known != depths.end()) {
        depth = known->second;
        break;
      }
      chain.push_back(step);
      QORIPLMNavOccurrence_var father;
      // A father that cannot be read ends the chain as a root does. BuildPathElement ends its
      // climb on the same condition, so count and path agree.
      if (FAILED(step->GetFatherOccurrence(*father.put()))) father = nullptr;
      step = std::move(father);
    }
    // The chain was filled from the bottom up, so it is read backwards: the topmost new occurrence
    // gets the known depth plus one, or 1 when it is a root.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) depths.emplace(it->get(), ++depth);
    elements += depth;
    // Past the limit the exact sum no longer matters, so a result above most means too many and is
    // not a total.
    if (elements > most) break;
  }
  return elements;
}

HRESULT OrrinEngFlexibilityServices::SetFlexible(const std::vector<QORPathElement*>& paths,
                                                 QORPathElement* context, bool flexible) {
  const QORIAuthRepositionabilityMgmt_var management = CreateManagement();
  if (!management) return S_OK;

  bool rigid = false;
  HRESULT hr = S_OK;
  bool changed = false;
  for (QORPathElement* path : paths) {
    const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(path);
    if (!occurrence) continue;
    QORBaseUnknown_var target;
    if (IsFirstLevelOcc(occurrence.get())) {
      // Directly under the root, the sub-assembly's rigidity is its instance's.
      QORIPLMNavInstance_var instance;
      if (FAILED(occurrence->GetInstance(*instance.put())) || !instance) continue;
      target = QORBaseUnknown_var(instance.get());
    } else {
      // Deeper down the occurrence itself goes to the rigidity calls, while the editability check
      // still resolves it to its instance.
      target = QORBaseUnknown_var(occurrence.get());
    }

    // The state is read from the rigidity itself: what may be repositioned
    // says nothing of whether a sub-assembly is rigid.
    int rigidity = 1;
    if (SUCCEEDED(management->GetRigidity(target, rigidity))) rigid = rigidity == 1;

    // Nothing to do when the state is already the wanted one: flexible asked and not rigid, or
    // rigid asked and rigid. Such a path needs neither an editability check nor a lock.
    if (flexible ? !rigid : rigid) {
      hr = S_OK;
      continue;
    }
    bool valid = false;
    if (FAILED(IsValidSelectionForSetFlexible(target.get(), valid)) || !valid) {
      hr = E_FAIL;
      continue;
    }
    // Rigidity runs opposite to the flag: flexible is written as 0 and rigid as 1.
    hr = management->SetRigidity(target, flexible ? 0 : 1);
    if (SUCCEEDED(hr)) changed = true;
  }

  // Done once for all the paths, and only when at least one rigidity was really set.
  if (changed && context) {
    const QORIPLMNavOccurrence_var contextOccurrence = OccurrenceOf(context);
    OrrinEngCoreModelHelper helper;
    return helper.Synchronize(contextOccurrence.get());
  }
  return hr;
}

// Climbs from the occurrence to its root, then adds the chain in reverse so that the path runs
// from root to leaf: C, B, A collected becomes A, B, C. The caller receives the reference and must
// release it, as GetFlexible does by attaching it.
QORPathElement* OrrinEngFlexibilityServices::BuildPathElement(const QORBaseUnknown_var& component) {
  const QORIPLMNavOccurrence_var occurrence(component.get());
  if (!occurrence) return nullptr;
  std::vector<QORIPLMNavOccurrence_var> chain{occurrence};
  for (;;) {
    QORIPLMNavOccurrence_var father;
    if (FAILED(chain.back()->GetFatherOccurrence(*father.put())) || !father) break;
    chain.push_back(std::move(father));
  }
  QORPathElement_var path;
  path.attach(new QORPathElement());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // An incomplete path is not handed out: the smart pointer releases it on this return.
    if (FAILED(path->AddChildElement(it->get()))) return nullptr;
  }
  return path.release();
}

// True only when the father's type is exactly the root occurrence type. The root itself has no
// father and so answers false, as does an occurrence whose father cannot be read.
bool OrrinEngFlexibilityServices::IsFirstLevelOcc(QORIPLMNavOccurrence* occurrence) {
  if (!occurrence) return false;
  QORIPLMNavOccurrence_var father;
  if (FAILED(occurrence->GetFatherOccurrence(*father.put())) || !father) return false;
  return QORPLMIsA(father.get()).str() == "ZorpRootOccurrence";
}

// Accepts an instance, or an occurrence that leads to one. On E_FAIL valid is left untouched, so
// the caller must initialize it and test both the result and the flag.
HRESULT OrrinEngFlexibilityServices::IsValidSelectionForSetFlexible(QORBaseUnknown* object, bool& valid) {
  QORIPLMNavInstance_var instance(object);
  if (!instance) {
    const QORIPLMNavOccurrence_var occurrence(object);
    if (occurrence) occurrence->GetInstance(*instance.put());
  }
  if (!instance) return E_FAIL;
  const std::vector<QORBaseUnknown_var> list{QORBaseUnknown_var(instance.get())};
  std::vector<bool> editable;
  valid = QORPLMEditabilityServices::GetEditabilityStatus(list, editable, nullptr) == 0;
  // The lock is asked for only after the instance proved editable, so a refused selection does not
  // reach CheckAndLock.
  if (valid) {
    std::vector<int> statuses;
    valid = QORPLMEditabilityServices::CheckAndLock(list, statuses, 1, nullptr) == 0;
  }
  return S_OK;
}
