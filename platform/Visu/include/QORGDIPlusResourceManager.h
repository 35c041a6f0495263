// The multimedia library's GDI+ resource manager switch. Native drawing uses
// no GDI+, so the manager only keeps whether a program switched it on.
#pragma once

#include "QORVisuExport.h"

extern "C" {
// Non-zero switches the manager on, 0 off.
QOR_VISU_API void QORGDIPlus_RM_SetActivation(int on);
QOR_VISU_API int QORGDIPlus_RM_IsActivated();
}
