/*
 * Finds the document behind a path: the path's representation occurrence, or else the first one of
 * its product occurrence, gives access to a data object, which is then cast to a document. A
 * missing link anywhere in that chain ends in E_FAIL.
 */
#include "OrrinEngDocumentServices.h"

#include <new>
#include <vector>

#include "PLMIRepReferenceDataAccess.h"
#include "QORDocument.h"
#include "QORIPLMNavOccurrence.h"
#include "QORPathElement.h"

OrrinEngDocumentServices::OrrinEngDocumentServices() = default;

OrrinEngDocumentServices::~OrrinEngDocumentServices() = default;

HRESULT OrrinEngDocumentServices::GetDocumentFromPathElement(QORPathElement* path, QORDocument*& document) {
  if (!path) return E_FAIL;
  try {
    QORIPLMNavRepOccurrence_var repOccurrence;
    const HRESULT hr = path->Search(IID_QORIPLMNavRepOccurrence, repOccurrence.put_void());
    if (FAILED(hr) && !repOccurrence) {
      // A product occurrence stands for its first representation.
      QORIPLMNavOccurrence_var occurrence;
      path->Search(IID_QORIPLMNavOccurrence, occurrence.put_void());
      if (occurrence) {
        std::vector<QORIPLMNavRepOccurrence_var> repOccurrences;
        occurrence->ListRepOccurrences(repOccurrences);
        if (!repOccurrences.empty()) repOccurrence = repOccurrences.front();
      }
    }
    if (!repOccurrence) return E_FAIL;
    const PLMIRepReferenceDataAccess_var access(repOccurrence.get());
    if (!access) return E_FAIL;
    QORBaseUnknown_var data;
    access->GetDataObject(*data.put());
    // The representation keeps the document: it is handed out without a reference of its own.
    document = dynamic_cast<QORDocument*>(data.get());
    // A data object of another kind casts to null, so document is then overwritten with null; the
    // earlier E_FAIL returns leave it as the caller passed it.
    return document ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
