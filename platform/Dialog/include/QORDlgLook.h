// The look of the dialogs: the look level of the application's dialogs and
// of its first-generation look. Levels above 1 show the richer widgets.
#pragma once

#include "QORDialog.h"

// The dialog look level (the argument is reserved; pass null).
QOR_DIALOG_API int GetDialogLook(void* reserved);
QOR_DIALOG_API int P1LookLevel();
// Test hook: the two levels (2 and 2 unless a test sets them).
QOR_DIALOG_API void QORDlgSetLookLevelsForTest(int dialogLook, int p1Look);

// A colour of the desktop's scheme by its system index (15: button faces),
// components 0 to 255; black for an index the scheme does not have.
QOR_DIALOG_API void QORDlgGetSystemColor(int index, int& red, int& green, int& blue);

// The look level of the visualization options (2 unless a test sets it).
QOR_DIALOG_API int GetVisLook();
QOR_DIALOG_API void QORDlgSetVisLookForTest(int level);
