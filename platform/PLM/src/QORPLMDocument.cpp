#include "QORPLMDocument.h"

#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"

QORDocument::QORDocument(const QORPLMPhysicalId& repReferenceId, const QORUnicodeString& name)
    : repReferenceId_(repReferenceId), name_(name) {}

QORDocument::~QORDocument() = default;

HRESULT QORDocument::GetApplicativeContainer(const QORUnicodeString& name, const IID& iid, void** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  for (const auto& [containerName, held] : containers_)
    if (containerName == name) return held->QueryInterface(iid, container);
  return E_FAIL;
}

HRESULT QORDocument::SetApplicativeContainer(const QORUnicodeString& name, QORBaseUnknown* container) {
  if (name.IsEmpty() || !container) return E_INVALIDARG;
  QORBaseUnknown_var held(container);
  for (auto& [containerName, kept] : containers_)
    if (containerName == name) {
      kept = std::move(held);
      return S_FALSE;
    }
  containers_.emplace_back(name, std::move(held));
  return S_OK;
}

// --- Representation reference -------------------------------------------------

QORPLMRepReferenceDataAccess::~QORPLMRepReferenceDataAccess() {
  if (document_) document_->Release();
}

void* QORPLMRepReferenceDataAccess::QueryOwnInterface(const IID& iid) {
  if (iid == IID_PLMIRepReferenceDataAccess) return static_cast<PLMIRepReferenceDataAccess*>(this);
  return PLMIRepReferenceDataAccess::QueryOwnInterface(iid);
}

HRESULT QORPLMRepReferenceDataAccess::GetDataObject(QORBaseUnknown*& data) {
  data = nullptr;
  if (!document_) {
    const QORPLMComponentCore* core = QORPLMCoreOf(GetImpl());
    if (!core || core->Kind() != QORPLMComponentKind::RepReference) return E_FAIL;
    document_ = new (std::nothrow) QORDocument(core->Id(), QORUnicodeString(core->Row().displayName));
    if (!document_) return E_OUTOFMEMORY;
  }
  document_->AddRef();
  data = document_;
  return S_OK;
}

// --- Representation occurrence --------------------------------------------------

void* QORPLMRepOccurrenceDataAccess::QueryOwnInterface(const IID& iid) {
  if (iid == IID_PLMIRepReferenceDataAccess) return static_cast<PLMIRepReferenceDataAccess*>(this);
  return PLMIRepReferenceDataAccess::QueryOwnInterface(iid);
}

HRESULT QORPLMRepOccurrenceDataAccess::GetDataObject(QORBaseUnknown*& data) {
  data = nullptr;
  const QORIPLMNavRepOccurrence_var occurrence(GetImpl());
  if (!occurrence) return E_FAIL;
  QORIPLMNavRepReference_var repReference;
  if (FAILED(occurrence->GetRepReference(*repReference.put())) || !repReference) return E_FAIL;
  const PLMIRepReferenceDataAccess_var access(repReference.get());
  if (!access) return E_FAIL;
  return access->GetDataObject(data);
}
