// What the replacement and the replaceability extension share: which
// objects are replaced, and when the connected user may replace them.
#pragma once

#include "QORPLMComponentImpl.h"

// The instance or representation instance of this library behind object;
// null for anything else.
QORPLMComponentCore* QORPLMReplaceableInstance(QORBaseUnknown* object);

// Whether the instance and its owner reference may be edited.
bool QORPLMIsEditableWithOwner(const QORPLMComponentCore& instance);
