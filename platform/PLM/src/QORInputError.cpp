/*
 * Builds a QORError with its first argument fixed at 3, passing on the rest.
 */
#include "QORInputError.h"

QORInputError::QORInputError(const QORString& msgCatalog, const QORString& msgId,
                             const QORUnicodeString& nlsMessage)
    : QORError(3, msgCatalog, msgId, nlsMessage) {}

QORInputError::~QORInputError() = default;
