// The document behind a selection path: the data of the representation
// occurrence the path ends at, or of the first representation of the
// product occurrence nearest its leaf.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "QORTypes.h"

class QORDocument;
class QORPathElement;

class ORRIN_ENG_API OrrinEngDocumentServices {
 public:
  // S_OK and the document. The document is handed out without a reference
  // of its own: it lives as long as its representation is loaded, and the
  // caller does not release it. E_FAIL for a null path or a path without
  // representation occurrence (document untouched), and for a
  // representation that gives no document (document null).
  static HRESULT GetDocumentFromPathElement(QORPathElement* path, QORDocument*& document);

 private:
  OrrinEngDocumentServices();
  virtual ~OrrinEngDocumentServices();
};
