/*
 * Finds the root occurrence that a session, a reference or a path belongs to, turns occurrences
 * into paths, and brings an occurrence tree up to date. The session form of the root lookup
 * narrows the session to its one root reference and passes that to the reference form, which
 * reuses an existing root occurrence or unfolds a new one. The path forms climb from the
 * occurrence nearest the leaf instead, and synchronising a path starts with that same climb. Root
 * occurrences are handed out by release(), so the caller then owns a reference.
 */
#include "OrrinEngCoreModelHelper.h"

#include <new>
#include <vector>

#include "OrrinAuthoringHelper.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMNavHelpers.h"
#include "QORPLMOccurrenceWrapper.h"
#include "QORPathElement.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// The root occurrence above the path's occurrence nearest the leaf; null when none.
QORIPLMNavOccurrence_var RootOfPath(QORPathElement* path) {
  const QORIPLMNavOccurrence_var occurrence(path->FindElement(IID_QORIPLMNavOccurrence).get());
  return QORPLMNavHelpers::GetRootOccurrence(occurrence.get());
}

}  // namespace

OrrinEngCoreModelHelper::OrrinEngCoreModelHelper() = default;

OrrinEngCoreModelHelper::~OrrinEngCoreModelHelper() = default;

// A success code alone does not prove that a root was found: with no root, or with two, the
// manager's own code comes back and rootOccurrence keeps the value it came in with. Callers
// therefore start it at null and test it, as GetRootPath does.
HRESULT OrrinEngCoreModelHelper::GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence) {
  OrrinISessionServerManager_var manager;
  const HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (!manager) return hr;
  try {
    const std::vector<QORBaseUnknown_var> roots = manager->GetRootsBag()->List();
    // A session with no root or several roots has no single root occurrence.
    if (roots.size() != 1) return hr;
    const QORIPLMNavReference_var reference(roots.front().get());
    return GetRootOccurrence(reference.get(), rootOccurrence);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngCoreModelHelper::GetRootOccurrence(QORIPLMNavReference* reference,
                                                   QORIPLMNavOccurrence*& rootOccurrence) {
  if (!reference) return E_FAIL;
  try {
    std::vector<QORIPLMNavOccurrence_var> existing;
    if (FAILED(QORRootOccurrenceMgr::GetRootOccList(reference, 1, existing))) return E_FAIL;
    HRESULT hr = S_OK;
    QORIPLMNavOccurrence_var root;
    if (existing.empty()) {
      RETURN_IF_FAILED(QORRootOccurrenceMgr::CreateAndUnfold(reference, *root.put()));
      // The session's providers give the root occurrences this library made.
      PLMIRootOccurrencePrivateProvider_var provider;
      PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(*provider.put());
      if (provider) {
        const QORListValQORBaseUnknown_var references{QORBaseUnknown_var(reference)};
        const QORListValQORBaseUnknown_var occurrences{QORBaseUnknown_var(root.get())};
        // A failure here is returned together with the root occurrence, which is handed out all
        // the same, so a caller has to release it even when the code is a failure.
        hr = provider->SetRootOccurrences(references, occurrences);
      }
    } else {
      root = existing.front();
    }
    rootOccurrence = root.release();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngCoreModelHelper::GetRootOccurrence(QORPathElement* path,
                                                   QORIPLMNavOccurrence*& rootOccurrence) {
  if (!path) return E_FAIL;
  QORIPLMNavOccurrence_var root = RootOfPath(path);
  if (!root) return E_FAIL;
  rootOccurrence = root.release();
  return S_OK;
}

HRESULT OrrinEngCoreModelHelper::GetContextOccurrence(QORPathElement* path,
                                                      QORIPLMNavOccurrence*& occurrence) {
  // Without a path the context is the session's single root, so an empty session or one with
  // several roots leaves occurrence unset here too.
  if (!path) return GetRootOccurrence(occurrence);
  const QORPathElement_var copy = path->Clone();
  if (!copy) return E_OUTOFMEMORY;
  const QORPLMOccurrenceWrapper wrapper(copy.get());
  return wrapper.GetPLMNavOccurrenceObject(IID_QORIPLMNavOccurrence, reinterpret_cast<void**>(&occurrence));
}

HRESULT OrrinEngCoreModelHelper::GetContextPath(QORIPLMNavOccurrence* occurrence, QORPathElement*& path) {
  if (!occurrence) return E_FAIL;
  const QORPLMOccurrenceWrapper wrapper(occurrence);
  QORPathElement* built = nullptr;
  HRESULT hr = wrapper.BuildPathElement(nullptr, built);
  if (!built) {
    // The wrapper knows the paths of the access's own occurrences; others build their own.
    QORIBuildPath_var builder;
    if (SUCCEEDED(wrapper.GetPLMNavOccurrenceObject(IID_QORIBuildPath, builder.put_void()))) {
      hr = builder ? builder->BuildPathElement(nullptr, built) : E_FAIL;
    }
  }
  // The caller's path is written only when one was built; hr is the wrapper's code unless the
  // occurrence offered a builder of its own.
  if (built) path = built;
  return hr;
}

HRESULT OrrinEngCoreModelHelper::GetRootPath(QORPathElement*& path) {
  QORIPLMNavOccurrence* found = nullptr;
  HRESULT hr = GetRootOccurrence(found);
  QORIPLMNavOccurrence_var rootOccurrence;
  // Attached before the code is tested, so the reference is released on each way out, even when
  // the lookup fails after handing out a root.
  rootOccurrence.attach(found);
  if (SUCCEEDED(hr)) hr = rootOccurrence ? GetContextPath(rootOccurrence.get(), path) : E_FAIL;
  return hr;
}

HRESULT OrrinEngCoreModelHelper::Synchronize(QORIPLMNavOccurrence* occurrence) {
  OrrinAuthoringHelper helper;
  return helper.Synchronize(occurrence);
}

HRESULT OrrinEngCoreModelHelper::Synchronize(QORPathElement* path) {
  if (!path) return E_FAIL;
  // A path is always synchronised from the root of its occurrence.
  const QORIPLMNavOccurrence_var root = RootOfPath(path);
  if (!root) return E_FAIL;
  return Synchronize(root.get());
}
