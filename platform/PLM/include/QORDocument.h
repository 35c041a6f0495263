// The document that holds a representation's data: one per loaded
// representation reference, made at its first request and destroyed with the
// representation reference. It holds no reference on it.
#pragma once

#include <utility>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORString.h"

class QOR_PLM_API QORDocument : public QORBaseUnknown {
 public:
  QORDocument(const QORPLMPhysicalId& repReferenceId, const QORUnicodeString& name);

  // The physical id of the representation reference whose data it holds.
  const QORPLMPhysicalId& GetRepReferenceId() const { return repReferenceId_; }
  // The representation's display name when the document was made.
  const QORUnicodeString& GetName() const { return name_; }

  // The applicative container named name (the modeler's data in the
  // document), asked for iid: S_OK and *container with a reference for the
  // caller. E_FAIL when the document holds no container of that name,
  // E_NOINTERFACE when the container does not offer iid, E_POINTER for a null
  // out pointer; *container is null on failure.
  HRESULT GetApplicativeContainer(const QORUnicodeString& name, const IID& iid, void** container);
  // Keeps container (with a reference) under name: S_OK, or S_FALSE when it
  // replaced another. E_INVALIDARG for an empty name or a null container.
  // The container must not hold a reference on the document.
  HRESULT SetApplicativeContainer(const QORUnicodeString& name, QORBaseUnknown* container);

 protected:
  ~QORDocument() override;

 private:
  QORPLMPhysicalId repReferenceId_;
  QORUnicodeString name_;
  std::vector<std::pair<QORUnicodeString, QORBaseUnknown_var>> containers_;
};
