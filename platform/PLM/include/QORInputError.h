// An error about what the user gave: a message key of a message catalog.
// Its level is 3, as for the PLM access's own refusals.
#pragma once

#include "QORError.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORInputError : public QORError {
 public:
  // Count 1 for the creator. The text stays empty when not given: the
  // catalog's texts are the client's to show.
  QORInputError(const QORString& msgCatalog, const QORString& msgId,
                const QORUnicodeString& nlsMessage = QORUnicodeString());

 protected:
  ~QORInputError() override;
};
