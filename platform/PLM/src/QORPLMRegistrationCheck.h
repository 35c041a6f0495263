// What the library registers with the object modeler when it loads: a refused
// registration (a name or interface id taken twice) is reported on standard
// error and counted, so that a test sees it.
#pragma once

#include "QORPLMExport.h"
#include "QORTypes.h"

QOR_PLM_API void QORPLMCheckRegistration(HRESULT hr, const char* what);

// How many registrations were refused since the library loaded.
QOR_PLM_API int QORPLMRegistrationFailures();
