#include "OrrinECoreModelOpenFilter.h"

#include <vector>

#include "OrrinEngStreamServices.h"
#include "OrrinSessionErrorMgr.h"
#include "QOREnvironment.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORLPVornixServices.h"
#include "QORListPtrQORIPLMComponent.h"

namespace {

// Queries each component of the list while nothing was refused; the last
// query's code becomes result, and codes (when given) gets each one.
void FilterComponents(QORListPtrQORIPLMComponent& components, bool& accepted, HRESULT& result,
                      std::vector<HRESULT>* codes = nullptr) {
  for (int i = 1; i <= components.Size() && accepted; ++i) {
    QORUnicodeString identifier;  // not used: being foreign is enough
    result = QORLPVornixServices::GetCADIdentifier(components[i], identifier);
    if (codes) codes->push_back(result);
    if (result == S_OK) accepted = false;
  }
}

// Appends the reference each instance of reference instantiates, in order.
// Fails only when the list cannot grow.
HRESULT ListChildReferences(QORIPLMNavReference* reference, QORListPtrQORIPLMComponent& children) {
  QORListPtrQORIPLMComponent instances;
  reference->ListInstances(instances);
  for (int i = 1; i <= instances.Size(); ++i) {
    const QORIPLMNavInstance_var instance(instances[i]);
    if (!instance) continue;
    QORIPLMNavReference_var child;
    if (SUCCEEDED(instance->GetReferenceInstanceOf(*child.put())) && child)
      RETURN_IF_FAILED(children.Append(child.get()));
  }
  return S_OK;
}

}  // namespace

void* OrrinECoreModelOpenFilter::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OrrinISessionOpenFilter) return static_cast<OrrinISessionOpenFilter*>(this);
  return OrrinISessionOpenFilter::QueryOwnInterface(iid);
}

HRESULT OrrinECoreModelOpenFilter::Filter(bool editMode, bool& accepted, OrrinSessionErrorMgr* errors) {
  accepted = false;
  const QORIPLMNavReference_var reference(GetImpl());
  if (!reference) return E_FAIL;
  accepted = true;

  // Read once, by the first filter that runs in the process.
  static const bool noVornixFilter = QORGetEnv("ORRIN_NO_VORNIX_FILTER") != nullptr;
  if (!editMode || noVornixFilter) return S_OK;

  QORUnicodeString identifier;
  HRESULT result = QORLPVornixServices::GetCADIdentifier(reference.get(), identifier);
  if (result == S_OK) accepted = false;

  // The direct children, one per instance, then every representation below.
  // A representation is asked about once however many paths reach it: the
  // answer does not change, and a shared reference at each level would make
  // the paths exponential in the depth.
  QORListPtrQORIPLMComponent references;
  QORListPtrQORIPLMComponent repReferences;
  int lastIndex = 0;
  if (SUCCEEDED(ListChildReferences(reference.get(), references)) &&
      SUCCEEDED(OrrinEngStreamServices::GetDistinctRepReferences(reference, repReferences, lastIndex))) {
    FilterComponents(references, accepted, result);
    std::vector<HRESULT> codes;
    FilterComponents(repReferences, accepted, result, &codes);
    // Nothing refused: the code is the answer about the listing's last entry.
    if (accepted && lastIndex > 0) result = codes[lastIndex - 1];
  }

  if (!accepted && errors) {
    // One error, however many foreign components there are: the search stops at the first.
    errors->AddError(0, QORString(), "VornixNotSupported",
                     "The Vornix component are not supported in edit mode", QORUnicodeString());
  }
  return result;
}
