// The default projection type of new 3D views (0 parallel, 1 perspective),
// kept under "ProjectionType.Default" in the general repository
// "FrameGeneral". Every function looks the repository up at each call and
// does nothing when it is unavailable.
#pragma once

#include "QORTypes.h"

// The stored value; 0 when the repository is unavailable or nothing is stored.
int QORGetDefaultProjectionType();
void QORSetDefaultProjectionType(int value);
// Resets the one key to its administrator value; the repository's code, 0
// when it is unavailable.
int QORResetDefaultProjectionType();
// Rolls the whole repository back and commits it; the commit's code, 0 when
// it is unavailable.
int QORRollbackFrameGeneralRepository();
// Saves the whole repository to its storage: the save's code, E_FAIL when
// the repository is unavailable.
HRESULT QORSaveFrameGeneralRepository();
