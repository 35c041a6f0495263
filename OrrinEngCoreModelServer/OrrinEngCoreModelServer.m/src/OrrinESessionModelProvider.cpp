#include "OrrinESessionModelProvider.h"

#include "OrrinEngCoreModelHelper.h"
#include "QORILPRepVisuFather.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"

void* OrrinESessionModelProvider::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OrrinISessionModelProvider) return static_cast<OrrinISessionModelProvider*>(this);
  return OrrinISessionModelProvider::QueryOwnInterface(iid);
}

HRESULT OrrinESessionModelProvider::GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence) {
  // Nothing is kept here: the root occurrence holds the reference that
  // holds this extension.
  const QORIPLMNavReference_var reference(GetImpl());
  OrrinEngCoreModelHelper helper;
  return helper.GetRootOccurrence(reference.get(), rootOccurrence);
}

HRESULT OrrinESessionModelProvider::GetRootContextPath(QORPathElement*& rootContextPath) {
  QORIPLMNavOccurrence* found = nullptr;
  const HRESULT hr = GetRootOccurrence(found);
  if (!found) return hr;
  QORIPLMNavOccurrence_var rootOccurrence;
  rootOccurrence.attach(found);
  OrrinEngCoreModelHelper helper;
  return helper.GetContextPath(rootOccurrence.get(), rootContextPath);
}

HRESULT OrrinESessionModelProvider::PrepareRootVisualization() {
  QORIPLMNavOccurrence* found = nullptr;
  HRESULT hr = GetRootOccurrence(found);
  if (!found) return hr;
  QORIPLMNavOccurrence_var rootOccurrence;
  rootOccurrence.attach(found);
  const QORILPRepVisuFather_var father(rootOccurrence.get());
  if (!father) return hr;
  QORILPRepVisuFatherCollection_var collection;
  QORGetRepVisuFatherCollection(*collection.put());
  if (collection) collection->AddFather(father.get());  // its code is not needed
  return father->UpdateRepVisu();
}
