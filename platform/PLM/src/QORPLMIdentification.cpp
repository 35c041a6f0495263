// Identifiers of PLM objects and the identification services.
#include <new>

#include "QORPLMIdentificationServices.h"
#include "QORPLMRepository.h"
#include "QORPLMStoreErrors.h"

namespace {

class QORPLMIdentificator final : public QORIAdpPLMIdentificator {
 public:
  explicit QORPLMIdentificator(const QORPLMPhysicalId& id) : id_(id) {}

  HRESULT GetPLMId(QORPLMPhysicalId& id) override {
    id = id_;
    return S_OK;
  }
  HRESULT IsSame(QORIAdpPLMIdentificator* other, bool& same) override {
    same = false;
    if (!other) return E_INVALIDARG;
    QORPLMPhysicalId otherId;
    RETURN_IF_FAILED(other->GetPLMId(otherId));
    same = otherId == id_;
    return S_OK;
  }

 protected:
  ~QORPLMIdentificator() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIAdpPLMIdentificator) return static_cast<QORIAdpPLMIdentificator*>(this);
    return QORIAdpPLMIdentificator::QueryOwnInterface(iid);
  }

 private:
  const QORPLMPhysicalId id_;
};

}  // namespace

HRESULT QORPLMIdentificationServices::PLMIdFromText(const QORUnicodeString& text, QORPLMPhysicalId& id) {
  return QORPLMPhysicalId::Parse(text.str(), id);
}

HRESULT QORPLMIdentificationServices::CreateIdentifier(const QORPLMPhysicalId& id,
                                                       QORIAdpPLMIdentificator*& identifier) {
  identifier = nullptr;
  if (id.IsNull()) return E_INVALIDARG;
  try {
    identifier = new QORPLMIdentificator(id);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMIdentificationServices::QueryByPhysicalId(const QORPLMPhysicalId& id, int mode,
                                                        QORIAdpPLMIdentificator*& identifier) {
  identifier = nullptr;
  if (mode != kQueryByPhysicalId || id.IsNull()) return E_INVALIDARG;
  const std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Active();
  if (!repository) return E_FAIL;
  QORPLMComponentRow row;
  const HRESULT hr = repository->GetStore().ReadComponent(id, row);
  if (hr == QOR_PLM_E_NOT_FOUND || (SUCCEEDED(hr) && row.deleted)) return S_FALSE;
  RETURN_IF_FAILED(hr);
  return CreateIdentifier(id, identifier);
}
