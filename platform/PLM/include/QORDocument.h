// The document that holds a representation's data: one per loaded
// representation reference, made at its first request and destroyed with the
// representation reference. It holds no reference on it.
#pragma once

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

 protected:
  ~QORDocument() override;

 private:
  QORPLMPhysicalId repReferenceId_;
  QORUnicodeString name_;
};
