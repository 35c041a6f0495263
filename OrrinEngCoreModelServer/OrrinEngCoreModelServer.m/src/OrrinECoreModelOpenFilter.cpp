#include "OrrinECoreModelOpenFilter.h"

#include "OrrinEngStreamServices.h"
#include "OrrinSessionErrorMgr.h"
#include "QOREnvironment.h"
#include "QORIPLMNavReference.h"
#include "QORLPVornixServices.h"
#include "QORListPtrQORIPLMComponent.h"

namespace {

// Queries each component of the list while nothing was refused; the last
// query's code becomes result.
void FilterComponents(QORListPtrQORIPLMComponent& components, bool& accepted, HRESULT& result) {
  for (int i = 1; i <= components.Size() && accepted; ++i) {
    QORUnicodeString identifier;  // not used: being foreign is enough
    result = QORLPVornixServices::GetCADIdentifier(components[i], identifier);
    if (result == S_OK) accepted = false;
  }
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

  QORListPtrQORIPLMComponent references;
  QORListPtrQORIPLMComponent repReferences;
  if (SUCCEEDED(OrrinEngStreamServices::GetAllChildrenReferencesAndRepReferences(reference, references,
                                                                                 repReferences))) {
    FilterComponents(references, accepted, result);
    FilterComponents(repReferences, accepted, result);
  }

  if (!accepted && errors) {
    // One error, however many foreign components there are: the search stops at the first.
    errors->AddError(0, QORString(), "VornixNotSupported",
                     "The Vornix component are not supported in edit mode", QORUnicodeString());
  }
  return result;
}
