/*
 * Brings occurrence trees up to date on request and keeps the session's collection of
 * visualization fathers. A synchronization and a visualization update both go through
 * UnfoldAttached, which refuses an occurrence cut off from its root. Those calls and each added
 * father are recorded with their result, failures included. The two global getters reach the
 * services and the collection by querying the session.
 */
#include "QORPLMOccurrenceSync.h"

#include <algorithm>
#include <new>

#include "QORIObjectIdentity.h"
#include "QORPLMEngHooksState.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORSession.h"

namespace {

// Unfolds an occurrence of this access that still hangs under its root.
HRESULT UnfoldAttached(QORBaseUnknown* object) {
  auto* occurrence = dynamic_cast<QORPLMOccurrenceImpl*>(object);
  // A null object, or one of another implementation, ends here.
  if (!occurrence) return E_FAIL;
  std::vector<QORBaseUnknown*> chain;
  try {
    // The chain itself is not used; it is built because the call returns false for an occurrence
    // in a cut branch.
    if (!occurrence->ChainFromRoot(chain)) return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return occurrence->Unfold();
}

}  // namespace

// --- Occurrence services -------------------------------------------------------

void* QORPLMOccurrenceServices::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIOccurrenceServices) return static_cast<QORIOccurrenceServices*>(this);
  return QORIOccurrenceServices::QueryOwnInterface(iid);
}

HRESULT QORPLMOccurrenceServices::SynchronizeOccurrence(const QORIPLMNavOccurrence_var& occurrence,
                                                        int /*mode*/) {
  HRESULT hr = E_INVALIDARG;
  if (occurrence) {
    // Anything but S_OK from this hook becomes the result, and the tree is then left untouched.
    hr = QORPLMEngSynchronizationFault();
    if (hr == S_OK) hr = UnfoldAttached(occurrence.get());
  }
  // Recorded on every path, also for a null occurrence, which is noted with E_INVALIDARG.
  QORPLMEngRecordCall(QORPLMEngCallKind::OccurrenceSynchronization, occurrence.get(), hr);
  return hr;
}

HRESULT QORGetOccurrenceServices(QORIOccurrenceServices*& services) {
  services = nullptr;
  QORSession* session = QORSession::GetPtrSession();
  if (!session || !QORPLMEngOccurrenceServicesAvailable()) return E_FAIL;
  return session->QueryInterface(IID_QORIOccurrenceServices, reinterpret_cast<void**>(&services));
}

// --- Visualization fathers ----------------------------------------------------

void* QORPLMRepVisuFather::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORILPRepVisuFather) return static_cast<QORILPRepVisuFather*>(this);
  return QORILPRepVisuFather::QueryOwnInterface(iid);
}

// Updates the occurrence this extension belongs to. Unlike SynchronizeOccurrence it does not ask
// for a fault first.
HRESULT QORPLMRepVisuFather::UpdateRepVisu() {
  const HRESULT hr = UnfoldAttached(GetImpl());
  QORPLMEngRecordCall(QORPLMEngCallKind::RepVisuUpdate, GetImpl(), hr);
  return hr;
}

void* QORPLMRepVisuFatherCollection::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORILPRepVisuFatherCollection) return static_cast<QORILPRepVisuFatherCollection*>(this);
  return QORILPRepVisuFatherCollection::QueryOwnInterface(iid);
}

// Stores the father's object id, not the father, so the collection keeps no occurrence alive.
// E_INVALIDARG when no id can be had from it.
HRESULT QORPLMRepVisuFatherCollection::AddFather(QORILPRepVisuFather* father) {
  HRESULT hr = E_INVALIDARG;
  QORUnicodeString id;
  const QORIObjectIdentity_var identity(father);
  if (identity && SUCCEEDED(identity->GetObjectId(id))) {
    // A father added twice counts once: the second call finds the id and returns S_FALSE, leaving
    // the count as it was.
    if (std::find(fathers_.begin(), fathers_.end(), id) != fathers_.end()) {
      hr = S_FALSE;
    } else {
      try {
        fathers_.push_back(id);
        hr = S_OK;
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
    }
  }
  QORPLMEngRecordCall(QORPLMEngCallKind::VisuFatherAdded, father, hr);
  return hr;
}

HRESULT QORGetRepVisuFatherCollection(QORILPRepVisuFatherCollection*& collection) {
  collection = nullptr;
  QORSession* session = QORSession::GetPtrSession();
  // No session is a success with a null collection, where QORGetOccurrenceServices fails, so
  // callers must test the pointer too.
  if (!session) return S_OK;
  return session->QueryInterface(IID_QORILPRepVisuFatherCollection, reinterpret_cast<void**>(&collection));
}
