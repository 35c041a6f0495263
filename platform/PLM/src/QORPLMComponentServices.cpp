#include "QORPLMComponentServices.h"

#include <new>

#include "QORPLMComponentImpl.h"
#include "QORPLMErrors.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStoreSeed.h"

HRESULT QORPLMComponentServices::GetPLMErrorStack(QORPLMErrorStack*& stack) {
  static QORPLMErrorStack processStack;
  stack = &processStack;
  return S_OK;
}

HRESULT QORPLMComponentServices::CreateErrorMonitor(QORIAdpErrorMonitor*& monitor) {
  monitor = nullptr;
  try {
    monitor = new QORPLMErrorMonitor();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMComponentServices::CreateReference(const QORString& knowledgeType,
                                                 const QORUnicodeString& displayName,
                                                 QORIPLMNavReference*& reference) {
  reference = nullptr;
  const std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Active();
  if (!repository) return E_FAIL;
  QORPLMSessionSpace* space = nullptr;
  RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
  const QORPLMKnowledgeType* type = nullptr;
  RETURN_IF_FAILED(repository->GetKnowledgeType(knowledgeType.str(), type));
  if (type->componentKind && *type->componentKind != QORPLMComponentKind::Reference) return E_INVALIDARG;
  try {
    QORPLMRef<QORPLMReferenceImpl> made =
        QORPLMReferenceImpl::Make(QORPLMStoreSeed::Reference(displayName.str(), knowledgeType.str()),
                                  repository, QORPLMComponentState::New);
    RETURN_IF_FAILED(space->Insert(made.get()));
    reference = made.release();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
