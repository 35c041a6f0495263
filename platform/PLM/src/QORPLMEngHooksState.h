// State of the engineering-side test hooks (QORPLMEngTestHooks), shared by
// the services that record their calls.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMEngTestHooks.h"

// Records a call for object when recording is on.
void QORPLMEngRecordCall(QORPLMEngCallKind kind, QORBaseUnknown* object, HRESULT result);
bool QORPLMEngOccurrenceServicesAvailable();
// The code the synchronisation returns instead of its work; S_OK when off.
HRESULT QORPLMEngSynchronizationFault();
