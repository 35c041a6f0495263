#include "OrrinEngFlexibilityServices.h"

#include <new>

#include "OrrinEngCoreModelHelper.h"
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

namespace {

QORIAuthRepositionabilityMgmt_var CreateManagement() {
  QORIAuthRepositionabilityMgmt_var management;
  QORInstantiateComponent("QORPrdOccurrenceRepositionabilityMgmt", IID_QORIAuthRepositionabilityMgmt,
                          management.put_void());
  return management;
}

QORIPLMNavOccurrence_var OccurrenceOf(QORPathElement* path) {
  if (!path) return nullptr;
  return QORIPLMNavOccurrence_var(path->FindElement(IID_QORIPLMNavOccurrence).get());
}

}  // namespace

OrrinEngFlexibilityServices::OrrinEngFlexibilityServices() = default;

OrrinEngFlexibilityServices::~OrrinEngFlexibilityServices() = default;

HRESULT OrrinEngFlexibilityServices::GetFlexible(QORPathElement* inContext,
                                                 std::vector<QORPathElement*>& repositionables,
                                                 std::vector<int32_t>& values, bool& flexible) {
  flexible = false;
  try {
    // The occurrences are held until their paths are built.
    std::vector<QORBaseUnknown_var> occurrences;
    std::vector<int32_t> found;
    const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(inContext);
    QORIPLMNavReference_var reference;
    QORIAuthRepositionabilityMgmt_var management;
    if (occurrence && SUCCEEDED(occurrence->GetReference(*reference.put())) && reference &&
        (management = CreateManagement())) {
      const QORBaseUnknown_var referenceSide(reference.get());
      int rigidity = 1;
      if (SUCCEEDED(management->GetRigidity(referenceSide, rigidity)) && rigidity == 0) flexible = true;

      QORListPtrQORIPLMComponent instances;
      if (SUCCEEDED(reference->ListInstances(instances))) {
        for (int i = 1; i <= instances.Size(); ++i) {
          const QORIPLMNavInstance_var instance(instances[i]);
          if (!instance) continue;
          const QORBaseUnknown_var handle(instance.get());
          int cannot = 1;
          if (SUCCEEDED(management->GetRepositionability(handle, cannot))) {
            QORBaseUnknown_var translated;
            const HRESULT hr =
                QORLPEditorHelper::TranslateObjFromRefToOccModel(handle, referenceSide, translated);
            const int32_t value = FAILED(hr) ? -1 : (cannot == 1 ? 0 : 1);
            if (translated) {
              occurrences.push_back(translated);
              found.push_back(value);
            }
          }
          std::vector<QORBaseUnknown_var> below;
          std::vector<int32_t> belowValues;
          if (SUCCEEDED(QORLPEditorHelper::ComputeRepositionablesService(
                  handle, referenceSide, management.get(), below, belowValues)) &&
              below.size() == belowValues.size() && !below.empty()) {
            occurrences.insert(occurrences.end(), below.begin(), below.end());
            found.insert(found.end(), belowValues.begin(), belowValues.end());
          }
        }
      }
    }
    if (occurrences.size() == found.size() && !occurrences.empty()) {
      for (size_t i = 0; i < occurrences.size(); ++i) {
        QORPathElement* path = BuildPathElement(occurrences[i]);
        if (!path) continue;
        repositionables.push_back(path);
        values.push_back(found[i]);
      }
    }
  } catch (const std::bad_alloc&) {
    // What was found so far stays; the answer is still given.
  }
  return S_OK;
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
      target = QORBaseUnknown_var(occurrence.get());
    }

    // The state is read from the rigidity itself: what may be repositioned
    // says nothing of whether a sub-assembly is rigid.
    int rigidity = 1;
    if (SUCCEEDED(management->GetRigidity(target, rigidity))) rigid = rigidity == 1;

    if (flexible ? !rigid : rigid) {
      hr = S_OK;
      continue;
    }
    bool valid = false;
    if (FAILED(IsValidSelectionForSetFlexible(target.get(), valid)) || !valid) {
      hr = E_FAIL;
      continue;
    }
    hr = management->SetRigidity(target, flexible ? 0 : 1);
    if (SUCCEEDED(hr)) changed = true;
  }

  if (changed && context) {
    const QORIPLMNavOccurrence_var contextOccurrence = OccurrenceOf(context);
    OrrinEngCoreModelHelper helper;
    return helper.Synchronize(contextOccurrence.get());
  }
  return hr;
}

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
    if (FAILED(path->AddChildElement(it->get()))) return nullptr;
  }
  return path.release();
}

bool OrrinEngFlexibilityServices::IsFirstLevelOcc(QORIPLMNavOccurrence* occurrence) {
  if (!occurrence) return false;
  QORIPLMNavOccurrence_var father;
  if (FAILED(occurrence->GetFatherOccurrence(*father.put())) || !father) return false;
  return QORPLMIsA(father.get()).str() == "ZorpRootOccurrence";
}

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
  if (valid) {
    std::vector<int> statuses;
    valid = QORPLMEditabilityServices::CheckAndLock(list, statuses, 1, nullptr) == 0;
  }
  return S_OK;
}
