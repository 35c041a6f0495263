// Access to the process environment.
#pragma once

#include "QORTypes.h"

extern "C" {
// The value of the variable, or null when it is not defined (an empty value
// is defined). The text stays valid until the variable is next changed.
QOR_SYSTEM_API const char* QORGetEnv(const char* name);
// Sets (overwriting) the variable. E_INVALIDARG for a null or empty name, a
// name holding '=' or a null value; E_FAIL when the environment refuses it.
QOR_SYSTEM_API HRESULT QORSetEnv(const char* name, const char* value);
}
