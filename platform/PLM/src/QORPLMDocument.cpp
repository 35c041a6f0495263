#include "QORPLMDocument.h"

#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"

QORDocument::QORDocument(const QORPLMPhysicalId& repReferenceId, const QORUnicodeString& name)
    : repReferenceId_(repReferenceId), name_(name) {}

QORDocument::~QORDocument() = default;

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
