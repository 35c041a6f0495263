// Identification: physical ids from text, identifiers of ids, and the query
// of the connected PLM database for an object that is not loaded.
#pragma once

#include "QORIAdpPLMIdentificator.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORString.h"

class QOR_PLM_API QORPLMIdentificationServices {
 public:
  // The query mode of QueryByPhysicalId.
  static constexpr int kQueryByPhysicalId = 3;

  // 32 hexadecimal digits, any case: S_OK and the id; E_INVALIDARG for any
  // other text (id untouched).
  static HRESULT PLMIdFromText(const QORUnicodeString& text, QORPLMPhysicalId& id);

  // A new identifier of id, whether or not such an object exists (reference
  // for the caller). E_INVALIDARG (identifier null) for the null id.
  static HRESULT CreateIdentifier(const QORPLMPhysicalId& id, QORIAdpPLMIdentificator*& identifier);

  // Asks the connected provider's database whether the object exists.
  // S_OK and its identifier (reference for the caller); S_FALSE and null when
  // there is no such object (or it was removed); E_INVALIDARG for another
  // mode than kQueryByPhysicalId or the null id; E_FAIL when no provider is
  // connected; the store's failure code otherwise (identifier null).
  static HRESULT QueryByPhysicalId(const QORPLMPhysicalId& id, int mode,
                                   QORIAdpPLMIdentificator*& identifier);

 private:
  QORPLMIdentificationServices() = delete;
};
